/*
 * Runs the ENTDAA state machine one event at a time. Idle waits for the repeated START, and
 * FrameBegin checks the broadcast address. ReadingId counts eight identity bytes, and
 * ExpectDynamicAddress takes the assigned address before returning to Idle for the next target.
 * The state and byte counter are static and shared by all calls; InitializeAnalyzer sets the state
 * back to Idle. Ninth-bit decoding is switched on only around the fields that carry an
 * acknowledge. A non-byte after the broadcast address is the only path that returns Complete.
 */
#include "CCCB_ENTDAA.h"
#include "CCCFamilies.h"

// Maps a field number to its field: counter values 1 to 8 pick the identity bytes, and 9 picks the
// dynamic address.
const std::map<U8, CCCB_ENTDAA::FrameType> CCCB_ENTDAA::mFrameTypeMap{
    { 1, PID5 }, { 2, PID4 }, { 3, PID3 }, { 4, PID2 }, { 5, PID1 },
    { 6, PID0 }, { 7, BCR },  { 8, DCR },  { 9, DynamicAddress },
};

const std::map<CCCB_ENTDAA::FrameType, I3C::TemplateList> CCCB_ENTDAA::cTextFrameType{
    { PID5, { "$val", "[$val]", "I3CxPID5", "I3CxPID5: [$val]" } },
    { PID4, { "$val", "[$val]", "I3CxPID4", "I3CxPID4: [$val]" } },
    { PID3, { "$val", "[$val]", "I3CxPID3", "I3CxPID3: [$val]" } },
    { PID2, { "$val", "[$val]", "I3CxPID2", "I3CxPID2: [$val]" } },
    { PID1, { "$val", "[$val]", "I3CxPID1", "I3CxPID1: [$val]" } },
    { PID0, { "$val", "[$val]", "I3CxPID0", "I3CxPID0: [$val]" } },
    { BCR, { "$val", "[$val]", "I3CxBCR[$val]", "I3CxBCR:$bits" } },
    { DCR, { "$val", "[$val]", "I3CxDCR[$val]", "I3CxDCR:$bits" } },
    { DynamicAddress, { "$addr", "[$addr]", "DYN ADR[$addr]", "Dynamic Address [$addr] + Parity $par + $tbit" } },
};

// Selects which handler CheckEvent sends the next event to. Any value outside State gives
// ProtocolError.
S32 CCCB_ENTDAA::mState = CCCB_ENTDAA::Idle;
// Counts the identity bytes of the current target committed so far, from 0 to 8. OnFrameBegin sets
// it to 0 when a target follows; InitializeAnalyzer does not.
U8 CCCB_ENTDAA::mReadBytesCounter = 0;

namespace
{
// Six Provisioned ID bytes, then BCR and DCR.
constexpr U8 cIdBytes = 8;
}

void CCCB_ENTDAA::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                      I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, "[%s] ENTDA - Init Broadcast ENTDAA state" );
    mState = Idle;
}

S32 CCCB_ENTDAA::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event,
                             I3cAnalyzerResults* results, I3cAnalyzerSettings* settings )
{
    switch( mState )
    {
    case Idle:
        return OnIdle( event, results, settings );
    case FrameBegin:
        return OnFrameBegin( event, results );
    case ReadingId:
        return OnIdByte( event, results );
    case ExpectDynamicAddress:
        return OnDynamicAddress( event, results );
    default:
        return I3cCCCHandler::ProtocolError;
    }
}

// Both tables hold every field number 1 to 9 the steps ask for.
const I3C::TemplateList* CCCB_ENTDAA::Templates( U8 fieldNumber )
{
    // Example: the third identity byte gives fieldNumber 3, which maps to PID3 and its four text
    // forms.
    return &cTextFrameType.at( mFrameTypeMap.at( fieldNumber ) );
}

