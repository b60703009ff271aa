/*
 * Decodes broadcast RSTGRPA, which has no payload. Every event, with the settings, goes to the
 * shared restart handler. The lines in cCommand are its log formats for a reset, a decoded START
 * and the error when neither START nor STOP arrived.
 */
#include "CCCB_RSTGRPA.h"
#include "CCCFamilies.h"

namespace
{
const CCCFamilies::BroadcastRestart cCommand{
    "[%s] RSTGRPA - Resetting  Broadcast RSTGRPA state.",
    "[%s] RSTGRPA - Start condition decoded.",
    "[%s] RSTGRPA - Error. Start or Stop condiction expected but neither was decoded.",
};
}

void CCCB_RSTGRPA::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                       I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, cCommand.resetLine );
}

S32 CCCB_RSTGRPA::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                              I3cAnalyzerSettings* settings )
{
    return CCCFamilies::CheckBroadcastRestart( cCommand, event, results, settings );
}
