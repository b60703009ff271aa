/*
 * Decodes a direct SETMRL as a DirectSequence run by CCCFieldSequences::CheckDirect, with mState
 * the only state. After the target address come two fixed steps, the MSB and then the LSB of the
 * maximum read length, each pairing a field template with its error, broadcast-address and
 * received lines. The IBI payload size step, cIbiPayloadSize, is passed in its own slot of the
 * description, apart from the two fixed steps. InitializeAnalyzer must reset mState to Idle before
 * each command.
 */
#include "CCCD_SETMRL.h"
#include "CCCFieldSequences.h"

// All three texts show the byte together with its parity bit through $tbit.
const std::map<CCCD_SETMRL::FrameType, I3C::TemplateList> CCCD_SETMRL::cTextFrameType{
    { Msb, { "$val", "[$val]", "MRL MSB[$val]", "Set Max Read Length MSB:[$val] + Parity $tbit" } },
    { Lsb, { "$val", "[$val]", "MRL LSB[$val]", "Set Max Read Length LSB:[$val] + Parity $tbit" } },
    { IbiPayloadSize, { "$val", "[$val]", "IBI[$val]", "IBI Payload Size:[$val] + Parity $tbit" } },
};
S32 CCCD_SETMRL::mState = CCCFieldSequences::DirectSequence::Idle;

namespace
{
// Built the same way as the MSB and LSB steps: a data byte with parity, three log lines and the
// flag set to true.
const CCCFieldSequences::Step cIbiPayloadSize{
    { I3cSDR::Data, &CCCD_SETMRL::cTextFrameType.at( CCCD_SETMRL::IbiPayloadSize ), I3cSDR::Parity },
    { "[%s] D SETMRL - DecIBI - Error.", "[%s] D SETMRL - DecIBI - Error. IBI Payload expected but received 0x7E.",
      "[%s] D SETMRL - DecIBI - Received FullByte." },
    true
};
// The null and empty slots are those SETXTIME fills with its DecDefiningByte lines, and the last
// empty slot takes the lines SETXTIME logs after its optional data.
const CCCFieldSequences::DirectSequence cCommand{
    "[%s] D SETMRL - Resetting Direct SETMRL state.",
    { "[%s] D SETMRL - Idle - Received START.",
      "[%s] D SETMRL - Idle - Start + I3C Broadcast Address -> Completed sequence.",
      "[%s] D SETMRL - Idle - Next event is a Full byte different to 0x7E.",
      "[%s] D SETMRL - Idle - Error. Start condition expected but it was not received." },
    { "[%s] D SETMRL - DecTargetAddr - Error.",
      "[%s] D SETMRL - DecTargetAddr - Error. Current target address expected but received 0x7E.",
      "[%s] D SETMRL - DecTargetAddr - Received FullByte." },
    { { { I3cSDR::Data, &CCCD_SETMRL::cTextFrameType.at( CCCD_SETMRL::Msb ), I3cSDR::Parity },
        { "[%s] D SETMRL - DecMsb - Error.", "[%s] D SETMRL - DecMsb - Error. MSB expected but received 0x7E.",
          "[%s] D SETMRL - DecMsb - Received FullByte." },
        true },
      { { I3cSDR::Data, &CCCD_SETMRL::cTextFrameType.at( CCCD_SETMRL::Lsb ), I3cSDR::Parity },
        { "[%s] D SETMRL - DecLsb - Error.", "[%s] D SETMRL - DecLsb - Error. LSB expected but received 0x7E.",
          "[%s] D SETMRL - DecLsb - Received FullByte." },
        true } },
    nullptr,
    {},
    &cIbiPayloadSize,
    true,
    {},
};
}

void CCCD_SETMRL::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                      I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, cCommand.resetLine );
    // Without this reset a command cut short would leave mState mid-sequence for the next SETMRL.
    mState = CCCFieldSequences::DirectSequence::Idle;
}

S32 CCCD_SETMRL::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                             I3cAnalyzerSettings* settings )
{
    // The same CheckDirect runs SETMWL and SETXTIME; only cCommand makes this decoding SETMRL.
    return CCCFieldSequences::CheckDirect( cCommand, mState, event, results, settings );
}
