/*
 * Decodes a direct RSTGRPA with no state of its own, so every event decides alone. A START is
 * handled by peeking at the next event: a byte there is required, and the broadcast address ends
 * the command while any other address asks for more events. A byte that is not a START is taken as
 * a target address, and AfterLastField judges what follows it.
 */
#include "CCCD_RSTGRPA.h"
#include "CCCFamilies.h"

void CCCD_RSTGRPA::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                       I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, "[%s] D RSTGRPA - Resetting Direct RSTGRPA state." );
}

S32 CCCD_RSTGRPA::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event,
                              I3cAnalyzerResults* results, I3cAnalyzerSettings* settings )
{
    // No error line is passed, because an event that is not a START is handled below as an address
    // byte.
    if( CCCSteps::StartStep( event, results, settings, "[%s] D RSTGRPA - Start condition decoded.", nullptr ) )
    {
        const CCCSteps::Event next = CCCSteps::PeekEvent();
        if( !CCCSteps::IsByte( next ) )
            return I3cCCCHandler::ProtocolError;
        // Ninth-bit decoding is switched on for the peeked byte before deciding, so it applies
        // whether the byte ends the command or is read as an address.
        CCCSteps::DecodeExtraBit( true );
        // The broadcast address opens a new header, which the SDR machine decodes.
        return CCCSteps::IsBroadcastAddress( next.mData ) ? I3cCCCHandler::Complete : I3cCCCHandler::MoreEvents;
    }
    if( !CCCSteps::IsByte( event ) )
        return I3cCCCHandler::ProtocolError;
    // 0x7E is refused here, while after a START it is the normal end of the command.
    if( CCCSteps::IsBroadcastAddress( event.mData ) )
    {
        CCCSteps::Log( "[%s] D RSTGRPA - Error. Target address expected but received 0x7E." );
        return I3cCCCHandler::ProtocolError;
    }
    CCCSteps::Log( "[%s] D RSTGRPA - Target Address received." );
    CCCSteps::CommitField( CCCSteps::cTargetAddress, event, results );
    return CCCSteps::AfterLastField();
}
