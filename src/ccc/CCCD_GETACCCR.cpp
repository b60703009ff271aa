/*
 * Decodes a direct GETACCCR command with its own three-state machine instead of a shared table.
 * Idle goes through the shared idle step, DecTargetAddressSent reads the address the controller
 * sends, and DecTargetAddressReceived reads the address the target returns, which completes the
 * command. Each handler decodes its field and then peeks at the next event to choose the state for
 * the following call. InitializeAnalyzer must set mState back to Idle before each command.
 */
#include "CCCD_GETACCCR.h"
#include "CCCFamilies.h"

const std::map<CCCD_GETACCCR::FrameType, I3C::TemplateList> CCCD_GETACCCR::cTextFrame{
    { DynamicAddress,
      { "$addr", "[$addr]", "DYN ADR[$addr]", "7-bit Dynamic Address Received [$addr] + Parity $par + $tbit" } },
};
S32 CCCD_GETACCCR::mState = CCCD_GETACCCR::Idle;

namespace
{
typedef I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent Event;

const char* const cResetLine = "[%s] GETACCCR - Resetting Direct GETACCCR state.";
const CCCSteps::IdleLines cIdleLines{
    "[%s] GETACCCR - Idle - Received START.",
    "[%s] GETACCCR - Idle - Start + I3C Broadcast Adrres -> Completed sequence.",
    "[%s] GETACCCR - Idle - Next event is a Full byte different to 0x7E.",
    "[%s] GETACCCR - Idle - Error. Start condition expected but it was not received.",
};
const CCCSteps::FieldLines cTargetLines{
    "[%s] GETACCCR - DecTargetAddressSent - Error",
    "[%s] GETACCCR - DecTargetAddressSent - Error. Current target dynamic address expected but received 0x7E.",
    "[%s] GETACCCR - DecTargetAddressSent - Received FullByte.",
};
// The target returns an address: a byte it drives, so its ninth bit ends the data.
const CCCSteps::Field cReturned{ I3cSDR::Address, &CCCD_GETACCCR::cTextFrame.at( CCCD_GETACCCR::DynamicAddress ),
                                 I3cSDR::EndOfData };
const CCCSteps::FieldLines cReturnedLines{
    "[%s] GETACCCR - DecTargetAddressReceived - Error.",
    "[%s] GETACCCR - DecTargetAddressReceived - Error. A dynamic address expected but received 0x7E.",
    "[%s] GETACCCR - DecTargetAddressReceived - Received FullByte.",
};
}

void CCCD_GETACCCR::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                        I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, cResetLine );
    mState = Idle;
}

S32 CCCD_GETACCCR::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event,
                               I3cAnalyzerResults* results, I3cAnalyzerSettings* settings )
{
    switch( mState )
    {
    case Idle:
        // DecTargetAddressSent is the state the idle step is given to move mState to. It is cast
        // to S32 to match mState's type.
        return CCCSteps::DirectIdleStep( event, results, settings, cIdleLines, mState, S32( DecTargetAddressSent ) );
    case DecTargetAddressSent:
        return OnTargetAddress( event, results );
    case DecTargetAddressReceived:
        return OnReturnedAddress( event, results );
    default:
        // Any other mState value is refused as a protocol error.
        return I3cCCCHandler::ProtocolError;
    }
}

// The target may return its address, or the controller go on to another target.
S32 CCCD_GETACCCR::OnTargetAddress( const Event& event, I3cAnalyzerResults* results )
{
    // The sent address uses the shared target-address field; a bad byte ends the command with
    // ProtocolError.
    if( !CCCSteps::FieldStep( event, results, CCCSteps::cTargetAddress, cTargetLines ) )
        return I3cCCCHandler::ProtocolError;
    // The peeked event picks the state for the next call: a byte means the target answers, and a
    // START means another target follows.
    const Event next = CCCSteps::PeekEvent();
    if( CCCSteps::IsByte( next ) )
    {
        CCCSteps::Log( "[%s] GETACCCR - DecTargetAddressSent - Next event is a full byte." );
        mState = DecTargetAddressReceived;
    }
    else if( CCCSteps::IsStart( next ) )
    {
        CCCSteps::Log( "[%s] GETACCCR - DecTargetAddressSent - Next event is a START condition." );
        mState = Idle;
    }
    // A STOP goes to the SDR machine; any other event is refused by this step next time.
    return I3cCCCHandler::MoreEvents;
}

// The first address returned ends the command, whatever follows it.
S32 CCCD_GETACCCR::OnReturnedAddress( const Event& event, I3cAnalyzerResults* results )
{
    // The returned address is shown with the dynamic-address texts, and its ninth bit must be
    // end-of-data rather than parity.
    if( !CCCSteps::FieldStep( event, results, cReturned, cReturnedLines ) )
        return I3cCCCHandler::ProtocolError;
    const Event next = CCCSteps::PeekEvent();
    if( CCCSteps::IsStart( next ) )
    {
        CCCSteps::Log( "[%s] GETACCCR - DecTargetAddressReceived - Next event is a START condition." );
        mState = Idle;
    }
    else if( CCCSteps::IsStop( next ) )
        CCCSteps::Log( "[%s] GETACCCR - DecTargetAddressReceived - Next event is a STOP condition." );
    // Complete is returned as soon as the field decodes, so at most one returned address is read.
    // mState is set to Idle only when a START follows.
    return I3cCCCHandler::Complete;
}
