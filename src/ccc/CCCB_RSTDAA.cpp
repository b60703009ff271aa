/*
 * Decodes broadcast RSTDAA, which carries no payload. Each event, with the settings, goes to the
 * shared restart handler. cCommand supplies its log lines for a reset, a decoded START and the
 * error when neither START nor STOP was decoded.
 */
#include "CCCB_RSTDAA.h"
#include "CCCFamilies.h"

namespace
{
const CCCFamilies::BroadcastRestart cCommand{
    "[%s] RSTDAA - Resetting  Broadcast RSTDAA state",
    "[%s] RSTDAA - Start condition decoded.",
    "[%s] RSTDAA - Error. Start or Stop condiction expected but neither was decoded.",
};
}

void CCCB_RSTDAA::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                      I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, cCommand.resetLine );
}

S32 CCCB_RSTDAA::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                             I3cAnalyzerSettings* settings )
{
    return CCCFamilies::CheckBroadcastRestart( cCommand, event, results, settings );
}
