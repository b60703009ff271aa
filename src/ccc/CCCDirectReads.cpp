/*
 * Provides the steps shared by direct CCCs that read bytes back from targets, and Check, which
 * runs a DefinedRead through the states Idle, Start, TargetAddress and ReadData held by the
 * caller. Idle takes either a START or a defining byte. Each target is then a repeated START, its
 * address with ninth-bit decoding on, and reply bytes until a peeked START moves on to the next
 * target or a STOP completes the command. The caller owns state, counter and definingByteReceived,
 * and Initialize resets them before a command.
 */
#include "CCCDirectReads.h"
#include "CCCFamilies.h"

namespace CCCDirectReads
{
// Any event that is not a byte fails, and so does any defining byte under I3C 1.0. accept maps the
// byte to its templates or returns null for a value not decoded, which logs notImplementedLine.
// With ninthBitOff set, ninth-bit decoding is switched off for the events that follow.
S32 TakeDefiningByte( const DefiningByte& step, const Event& event, I3cAnalyzerResults* results,
                      I3cAnalyzerSettings::I3cVersion version )
{
    if( !CCCSteps::IsByte( event ) || version == I3cAnalyzerSettings::V1_0 )
        return I3cCCCHandler::ProtocolError;
    const I3C::TemplateList* templates = step.accept( event.mData );
    if( templates == nullptr )
    {
        CCCSteps::Log( step.notImplementedLine );
        return I3cCCCHandler::ProtocolError;
    }
    CCCSteps::Log( step.receivedLine, event.mData );
    CCCSteps::CommitField( { I3cSDR::Data, templates, I3cSDR::Parity }, event, results );
    if( step.ninthBitOff )
        CCCSteps::DecodeExtraBit( false );
    return I3cCCCHandler::MoreEvents;
}

// Returns false when FieldStep refuses the event, leaving ninth-bit decoding as it was.
bool TakeTargetAddress( const Event& event, I3cAnalyzerResults* results, const char* receivedLine )
{
    // Only the byte the Idle step peeked at arrives here, never the broadcast address.
    if( !CCCSteps::FieldStep( event, results, CCCSteps::cTargetAddress, { nullptr, nullptr, receivedLine }, false ) )
        return false;
    // Ninth-bit decoding goes on for the reply bytes that follow the address.
    CCCSteps::DecodeExtraBit( true );
    return true;
}

// Saturates at 0xFF instead of wrapping, so 300 replies read as 255.
void CountReply( U8& counter )
{
    if( counter < 0xFF )
        ++counter;
}

// Reply bytes are committed with EndOfData as their ninth-bit kind, where written bytes use
// Parity.
void CommitReply( const I3C::TemplateList* templates, const Event& event, I3cAnalyzerResults* results )
{
    CCCSteps::CommitField( { I3cSDR::Data, templates, I3cSDR::EndOfData }, event, results );
}

// Looks at the next event without taking it; only a STOP or a START is logged, and anything else
// gives Next::Other.
Next PeekAfterLastReply( const CCCSteps::AfterFieldLines& lines )
{
    const Event next = CCCSteps::PeekEvent();
    if( CCCSteps::IsStop( next ) )
    {
        CCCSteps::Log( lines.nextIsStop );
        return Next::Stop;
    }
    if( CCCSteps::IsStart( next ) )
    {
        CCCSteps::Log( lines.nextIsStart );
        return Next::Start;
    }
    return Next::Other;
}

void Initialize( const DefinedRead& command, I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame, S32& state,
                 U8& counter, bool& definingByteReceived )
{
    // After the shared reset the caller's state, reply counter and defining-byte flag return to
    // their starting values.
    CCCFamilies::Initialize( lowLevel, frame, command.resetLine );
    state = DefinedRead::Idle;
    counter = 0;
    definingByteReceived = false;
}

namespace
{
// The repeated START of a target, in Idle and in Start alike.
S32 RestartStep( const DefinedRead& command, const char* receivedLine, S32& state, const Event& event,
                 I3cAnalyzerResults* results, I3cAnalyzerSettings* settings )
{
    // The received line differs between Idle and Start; the other three lines come from the
    // command, and TargetAddress is the state reached on success.
    const CCCSteps::IdleLines lines{ receivedLine, command.completed, command.nextIsByte, command.startError };
    return CCCSteps::DirectIdleStep( event, results, settings, lines, state, S32( DefinedRead::TargetAddress ) );
}

// After every reply byte: another byte continues the reply, a START leads to the next target,
// a STOP ends the command. Only a START may follow a START's byte, so a stray byte is read with
// eight bits.
S32 AfterReply( S32& state )
{
    const Event next = CCCSteps::PeekEvent();
    if( CCCSteps::IsByte( next ) )
    {
        CCCSteps::DecodeExtraBit( true );
        return I3cCCCHandler::MoreEvents;
    }
    if( CCCSteps::IsStart( next ) )
    {
        CCCSteps::DecodeExtraBit( false );
        state = DefinedRead::Start;
        return I3cCCCHandler::MoreEvents;
    }
    if( CCCSteps::IsStop( next ) )
    {
        CCCSteps::DecodeExtraBit( false );
        return I3cCCCHandler::Complete;
    }
    // A peeked event that is neither a byte, a START nor a STOP ends the command as ProtocolError.
    return I3cCCCHandler::ProtocolError;
}
}

S32 Check( const DefinedRead& command, S32& state, U8& counter, I3cAnalyzerSettings::I3cVersion version,
           const Event& event, I3cAnalyzerResults* results, I3cAnalyzerSettings* settings )
{
    switch( state )
    {
    case DefinedRead::Idle:
    {
        // A START in Idle goes straight to the target steps and skips the defining byte; any other
        // event must be a defining byte.
        if( CCCSteps::IsStart( event ) )
            return RestartStep( command, command.idleStart, state, event, results, settings );
        const S32 answer = TakeDefiningByte( command.definingByte, event, results, version );
        // Only an accepted defining byte moves on, so Start then expects the first target's
        // repeated START.
        if( answer == I3cCCCHandler::MoreEvents )
            state = DefinedRead::Start;
        return answer;
    }
    case DefinedRead::Start:
        counter = 0; // a new target's reply
        return RestartStep( command, command.startStart, state, event, results, settings );
    // A refused address returns ProtocolError and leaves state at TargetAddress.
    case DefinedRead::TargetAddress:
        if( !TakeTargetAddress( event, results, command.addressReceived ) )
            return I3cCCCHandler::ProtocolError;
        state = DefinedRead::ReadData;
        return I3cCCCHandler::MoreEvents;
    // ReadData keeps its state while bytes keep coming; AfterReply moves it to Start only when it
    // peeks a START.
    case DefinedRead::ReadData:
        if( !CCCSteps::IsByte( event ) )
        {
            CCCSteps::Log( command.readError );
            return I3cCCCHandler::ProtocolError;
        }
        // The templates are fetched from command.reply() for every reply byte.
        CommitReply( command.reply(), event, results );
        return AfterReply( state );
    // Any state value outside the four named ones is treated as a protocol error.
    default:
        return I3cCCCHandler::ProtocolError;
    }
}
}
