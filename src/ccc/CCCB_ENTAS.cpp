/*
 * Decodes broadcast ENTAS, which has no payload. Every event, with the settings, goes to the
 * shared restart handler. cCommand gives that handler its log formats for a reset, a decoded START
 * and the error when neither START nor STOP arrives.
 */
#include "CCCB_ENTAS.h"
#include "CCCFamilies.h"

namespace
{
const CCCFamilies::BroadcastRestart cCommand{
    "[%s] ENTAS - Resetting  Broadcast ENTAS state",
    "[%s] ENTAS - Start condition decoded.",
    "[%s] ENTAS - Error. Start or Stop condiction expected but neither was decoded.",
};
}

void CCCB_ENTAS::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                     I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, cCommand.resetLine );
}

S32 CCCB_ENTAS::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                            I3cAnalyzerSettings* settings )
{
    return CCCFamilies::CheckBroadcastRestart( cCommand, event, results, settings );
}
