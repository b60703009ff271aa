/*
 * Decodes broadcast SETMRL as two fixed steps, the max read length MSB then LSB. These are
 * followed by the step cIbiPayloadSize for an optional IBI payload size byte. Each event goes with
 * the static position mState to CheckBroadcast, and InitializeAnalyzer puts mState back to 0.
 */
#include "CCCB_SETMRL.h"
#include "CCCFieldSequences.h"

// Three fields, each shown with its value and, in the longest form, its parity bit.
const std::map<CCCB_SETMRL::FrameType, I3C::TemplateList> CCCB_SETMRL::cTextFrameType{
    { Msb, { "$val", "[$val]", "MRL MSB[$val]", "Set Max Read Length MSB:[$val] + Parity $tbit" } },
    { Lsb, { "$val", "[$val]", "MRL LSB[$val]", "Set Max Read Length LSB:[$val] + Parity $tbit" } },
    { IbiPayloadSize, { "$val", "[$val]", "IBI[$val]", "IBI Payload Size:[$val] + Parity $tbit" } },
};
// Static step position, shared across calls and reset only by InitializeAnalyzer.
S32 CCCB_SETMRL::mState = 0;

namespace
{
// Like the two fixed steps, it carries error lines and passes true.
const CCCFieldSequences::Step cIbiPayloadSize{
    { I3cSDR::Data, &CCCB_SETMRL::cTextFrameType.at( CCCB_SETMRL::IbiPayloadSize ), I3cSDR::Parity },
    { "[%s] B SETMRL - DecIBI - Error.", "[%s] B SETMRL - DecIBI - Error. IBI Payload expected but received 0x7E.",
      "[%s] B SETMRL - DecIBI - Received FullByte." },
    true,
};
// After the LSB a byte is the IBI payload size and a START or STOP ends the command; a pattern
// is left to the LSB step, which refuses it.
const CCCFieldSequences::BroadcastSequence cCommand{
    "[%s] B SETMRL - Resetting Broadcast SETMRL state.",
    { { { I3cSDR::Data, &CCCB_SETMRL::cTextFrameType.at( CCCB_SETMRL::Msb ), I3cSDR::Parity },
        { "[%s] B SETMRL - DecMsb - Error.", "[%s] B SETMRL - DecMsb - Error. MSB expected but received 0x7E.",
          "[%s] B SETMRL - DecMsb - Received FullByte." },
        true },
      { { I3cSDR::Data, &CCCB_SETMRL::cTextFrameType.at( CCCB_SETMRL::Lsb ), I3cSDR::Parity },
        { "[%s] B SETMRL - DecLsb - Error.", "[%s] B SETMRL - DecLsb - Error. LSB expected but received 0x7E.",
          "[%s] B SETMRL - DecLsb - Received FullByte." },
        true } },
    &cIbiPayloadSize,
    I3cCCCHandler::MoreEvents,
    nullptr,
    nullptr,
};
}

void CCCB_SETMRL::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                      I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, cCommand.resetLine );
    mState = 0;
}

S32 CCCB_SETMRL::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                             I3cAnalyzerSettings* )
{
    return CCCFieldSequences::CheckBroadcast( cCommand, mState, event, results );
}
