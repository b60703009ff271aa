/*
 * Drives HDR-DDR decoding one line event at a time. Each call takes the next event from the line
 * decoder, looks up a transition by protocol state and event type, emits the matching frame, and
 * returns whether the bus stays in HDR-DDR or goes back to SDR. Every word frame feeds a running
 * CRC-5 held in mCrcRegister. A CRC word is checked against that register, which resets at each
 * command word and after each CRC word. Word frames also get a parity check.
 */
#include "I3cDDRHighLevelStateMachine.h"
#include "../core/I3cDebugLogger.h"

namespace
{
using namespace I3cDDR;
typedef I3cDDRStateMachine M;
typedef I3cDDRLowLevelStateMachine L;

enum Action
{
    Ignore,         // no frame, state kept
    CommandWord,    // command word, or CCC indicator when addressed to 0x7E
    CccCommandWord, // CCC command word; a direct CCC goes on with its CRC word and selector
    CccDataWord,
    SelectorWord,
    DataWord,
    CrcWord,
    Abort,
    Error,
    Exit,
    Restart,
    Stop,
    Leave // the first event after an HDR Exit: no frame, back to SDR
};

// next is the protocol state stored after the action. toSdr makes the call return SDR.
struct Transition
{
    Action action;
    S32 next; // unused by CommandWord and CccCommandWord, which choose by the word
    bool toSdr;
};

// The line event type is the column index, so event values must run from zero up to DdrStop, with
// DdrStop last. The rows of cTransitions follow the protocol state values from ExpectCommand up to
// ErrorState in the same way.
const int cEventTypes = L::DdrStop + 1;

// By protocol state, then by line event: DdrWord, DdrPreambleOnly, DdrCrcWord,
// DdrHdrExitPattern, DdrHdrRestartPattern, DdrIncompleteWord, DdrStop.
// Patterns, aborts, incomplete words and the STOP end a CCC too: the bus may leave HDR-DDR at
// any point of a CCC, and staying behind would lose every later transfer.
const Transition cTransitions[ M::ErrorState + 1 ][ cEventTypes ] = {
    // ExpectCommand
    { { CommandWord, 0, false },
      { Abort, M::AfterAbort, false },
      { Error, M::ErrorState, false },
      { Exit, M::AfterExit, false },
      { Restart, M::ExpectCommand, false },
      { Error, M::ErrorState, false },
      { Error, M::ErrorState, false } },
    // AfterCccIndicator
    { { CccCommandWord, 0, false },
      { Abort, M::AfterAbort, false },
      { Ignore, M::AfterCccIndicator, false },
      { Exit, M::AfterExit, false },
      { Restart, M::ExpectCommand, false },
      { Error, M::ErrorState, false },
      { Stop, M::ExpectCommand, true } },
    // CccDataPhase
    { { CccDataWord, M::CccDataPhase, false },
      { Abort, M::AfterAbort, false },
      { CrcWord, M::AfterCrc, false },
      { Exit, M::AfterExit, false },
      { Restart, M::ExpectCommand, false },
      { Error, M::ErrorState, false },
      { Stop, M::ExpectCommand, true } },
    // DirectCccPhase: its CRC word and HDR Restart come before the selector.
    { { SelectorWord, M::CccDataPhase, false },
      { Abort, M::AfterAbort, false },
      { CrcWord, M::DirectCccPhase, false },
      { Exit, M::AfterExit, false },
      { Restart, M::DirectCccPhase, false },
      { Error, M::ErrorState, false },
      { Stop, M::ExpectCommand, true } },
    // DataPhase
    { { DataWord, M::DataPhase, false },
      { Abort, M::AfterAbort, false },
      { CrcWord, M::AfterCrc, false },
      { Error, M::ErrorState, false },
      { Error, M::ErrorState, false },
      { Error, M::ErrorState, false },
      { Error, M::ErrorState, false } },
    // AfterCrc
    { { Error, M::ErrorState, false },
      { Error, M::ErrorState, false },
      { Error, M::ErrorState, false },
      { Exit, M::AfterExit, false },
      { Restart, M::ExpectCommand, false },
      { Error, M::ErrorState, false },
      { Error, M::ErrorState, false } },
    // AfterExit
    { { Leave, M::ExpectCommand, true },
      { Leave, M::ExpectCommand, true },
      { Leave, M::ExpectCommand, true },
      { Leave, M::ExpectCommand, true },
      { Leave, M::ExpectCommand, true },
      { Leave, M::ExpectCommand, true },
      { Stop, M::ExpectCommand, true } },
    // AfterAbort
    { { Error, M::ErrorState, false },
      { Error, M::ErrorState, false },
      { Error, M::ErrorState, false },
      { Exit, M::AfterExit, false },
      { Restart, M::ExpectCommand, false },
      { Error, M::ErrorState, false },
      { Error, M::ErrorState, false } },
    // ErrorState: waits for a pattern or the end of HDR-DDR.
    { { Ignore, M::ErrorState, false },
      { Ignore, M::ErrorState, false },
      { Ignore, M::ErrorState, false },
      { Exit, M::AfterExit, false },
      { Restart, M::ExpectCommand, false },
      { Error, M::ExpectCommand, true },
      { Stop, M::ExpectCommand, true } },
};

// The all-ones preset is loaded into the CRC register at each reset. cCrcToken is the only token a
// CRC word may carry without a token error.
const U16 cCrcInitial = 0x1F;
const U8 cCrcToken = 0xC;
}

