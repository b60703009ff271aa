/*
 * Decodes a CCC whose payload is not known: each byte is shown as generic data, and a repeated
 * START ends the command.
 */
#include "CCC_Generic.h"
#include "CCCSteps.h"

const I3C::TemplateList CCC_Generic::cStandardText{ "$val", "[$val]", "DATA [$val]", "Generic Data [$val]" };

void CCC_Generic::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                      I3cAnalyzerSettings::I3cVersion )
{
    CCCSteps::Attach( lowLevel, frame );
}

S32 CCC_Generic::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                             I3cAnalyzerSettings* settings )
{
    // The START is taken and the command is complete; the null line means other events write no
    // log line here.
    if( CCCSteps::StartStep( event, results, settings, "[%s] MIPI Reserved decoder - Start condition decoded.",
                             nullptr ) )
        return I3cCCCHandler::Complete;
    if( CCCSteps::IsByte( event ) )
    {
        // The payload is unknown, so is the meaning of its ninth bit.
        CCCSteps::CommitField( { I3cSDR::Data, &cStandardText, I3cSDR::UnknownRole }, event, results );
        return I3cCCCHandler::MoreEvents;
    }
    // A STOP, or any other event that is not a byte, ends the command as a protocol error.
    return I3cCCCHandler::ProtocolError;
}
