/*
 * Decodes direct DISEC through the shared per-target handler CheckDirect. As its log lines name
 * them, the parts are a START, a target address and that target's events byte, followed by a check
 * of the event after the byte. The per-target position lives in the static mState, which starts at
 * DirectPerTarget::Idle and is reset there. The settings are passed through to CheckDirect.
 */
#include "CCCD_DISEC.h"
#include "CCCFamilies.h"

// One field only: the events byte, shown as bits with its parity bit.
const std::map<CCCD_DISEC::FrameType, I3C::TemplateList> CCCD_DISEC::cTextFrameType{
    { EventsByte, { "$val", "[$val]", "DIS EVT:$bits", "Disable Target Events Bits:$bits + Parity $tbit" } },
};
S32 CCCD_DISEC::mState = CCCFamilies::DirectPerTarget::Idle;

namespace
{
const CCCSteps::Field cData{ I3cSDR::Data, &CCCD_DISEC::cTextFrameType.at( CCCD_DISEC::EventsByte ),
                             I3cSDR::Parity };
// Log lines grouped by step: idle, address, events byte, then the START or STOP that follows the
// byte. The last entry is null.
const CCCFamilies::DirectPerTarget cCommand{
    "[%s] D DISEC - Resetting Direct DISEC state.",
    { "[%s] D DISEC - Idle - Received START.",
      "[%s] D DISEC - Idle - Start + I3C Broadcast Address -> Completed sequence.",
      "[%s] D DISEC - Idle - Next event is a Full byte different to 0x7E.",
      "[%s] D DISEC - Idle - Error. Start condition expected but it was not received." },
    { "[%s] D DISEC - DecodingAddr - Error",
      "[%s] D DISEC - DecodingAddr - Error. Current target address expected but received 0x7E.",
      "[%s] D DISEC - DecodingAddr - Received FullByte." },
    &cData,
    { "[%s] D DISEC - DecodingByte - Error.",
      "[%s] D DISEC - DecodingByte - Error. Target events byte expected but received 0x7E.",
      "[%s] D DISEC - DecodingByte - Received FullByte." },
    true,
    { "[%s] D DISEC - DecodingByte - Next event is a START condition.",
      "[%s] D DISEC - DecodingByte - Next event is a STOP condition." },
    nullptr,
};
}

void CCCD_DISEC::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                     I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, cCommand.resetLine );
    mState = CCCFamilies::DirectPerTarget::Idle;
}

S32 CCCD_DISEC::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                            I3cAnalyzerSettings* settings )
{
    return CCCFamilies::CheckDirect( cCommand, mState, event, results, settings );
}