I3cDDRStateMachine::I3cDDRStateMachine( I3cAnalyzerSettings* settings, AnalyzerChannelData* sda,
                                        AnalyzerChannelData* scl, I3cAnalyzerResults* results )
    : mLineDecoder( settings, sda, scl, results ), mResults( results )
{
    // The first message starts from the preset, as every later one does after ResetCrc.
    ResetCrc();
}

I3C::I3CDataMode I3cDDRStateMachine::ProcessLowLevelCommunicationEvent()
{
    const Event event = mLineDecoder.GetEvent();
    // Out-of-range values would index past the table. Such an event is dropped, the protocol state
    // is left unchanged, and HDR-DDR is kept.
    if( event.type < 0 || event.type >= cEventTypes || mProtocolState < 0 || mProtocolState > ErrorState )
        return I3C::HdrDdr; // cannot come from the line decoder
    // Example: in ExpectCommand, a word whose address bits read 0x7E makes a CCC indicator frame
    // and moves to AfterCccIndicator. If the next word has bit 17 set it is a direct CCC and goes
    // to DirectCccPhase; otherwise it goes to CccDataPhase.
    const Transition& transition = cTransitions[ mProtocolState ][ event.type ];
    S32 next = transition.next;

    switch( transition.action )
    {
    case Ignore:
    case Leave:
        break;
    case CommandWord:
        // A message that ended without its CRC word leaves nothing behind for this one.
        ResetCrc();
        if( IsBroadcastAddress( event.value ) )
        {
            WordFrame( DdrCccIndicator, event, cTextDDRCCCIndicator );
            next = AfterCccIndicator;
        }
        else
        {
            WordFrame( DdrCommand, event, cTextDDRCommand );
            next = DataPhase;
        }
        break;
    case CccCommandWord:
        WordFrame( DdrCccCommand, event, cTextDDRCCCCommand );
        next = IsCCCDirect( event.value ) ? DirectCccPhase : CccDataPhase;
        break;
    case CccDataWord:
        WordFrame( DdrCccData, event, cTextDDRCCCData );
        break;
    case SelectorWord:
        WordFrame( DdrCccSelector, event, cTextDDRCCCSelector );
        break;
    case DataWord:
        WordFrame( DdrData, event, cTextDDRData );
        break;
    case CrcWord:
        CrcFrame( event );
        break;
    case Abort:
        PlainFrame( DdrAbort, event, &cTextDDRAbort );
        break;
    case Error:
        PlainFrame( DdrError, event, &cTextDDRUnknown );
        break;
    case Exit:
        PlainFrame( DdrHdrExit, event, &I3C::cTextHDRExit );
        break;
    case Restart:
        PlainFrame( DdrHdrRestart, event, &I3C::cTextHDRRestart );
        break;
    case Stop:
        mDdrFrame.SetupFrame( DdrStop, event );
        mDdrFrame.AddFramesAndCommit( mResults );
        break;
    }

    // Stored after the frame is committed. For CommandWord and CccCommandWord the value comes from
    // the word, not the table.
    mProtocolState = next;
    return transition.toSdr ? I3C::Sdr : I3C::HdrDdr;
}

