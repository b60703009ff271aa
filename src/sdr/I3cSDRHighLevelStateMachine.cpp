/*
 * Turns each low-level SDR bus event (START, STOP, a byte with an optional ninth bit, or an
 * HDR-exit, HDR-restart or target-reset pattern) into committed frames and SDA markers. It does
 * this by walking a state enum from address header to broadcast, CCC or data states.
 * ProcessLowLevelCommunicationEvent takes one event per call and hands it to the handler for
 * mState. Most handlers first let OnCommonEvent take STOP and the patterns; in CccRunning all
 * events except STOP go to mCCCHandler, which DecodeCccCode has set up. Every frame goes out
 * through the single mFrame, whose last type later steps read back. After each SDR step,
 * CheckAbort peeks ahead to tell a controller abort from a repeated START.
 */
#include "I3cSDRHighLevelStateMachine.h"
#include "../ccc/CCCTexts.h"
#include "../core/I3cAnalyzerResults.h"
#include "../core/I3cDebugLogger.h"

namespace
{
// Tag printed in front of every debug log line written by this machine.
constexpr const char* cStepName = "ProcessLowLevelCommunicationEvent";
// The two CCC codes that leave SDR: DecodeCccCode answers HdrDdr for the first and HdrBt for the
// second.
constexpr U8 cEntHdr0 = 0x20;
constexpr U8 cEntHdr3 = 0x23;

// 0x02, the Hot-Join address, with either R/W bit.
bool IsHotJoinAddress( U8 byte )
{
    // Clearing bit 0 ignores R/W, so 0x04 and 0x05 both match.
    return ( byte & 0xFE ) == 0x04;
}

// The frame and template list of the pattern events.
struct PatternFrame
{
    I3cSDRLowLevelStateMachine::EventType event;
    I3cSDR::FrameType frame;
    const I3C::TemplateList* list;
};
// OnCommonEvent scans this table in order, and the first entry whose event matches is committed
// with no extra bit.
const PatternFrame cPatternFrames[] = {
    { I3cSDRLowLevelStateMachine::HdrExitPattern, I3cSDR::HdrExit, &I3C::cTextHDRExit },
    { I3cSDRLowLevelStateMachine::HdrRestartPattern, I3cSDR::HdrRestart, &I3C::cTextHDRRestart },
    { I3cSDRLowLevelStateMachine::TargetResetPattern, I3cSDR::TargetReset, &I3cSDR::cTextTargetReset },
};
}

// The ambiguous-byte handler, version and address format are copied once here, so settings changed
// later are not seen by this object.
I3cSDRHighLevelStateMachine::I3cSDRHighLevelStateMachine( I3cAnalyzerSettings* settings, AnalyzerChannelData* sda,
                                                          AnalyzerChannelData* scl, I3cAnalyzerResults* results,
                                                          U32 sampleRate )
    : mLowLevelStateMachine( settings, sda, scl, results, sampleRate ),
      mSettings( settings ),
      mResults( results ),
      mAmbiguousByteHandler( settings->GetAmbiguousByteHandler() ),
      mI3cVersion( settings->GetI3cVersion() ),
      mAddressDisplayFormat( settings->GetAddressDisplayFormat() )
{
    // With this on, the low-level machine completes a byte on its ninth SCL rise and sets
    // mHasExtraBit; with it off, the byte completes after eight bits. It is turned back on
    // whenever a CCC ends, fails or is cut off.
    mLowLevelStateMachine.DecodeExtraBit( true );
    // The CCC handler and text tables depend on the version and must be selected before any CCC
    // code is decoded.
    I3cCCCHandler::updateCCCHandlers( mI3cVersion );
    I3cCCCTexts::updateCCCTexts( mI3cVersion );
    // So that the first START of the capture is a "START".
    mFrame.SetType( I3cSDR::Stop );
}

