/*
 * Decodes a direct RSTDAA with a three-step machine kept in the static mState: a START, one byte
 * committed as the target address, then any later event is judged as the START that ends the
 * command. InitializeAnalyzer has to run before each command, because it is the only place that
 * puts mState back to ExpectStart.
 */
#include "CCCD_RSTDAA.h"
#include "CCCFamilies.h"

S32 CCCD_RSTDAA::mState = CCCD_RSTDAA::ExpectStart;

namespace
{
// The repeated START in front of the first target (answer MoreEvents) or after it (Complete).
S32 TakeStart( const CCCSteps::Event& event, I3cAnalyzerResults* results, I3cAnalyzerSettings* settings, S32 answer )
{
    // StartStep decides whether the event is an accepted START; on success the caller's answer is
    // passed through, otherwise ProtocolError, so one helper serves both the opening START
    // (MoreEvents) and the closing one (Complete).
    return CCCSteps::StartStep( event, results, settings, "[%s] RSTDAA - Start condition decoded.",
                                "[%s] RSTDAA - Error. Start or Stop condition expected." )
               ? answer
               : S32( I3cCCCHandler::ProtocolError );
}
}

void CCCD_RSTDAA::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                      I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, "[%s] D RSTDAA - Resetting  Direct RSTDAA state" );
    mState = ExpectStart;
}

// Neither peeks nor changes ninth-bit decoding; any byte is taken as the target address.
S32 CCCD_RSTDAA::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event,
                             I3cAnalyzerResults* results, I3cAnalyzerSettings* settings )
{
    switch( mState )
    {
    case ExpectStart:
    {
        const S32 answer = TakeStart( event, results, settings, I3cCCCHandler::MoreEvents );
        // Only an accepted START advances; on ProtocolError mState stays ExpectStart.
        if( answer == I3cCCCHandler::MoreEvents )
            mState = ExpectAddress;
        return answer;
    }
    case ExpectAddress:
        if( !CCCSteps::IsByte( event ) )
        {
            CCCSteps::Log( "[%s] RSTDAA - Error. Full Byte expected." );
            return I3cCCCHandler::ProtocolError;
        }
        CCCSteps::CommitField( CCCSteps::cTargetAddress, event, results );
        mState = AddressSeen;
        return I3cCCCHandler::MoreEvents;
    // AddressSeen lands here: a START returns Complete, and mState is left at AddressSeen until
    // InitializeAnalyzer resets it.
    default:
        return TakeStart( event, results, settings, I3cCCCHandler::Complete );
    }
}
