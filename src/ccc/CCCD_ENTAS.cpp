/*
 * Decodes a direct ENTAS command with the shared per-target direct decoder, using a table with no
 * data field, so only each target's address is read. InitializeAnalyzer resets the decoder and
 * sets mState to Idle before a command's events.
 */
#include "CCCD_ENTAS.h"
#include "CCCFamilies.h"

S32 CCCD_ENTAS::mState = CCCFamilies::DirectPerTarget::Idle;

namespace
{
// The target address is the last field of each target.
const CCCFamilies::DirectPerTarget cCommand{
    "[%s] D ENTAS - Resetting Direct ENTAS state.",
    { "[%s] D ENTAS - Idle - Received START.",
      "[%s] D ENTAS - Idle - Start + I3C Broadcast Address -> Completed sequence.",
      "[%s] D ENTAS - Idle - Next event is a Full byte different to 0x7E.",
      "[%s] D ENTAS - Idle - Error. Start condition expected but it was not received." },
    { nullptr, nullptr, "[%s] D ENTAS - DecTargetAddr - Received FullByte." },
    nullptr,
    {},
    false,
    {},
    nullptr,
};
}

void CCCD_ENTAS::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                     I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, cCommand.resetLine );
    mState = CCCFamilies::DirectPerTarget::Idle;
}

S32 CCCD_ENTAS::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                            I3cAnalyzerSettings* settings )
{
    return CCCFamilies::CheckDirect( cCommand, mState, event, results, settings );
}