I3C::I3CDataMode I3cSDRHighLevelStateMachine::ProcessLowLevelCommunicationEvent()
{
    // Consumes the event, which may already be queued by an earlier PeekEvent in CheckAbort or
    // OnCccRunning.
    const LowLevelCommunicationEvent event = mLowLevelStateMachine.GetEvent();
    // Kept so mPreviousState records the state this event was handled in. Example: Idle, START
    // moves to AfterStart with previous Idle, so the next header byte sees Idle and may be an IBI.
    // After a repeated START inside a PrivateTransfer, previous is PrivateTransfer instead.
    const State stepState = mState;
    I3C::I3CDataMode next = I3C::Sdr;
    switch( mState )
    {
    case Idle:
        next = OnIdle( event );
        break;
    case AfterStart:
        next = OnAfterStart( event );
        break;
    case AfterBroadcast:
        next = OnAfterBroadcast( event );
        break;
    case AfterBroadcastRestart:
        next = OnAfterBroadcastRestart( event );
        break;
    case CccRunning:
        next = OnCccRunning( event );
        break;
    case PrivateTransfer:
    case LegacyI2cTransfer:
    case IbiAddressed:
    case IbiReceivingData:
        next = OnTransferData( event );
        break;
    default:
        // Reached only for a value outside the enum; no frame is committed and the mode stays Sdr.
        DebugLogger::GetInstance()->PrintLog( "[%s] ERROR: Unknown state of the State machine, asserting", cStepName );
        break;
    }
    mPreviousState = stepState;
    // Entering HDR: nothing may be decoded ahead, the HDR decoder starts at the cursors.
    if( next != I3C::Sdr )
        return next;
    // Runs only on SDR steps, after mPreviousState has been updated, so CheckAbort judges the
    // state that just handled the event.
    CheckAbort();
    return I3C::Sdr;
}

void I3cSDRHighLevelStateMachine::ExitToNextMode( I3C::I3CDataMode nextMode )
{
    // Any other mode leaves the state and cursors as they are.
    if( nextMode != I3C::HdrDdr && nextMode != I3C::HdrBt )
    {
        DebugLogger::GetInstance()->PrintLog( "Unsuported mode change" );
        return;
    }
    // Leaves the cursors where SCL is low. The next QueueEvent then rereads both line levels, so
    // the undersampling check does not compare against levels from before HDR.
    mLowLevelStateMachine.GoToNextSclFallingEdge();
    mLowLevelStateMachine.ReadLevelsOnReturn();
    mState = Idle;
    // So the first START after HDR is committed as a START, not a repeated START.
    mFrame.SetType( I3cSDR::Stop );
}

// Returns true when the event is fully handled. START and bytes give false so the calling state
// decides. Unknown types give true and are dropped, logged only when logUnknown is set.
bool I3cSDRHighLevelStateMachine::OnCommonEvent( const LowLevelCommunicationEvent& event, bool logUnknown )
{
    switch( event.mType )
    {
    case I3cSDRLowLevelStateMachine::Start:
    case I3cSDRLowLevelStateMachine::FullByte:
        return false;
    case I3cSDRLowLevelStateMachine::Stop:
        Mark( event.mStartSample, AnalyzerResults::Stop );
        CommitCondition( I3cSDR::Stop, event );
        // Patterns do not change mState; an HDR restart seen in AfterStart leaves the machine in
        // AfterStart.
        mState = Idle;
        return true;
    default:
        break;
    }
    for( const PatternFrame& pattern : cPatternFrames )
        if( pattern.event == event.mType )
        {
            CommitFrame( pattern.frame, event, *pattern.list, I3cSDR::NoExtraBit );
            return true;
        }
    if( logUnknown )
        DebugLogger::GetInstance()->PrintLog( "[%s] ERROR: Unknown low level comm evt type", cStepName );
    return true;
}

I3C::I3CDataMode I3cSDRHighLevelStateMachine::OnIdle( const LowLevelCommunicationEvent& event )
{
    if( OnCommonEvent( event, true ) )
        return I3C::Sdr;
    if( event.mType == I3cSDRLowLevelStateMachine::Start )
    {
        Mark( event.mStartSample, AnalyzerResults::Start );
        // A START straight after a STOP opens a transfer; after anything else it repeats one.
        const bool afterStop = mFrame.GetType() == I3cSDR::Stop;
        mFrame.SetEventData( event );
        CommitCondition( afterStop ? I3cSDR::Start : I3cSDR::RepeatedStart, event );
        mState = AfterStart;
    }
    else if( I3cSDR::IsBroadcastAddress( event.mData ) )
    {
        // A byte with no START before it: the broadcast address still opens the CCC path, and any
        // other byte is shown as unknown with an ACK/NACK bit.
        CommitAddressFrame( I3cSDR::BroadcastAddress, event, I3cSDR::cTextBCAddress );
        mState = AfterBroadcast;
    }
    else
        CommitFrame( I3cSDR::Data, event, I3cSDR::cTextUnknownByte, I3cSDR::AckNack );
    return I3C::Sdr;
}