void I3cDDRStateMachine::ExitToNextMode( I3C::I3CDataMode nextMode )
{
    // Only logs: leaving HDR-DDR for anything but SDR changes no state here.
    if( nextMode != I3C::Sdr )
        DebugLogger::GetInstance()->PrintLog( "Unsupported mode change" );
}

void I3cDDRStateMachine::WordFrame( I3cDDR::DDRFrameType type, const Event& event,
                                    const I3C::TemplateList& templates )
{
    mDdrFrame.SetupFrame( type, event, &templates );
    // calculateCRC reads the word back from the frame, so it must follow SetupFrame. Every word
    // frame, command words included, goes into the CRC.
    calculateCRC();
    // SetFlag replaces the flags, so a word frame carries only its own parity result.
    mDdrFrame.SetFlag( checkIfParityIsOK( event.value ) ? 0 : I3cDDRFrame::ParityError );
    mDdrFrame.AddFramesAndCommit( mResults );
}

void I3cDDRStateMachine::CrcFrame( const Event& event )
{
    mDdrFrame.SetupFrame( DdrCrc, event, &cTextDDRCRC );
    mDdrFrame.SetFlag( 0 );
    // The flags add up: a wrong CRC and a wrong token give 0x02 + 0x04 = 0x06. The register resets
    // only after the commit, so the check covers every word since the last reset.
    if( !checkIfCRCIsOK() )
        mDdrFrame.SetFlag( I3cDDRFrame::CrcValueError );
    if( !checkIfCRCTokenIsOK() )
        mDdrFrame.SetFlag( mDdrFrame.GetFlag() + I3cDDRFrame::CrcTokenError );
    mDdrFrame.AddFramesAndCommit( mResults );
    ResetCrc();
}

void I3cDDRStateMachine::PlainFrame( I3cDDR::DDRFrameType type, const Event& event,
                                     const I3C::TemplateList* templates )
{
    mDdrFrame.SetupFrame( type, event, templates );
    mDdrFrame.AddFramesAndCommit( mResults );
}

void I3cDDRStateMachine::ResetCrc()
{
    // Element k takes bit k of the preset, so every element that calculateCRC uses starts at 1.
    for( U16 k = 0; k < mCrcRegister.size(); ++k )
        mCrcRegister[ k ] = ( cCrcInitial >> k ) & 1;
}

U8 I3cDDRStateMachine::CrcValue() const
{
    U8 value = 0;
    // Reads the last element as the top bit, the inverse of ResetCrc, so a fresh register reads
    // back as 0x1F.
    for( size_t k = mCrcRegister.size(); k-- > 0; )
        value = U8( value * 2 + mCrcRegister[ k ] );
    return value;
}

void I3cDDRStateMachine::calculateCRC()
{
    // x^5 + x^2 + 1, most significant data bit first.
    const U16 data = getDataCol( mDdrFrame.GetData1() );
    // Example from the preset 11111 (elements 4..0) with a first data bit 1: feedback is 1 ^ 1 =
    // 0, the register shifts up with element 2 taking element 1 ^ 0, and element 0 takes 0. The
    // result is 11110, read as 0x1E.
    for( int bit = 15; bit >= 0; --bit )
    {
        const U16 feedback = mCrcRegister[ 4 ] ^ ( ( data >> bit ) & 1 );
        mCrcRegister[ 4 ] = mCrcRegister[ 3 ];
        mCrcRegister[ 3 ] = mCrcRegister[ 2 ];
        mCrcRegister[ 2 ] = mCrcRegister[ 1 ] ^ feedback;
        mCrcRegister[ 1 ] = mCrcRegister[ 0 ];
        mCrcRegister[ 0 ] = feedback;
    }
}

bool I3cDDRStateMachine::checkIfCRCIsOK() const
{
    // Compares with the CRC-5 in bits 5..1 of the CRC word; the lowest bit is not checked.
    return CrcValue() == getCRC( mDdrFrame.GetData1() );
}

bool I3cDDRStateMachine::checkIfCRCTokenIsOK() const
{
    return getToken( mDdrFrame.GetData1() ) == cCrcToken;
}
