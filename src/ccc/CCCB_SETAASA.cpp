/*
 * Decodes broadcast SETAASA, a command with no payload. Each event and the settings go to the
 * shared restart handler. cCommand holds its log formats for a reset, a decoded START and the
 * error when neither START nor STOP was decoded.
 */
#include "CCCB_SETAASA.h"
#include "CCCFamilies.h"

namespace
{
const CCCFamilies::BroadcastRestart cCommand{
    "[%s] SETAASA - Resetting  Broadcast SETAASA stated.",
    "[%s] SETAASA - Start condition decoded.",
    "[%s] SETAASA - Error. Start or Stop condiction expected but neither was decoded.",
};
}

void CCCB_SETAASA::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                       I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, cCommand.resetLine );
}

S32 CCCB_SETAASA::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                              I3cAnalyzerSettings* settings )
{
    return CCCFamilies::CheckBroadcastRestart( cCommand, event, results, settings );
}