I3C::I3CDataMode I3cSDRHighLevelStateMachine::OnAfterStart( const LowLevelCommunicationEvent& event )
{
    if( OnCommonEvent( event, true ) )
        return I3C::Sdr;
    // Further STARTs are repeated STARTs and keep waiting for the header.
    if( event.mType == I3cSDRLowLevelStateMachine::Start )
    {
        Mark( event.mStartSample, AnalyzerResults::Start );
        CommitCondition( I3cSDR::RepeatedStart, event );
    }
    else
        DecodeAddressHeader( event );
    return I3C::Sdr;
}

void I3cSDRHighLevelStateMachine::DecodeAddressHeader( const LowLevelCommunicationEvent& event )
{
    const U8 byte = event.mData;
    // Broadcast is tested before Hot-Join and before the R/W bit, as 0x7E carries R/W 0 and would
    // otherwise start a private write.
    if( I3cSDR::IsBroadcastAddress( byte ) )
    {
        CommitAddressFrame( I3cSDR::BroadcastAddress, event, I3cSDR::cTextBCAddress );
        mState = AfterBroadcast;
        return;
    }
    if( IsHotJoinAddress( byte ) )
    {
        CommitAddressFrame( I3cSDR::HotJoin, event, I3cSDR::cTextHJAddress );
        // After Hot-Join the machine is Idle, so further bytes before a START show as unknown
        // bytes.
        mState = Idle;
        return;
    }
    const bool read = ( byte & 1 ) != 0;
    // 1 marks a write: 0xA0 gives 1 and 0xA1 gives 0. OnTransferData reads this to pick the T-bit
    // role.
    mWriteFlag = read ? 0 : 1;
    // Only a read header whose START came from Idle (see mPreviousState) is taken as an IBI; the
    // same header after a repeated START becomes a plain read.
    if( read && mAmbiguousByteHandler == I3cAnalyzerSettings::PresumeIbi && mPreviousState == Idle )
    {
        // A read header straight from the idle bus: a target asks for attention.
        CommitAddressFrame( I3cSDR::IbiAddress, event, I3cSDR::cTextIBIAddress );
        mState = IbiAddressed;
        return;
    }
    CommitAddressFrame( I3cSDR::Address, event, I3cSDR::cTextStandardAddress );
    // Every handler other than PresumeI2cRead gives a private transfer here.
    mState = mAmbiguousByteHandler == I3cAnalyzerSettings::PresumeI2cRead ? LegacyI2cTransfer : PrivateTransfer;
}

I3C::I3CDataMode I3cSDRHighLevelStateMachine::OnAfterBroadcast( const LowLevelCommunicationEvent& event )
{
    if( OnCommonEvent( event, true ) )
        return I3C::Sdr;
    if( event.mType == I3cSDRLowLevelStateMachine::Start )
    {
        Mark( event.mStartSample, AnalyzerResults::Start );
        CommitCondition( I3cSDR::RepeatedStart, event );
        mState = AfterBroadcastRestart;
        return I3C::Sdr;
    }
    // Every byte after the broadcast address is taken as a CCC code.
    return DecodeCccCode( event );
}

I3C::I3CDataMode I3cSDRHighLevelStateMachine::DecodeCccCode( const LowLevelCommunicationEvent& event )
{
    const U8 code = event.mData;
    if( code == cEntHdr0 || code == cEntHdr3 )
    {
        // Reset before leaving, so SDR resumes from Idle after HDR. The HDR mode is returned
        // without CheckAbort running.
        mState = Idle;
        CommitFrame( I3cSDR::CccCommand, event, *I3cCCCTexts::GetText( code ), I3cSDR::Parity );
        return code == cEntHdr0 ? I3C::HdrDdr : I3C::HdrBt;
    }
    // For an unhandled code no frame is committed. The state returns to Idle, where following
    // bytes show as unknown bytes.
    if( !mCCCHandler.setFunctions( code, &mLowLevelStateMachine, &mFrame, mI3cVersion ) )
    {
        mState = Idle;
        DebugLogger::GetInstance()->PrintLog( "[%s] I3CBroadcast - ERROR. UNHANDLED CCC [0x%x]", cStepName,
                                              static_cast<S32>( code ) );
        return I3C::Sdr;
    }
    mState = CccRunning;
    CommitFrame( I3cSDR::CccCommand, event, *I3cCCCTexts::GetText( code ), I3cSDR::Parity );
    return I3C::Sdr;
}

