/*
 * Decodes a direct SETXTIME as a DirectSequence run by CCCFieldSequences::CheckDirect, with mState
 * as the only state. After the target address comes one fixed step, the sub-command byte, followed
 * by the DecDefiningByte lines logged for what comes next: a byte, a START or a STOP. Further
 * bytes are decoded through cData, whose own lines report a following START or STOP.
 * InitializeAnalyzer must reset mState to Idle before each command.
 */
#include "CCCD_SETXTIME.h"
#include "CCCFieldSequences.h"

const std::map<CCCD_SETXTIME::FrameType, I3C::TemplateList> CCCD_SETXTIME::cTextFrame{
    { SubCommand, { "$val", "[$val]", "SUB CMD[$val]", "Sub-Command Byte:[$val]" } },
    { Data, { "$val", "[$val]", "DATA[$val]", "Data:[$val]" } },
};
S32 CCCD_SETXTIME::mState = CCCFieldSequences::DirectSequence::Idle;

namespace
{
// Sub-command and data take any byte value, 0xFC and 0xFD included, and log no errors.
const CCCFieldSequences::Step cData{
    { I3cSDR::Data, &CCCD_SETXTIME::cTextFrame.at( CCCD_SETXTIME::Data ), I3cSDR::Parity },
    { nullptr, nullptr, "[%s] D SETXTIME - DecOptionalData." },
    false,
};
// Both steps have null error and broadcast-address lines and the flag false, where SETMRL and
// SETMWL pass full lines and true.
const CCCFieldSequences::DirectSequence cCommand{
    "[%s] D SETXTIME - Resetting Direct SETXTIME state",
    { "[%s] D SETXTIME - Idle - Received START",
      "[%s] D SETXTIME - Idle - Start + I3C Broadcast Address -> Completed sequence",
      "[%s] D SETXTIME - Idle - Next event is a Full byte different to 0x7E.",
      "[%s] D SETXTIME - Idle - Error. Start condition expected but it was not received." },
    { "[%s] D SETXTIME - DecTargetAddres - Error",
      "[%s] D SETXTIME - DecTargetAddres - Error. Current target static address expected but received 0x7E.",
      "[%s] D SETXTIME - DecTargetAddres - Received FullByte." },
    { { { I3cSDR::Data, &CCCD_SETXTIME::cTextFrame.at( CCCD_SETXTIME::SubCommand ), I3cSDR::Parity },
        { nullptr, nullptr, "[%s] D SETXTIME - DecSubCommand." },
        false } },
    "[%s] D SETXTIME - DecDefiningByte - Next event is a Full Byte",
    { "[%s] D SETXTIME - DecDefiningByte - Next event is a START condition.",
      "[%s] D SETXTIME - DecDefiningByte - Next event is a STOP condition." },
    &cData,
    false,
    { "[%s] D SETXTIME - DecOptionalData - Next event is a START condition.",
      "[%s] D SETXTIME - DecOptionalData - Next event is a STOP condition." },
};
}

void CCCD_SETXTIME::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                        I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, cCommand.resetLine );
    // Without this reset a command cut short would leave mState mid-sequence for the next
    // SETXTIME.
    mState = CCCFieldSequences::DirectSequence::Idle;
}

S32 CCCD_SETXTIME::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event,
                               I3cAnalyzerResults* results, I3cAnalyzerSettings* settings )
{
    // The same CheckDirect runs SETMRL and SETMWL; only cCommand makes this decoding SETXTIME.
    return CCCFieldSequences::CheckDirect( cCommand, mState, event, results, settings );
}
