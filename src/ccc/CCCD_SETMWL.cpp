/*
 * Decodes a direct SETMWL as a DirectSequence run by CCCFieldSequences::CheckDirect, with mState
 * the only state. After the target address come two fixed steps, the MSB and then the LSB of the
 * maximum write length, each with a data template, its error, broadcast-address and received
 * lines, and the flag true. Unlike SETMRL it passes no extra step and false in the slot after it.
 * InitializeAnalyzer must reset mState to Idle before each command.
 */
#include "CCCD_SETMWL.h"
#include "CCCFieldSequences.h"

const std::map<CCCD_SETMWL::FrameType, I3C::TemplateList> CCCD_SETMWL::cTextFrameType{
    { Msb, { "$val", "[$val]", "MWL MSB[$val]", "Set Max Write Length MSB:[$val] + Parity $tbit" } },
    { Lsb, { "$val", "[$val]", "MWL LSB[$val]", "Set Max Write Length LSB:[$val] + Parity $tbit" } },
};
S32 CCCD_SETMWL::mState = CCCFieldSequences::DirectSequence::Idle;

namespace
{
// Each fixed step decodes a data byte followed by a parity bit.
const CCCFieldSequences::DirectSequence cCommand{
    "[%s] D SETMWL - Resetting Direct SETMWL state.",
    { "[%s] D SETMWL - Idle - Received START.",
      "[%s] D SETMWL - Idle - Start + I3C Broadcast Address -> Completed sequence.",
      "[%s] D SETMWL - Idle - Next event is a Full byte different to 0x7E.",
      "[%s] D SETMWL - Idle - Error. Start condition expected but it was not received." },
    { "[%s] D SETMWL - DecTargetAddr - Error.",
      "[%s] D SETMWL - DecTargetAddr - Error. Current target address expected but received 0x7E.",
      "[%s] D SETMWL - DecTargetAddr - Received FullByte" },
    { { { I3cSDR::Data, &CCCD_SETMWL::cTextFrameType.at( CCCD_SETMWL::Msb ), I3cSDR::Parity },
        { "[%s] D SETMWL - DecMsb - Error.", "[%s] D SETMWL - DecMsb - Error. MSB expected but received 0x7E.",
          "[%s] D SETMWL - DecMsb - Received FullByte." },
        true },
      { { I3cSDR::Data, &CCCD_SETMWL::cTextFrameType.at( CCCD_SETMWL::Lsb ), I3cSDR::Parity },
        { "[%s] D SETMWL - DecLsb - Error.", "[%s] D SETMWL - DecLsb - Error. LSB expected but received 0x7E.",
          "[%s] D SETMWL - DecLsb - Received FullByte." },
        true } },
    nullptr,
    {},
    nullptr,
    false,
    {},
};
}

void CCCD_SETMWL::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                      I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, cCommand.resetLine );
    // Without this reset a command cut short would leave mState mid-sequence for the next SETMWL.
    mState = CCCFieldSequences::DirectSequence::Idle;
}

S32 CCCD_SETMWL::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                             I3cAnalyzerSettings* settings )
{
    // All decoding, including the order of MSB before LSB, comes from cCommand.
    return CCCFieldSequences::CheckDirect( cCommand, mState, event, results, settings );
}