I3C::I3CDataMode I3cSDRHighLevelStateMachine::OnAfterBroadcastRestart( const LowLevelCommunicationEvent& event )
{
    if( OnCommonEvent( event, true ) )
        return I3C::Sdr;
    if( event.mType == I3cSDRLowLevelStateMachine::Start )
    {
        Mark( event.mStartSample, AnalyzerResults::Start );
        // Here a START is committed as a START and the state does not move.
        CommitCondition( I3cSDR::Start, event );
    }
    else if( I3cSDR::IsBroadcastAddress( event.mData ) )
    {
        CommitAddressFrame( I3cSDR::BroadcastAddress, event, I3cSDR::cTextBCAddress );
        mState = AfterBroadcast;
    }
    else
    {
        // After the broadcast address and a repeated START the target is addressed for a
        // private transfer, whatever the ambiguous-byte handling says.
        mWriteFlag = ( event.mData & 1 ) == 0 ? 1 : 0;
        CommitAddressFrame( I3cSDR::Address, event, I3cSDR::cTextStandardAddress );
        mState = PrivateTransfer;
    }
    return I3C::Sdr;
}

I3C::I3CDataMode I3cSDRHighLevelStateMachine::OnCccRunning( const LowLevelCommunicationEvent& event )
{
    // STOP is handled here rather than in OnCommonEvent, because patterns and STARTs must reach
    // the CCC handler.
    if( event.mType == I3cSDRLowLevelStateMachine::Stop )
    {
        // A CCC decoder never sees the STOP.
        mLowLevelStateMachine.DecodeExtraBit( true );
        Mark( event.mStartSample, AnalyzerResults::Stop );
        CommitCondition( I3cSDR::Stop, event );
        mState = Idle;
        return I3C::Sdr;
    }
    // Every event other than STOP, including START and patterns, goes to the CCC handler.
    const S32 result = mCCCHandler.processEvent( event, mResults, mSettings );
    if( result == I3cCCCHandler::Complete )
    {
        mLowLevelStateMachine.DecodeExtraBit( true );
        // Peeks without consuming to pick the next state. A START or a byte leads to AfterStart,
        // where a byte is decoded as an address header. A STOP or a target reset leads to Idle.
        switch( mLowLevelStateMachine.PeekEvent().mType )
        {
        case I3cSDRLowLevelStateMachine::Stop:
        case I3cSDRLowLevelStateMachine::TargetResetPattern:
            mState = Idle;
            break;
        case I3cSDRLowLevelStateMachine::Start:
        case I3cSDRLowLevelStateMachine::FullByte:
            mState = AfterStart;
            break;
        default:
            // An HDR exit or restart pattern goes to the same decoder next.
            break;
        }
    }
    else if( result == I3cCCCHandler::ProtocolError )
    {
        // The X marker goes on the sample where the failing event began.
        Mark( event.mStartSample, AnalyzerResults::X );
        // No frame goes with this marker: commit it now, or a capture ending here never shows it.
        mResults->CommitResults();
        mLowLevelStateMachine.DecodeExtraBit( true );
        mState = Idle;
    }
    return I3C::Sdr;
}