// Each target's turn begins with a repeated START.
S32 CCCB_ENTDAA::OnIdle( const Event& event, I3cAnalyzerResults* results, I3cAnalyzerSettings* settings )
{
    // The settings are used only here, for the START step.
    if( !CCCSteps::StartStep( event, results, settings, "[%s] ENTDAA - Idle - Received START", nullptr ) )
        return I3cCCCHandler::ProtocolError;
    // The broadcast address comes with its acknowledge.
    CCCSteps::DecodeExtraBit( true );
    mState = FrameBegin;
    return I3cCCCHandler::MoreEvents;
}

// The broadcast address; a target that acknowledges sends its identity next, else the
// command is over.
S32 CCCB_ENTDAA::OnFrameBegin( const Event& event, I3cAnalyzerResults* results )
{
    if( !CCCSteps::IsByte( event ) )
        return I3cCCCHandler::ProtocolError;
    if( !CCCSteps::IsBroadcastAddress( event.mData ) )
    {
        CCCSteps::Log( "[%s] ENTDA - FrameBegin - Error" );
        return I3cCCCHandler::ProtocolError;
    }
    CCCSteps::Log( "[%s] ENTDAA - FrameBegin - I3C Broadcast address" );
    CCCSteps::CommitField( { I3cSDR::BroadcastAddress, &I3cSDR::cTextBCAddress, I3cSDR::AckNack }, event, results );
    // The identity bytes have no ninth bit: switch it off before the peek reads the first.
    CCCSteps::DecodeExtraBit( false );
    if( !CCCSteps::IsByte( CCCSteps::PeekEvent() ) )
    {
        CCCSteps::Log( "[%s] ENTDA - FrameBegin - Next event is a STOP condition." );
        return I3cCCCHandler::Complete;
    }
    CCCSteps::Log( "[%s] ENTDA - FrameBegin - Next event is a Full Byte" );
    // The counter restarts for each target, because OnIdByte counts from it.
    mReadBytesCounter = 0;
    mState = ReadingId;
    return I3cCCCHandler::MoreEvents;
}

S32 CCCB_ENTDAA::OnIdByte( const Event& event, I3cAnalyzerResults* results )
{
    // The counter bound is only a guard. The eighth byte already moves the state on, so a ninth
    // byte reaches OnDynamicAddress instead.
    if( !CCCSteps::IsByte( event ) || mReadBytesCounter >= cIdBytes )
        return I3cCCCHandler::ProtocolError;
    // The counter is incremented before the lookup. So the first byte uses field 1 (PID5), and the
    // eighth uses field 8 (DCR).
    ++mReadBytesCounter;
    CCCSteps::Log( "[%s] ENTDAA - Reading ID, BCR & DCR - Byte counter: %d", mReadBytesCounter );
    CCCSteps::CommitField( { I3cSDR::Data, Templates( mReadBytesCounter ), I3cSDR::NoExtraBit }, event, results );
    if( mReadBytesCounter == cIdBytes )
    {
        // The dynamic address carries the target's acknowledge.
        CCCSteps::DecodeExtraBit( true );
        mState = ExpectDynamicAddress;
    }
    return I3cCCCHandler::MoreEvents;
}

S32 CCCB_ENTDAA::OnDynamicAddress( const Event& event, I3cAnalyzerResults* results )
{
    if( !CCCSteps::IsByte( event ) )
        return I3cCCCHandler::ProtocolError;
    CCCSteps::Log( "[%s] ENTDAA - Assign 7-bit Dynamic Address to the target." );
    // DynamicAddress converts to field number 9 for Templates.
    CCCSteps::CommitField( { I3cSDR::Address, Templates( DynamicAddress ), I3cSDR::AckNack }, event, results );
    // Ninth-bit decoding goes back off until OnIdle sees the next target's repeated START.
    CCCSteps::DecodeExtraBit( false );
    mState = Idle;
    return I3cCCCHandler::MoreEvents;
}