I3C::I3CDataMode I3cSDRHighLevelStateMachine::OnTransferData( const LowLevelCommunicationEvent& event )
{
    // Unknown event types are not logged while IBI data is being received.
    if( OnCommonEvent( event, mState != IbiReceivingData ) )
        return I3C::Sdr;
    if( event.mType == I3cSDRLowLevelStateMachine::Start )
    {
        Mark( event.mStartSample, AnalyzerResults::Start );
        CommitCondition( I3cSDR::RepeatedStart, event );
        // Any repeated START, even in the middle of IBI data, goes back to waiting for an address
        // header.
        mState = AfterStart;
        return I3C::Sdr;
    }
    switch( mState )
    {
    case PrivateTransfer:
        // In a write the ninth bit is parity; in a read it is the target's end-of-data bit.
        if( mWriteFlag == 1 )
            CommitFrame( I3cSDR::Data, event, I3cSDR::cTextI3CWriteData, I3cSDR::Parity );
        else
            CommitFrame( I3cSDR::Data, event, I3cSDR::cTextI3CReadData, I3cSDR::EndOfData );
        break;
    case LegacyI2cTransfer:
        CommitFrame( I3cSDR::Data, event, I3cSDR::cTextI2CData, I3cSDR::AckNack );
        break;
    case IbiAddressed:
        // Only the first byte after an IBI address is the mandatory byte; later bytes fall to the
        // default case.
        CommitFrame( I3cSDR::IbiMandatoryByte, event, I3cSDR::cTextIBIMDB, I3cSDR::EndOfData );
        mState = IbiReceivingData;
        break;
    // Reached only from IbiReceivingData, as the dispatcher sends just four states here and START
    // has already returned.
    default:
        CommitFrame( I3cSDR::IbiData, event, I3cSDR::cTextIBIData, I3cSDR::EndOfData );
        break;
    }
    return I3C::Sdr;
}

void I3cSDRHighLevelStateMachine::CheckAbort()
{
    const LowLevelCommunicationEvent next = mLowLevelStateMachine.PeekEvent();
    // Nothing is consumed unless every test below passes.
    if( next.mType != I3cSDRLowLevelStateMachine::Start )
        return;
    if( mPreviousState != CccRunning && mPreviousState != PrivateTransfer && mPreviousState != IbiReceivingData )
        return;
    // The frame last committed in this step must be a read data byte whose T-bit was 1.
    const U8 type = mFrame.GetType();
    if( type != I3cSDR::Data && type != I3cSDR::IbiData )
        return;
    // The target offered more data (T-bit 1) and the controller broke the read off.
    if( mFrame.GetTBitRole() != I3cSDR::EndOfData || !mFrame.GetTBitValue() )
        return;
    if( mAmbiguousByteHandler == I3cAnalyzerSettings::PresumeI2cRead )
        return;

    // The START is consumed here. If a byte follows it, it is a real repeated START with an
    // address; a STOP, START or pattern marks an abort, and the state becomes Idle.
    const LowLevelCommunicationEvent start = mLowLevelStateMachine.GetEvent();
    mLowLevelStateMachine.DecodeExtraBit( true );
    if( mLowLevelStateMachine.PeekEvent().mType == I3cSDRLowLevelStateMachine::FullByte )
    {
        Mark( start.mStartSample, AnalyzerResults::Start );
        CommitCondition( I3cSDR::RepeatedStart, start );
        mState = AfterStart;
    }
    else
    {
        Mark( start.mStartSample, AnalyzerResults::ErrorSquare );
        CommitCondition( I3cSDR::Abort, start );
        mState = Idle;
    }
}

void I3cSDRHighLevelStateMachine::CommitFrame( I3cSDR::FrameType type, const LowLevelCommunicationEvent& event,
                                               const I3C::TemplateList& list, I3cSDR::TBitRole role )
{
    // The list's address travels as a 64-bit value, so only a list that outlives the committed
    // results may be passed.
    mFrame.SetupFrame( type, event, reinterpret_cast<U64>( &list ), role );
    mFrame.AddFramesAndCommit( mResults );
}

void I3cSDRHighLevelStateMachine::CommitAddressFrame( I3cSDR::FrameType type, const LowLevelCommunicationEvent& event,
                                                      const I3C::TemplateList& list )
{
    mFrame.SetupFrame( type, event, reinterpret_cast<U64>( &list ), I3cSDR::AckNack );
    // Any setting value other than 1 gives false.
    mFrame.SetAddressFormat( mAddressDisplayFormat == 1 );
    mFrame.AddFramesAndCommit( mResults );
}

void I3cSDRHighLevelStateMachine::CommitCondition( I3cSDR::FrameType type, const LowLevelCommunicationEvent& event )
{
    mFrame.SetupFrame( type, event );
    mFrame.AddFramesAndCommit( mResults );
}

void I3cSDRHighLevelStateMachine::Mark( U64 sample, AnalyzerResults::MarkerType kind )
{
    // Markers from this machine always go on the SDA channel; the low-level machine puts its bit
    // and undersampling markers on SCL.
    mResults->AddMarker( sample, kind, mSettings->mSdaChannel );
}
