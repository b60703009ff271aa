#include "CCCB_SETXTIME.h"
#include "CCCFieldSequences.h"

const std::map<CCCB_SETXTIME::FrameType, I3C::TemplateList> CCCB_SETXTIME::cTextFrame{
    { SubCommand, { "$val", "[$val]", "SUB CMD[$val]", "Sub-Command Byte:[$val]" } },
    { Data, { "$val", "[$val]", "DATA[$val]", "Data:[$val]" } },
};
S32 CCCB_SETXTIME::mState = 0;

namespace
{
// Sub-command and data take any byte value, 0xFC and 0xFD included, and log no errors.
const CCCFieldSequences::Step cData{
    { I3cSDR::Data, &CCCB_SETXTIME::cTextFrame.at( CCCB_SETXTIME::Data ), I3cSDR::Parity },
    { nullptr, nullptr, "[%s] B SETXTIME - DecOptionalData." },
    false,
};
// Anything after the sub-command but a byte ends the command, a pattern too: it then comes
// back to the sub-command step, which refuses it.
const CCCFieldSequences::BroadcastSequence cCommand{
    "[%s] B SETXTIME - Resetting Broadcast SETXTIME state.",
    { { { I3cSDR::Data, &CCCB_SETXTIME::cTextFrame.at( CCCB_SETXTIME::SubCommand ), I3cSDR::Parity },
        { nullptr, nullptr, "[%s] B SETXTIME - DecSubCommand." },
        false } },
    &cData,
    I3cCCCHandler::Complete,
    "[%s] B SETXTIME - DecDefiningByte - Next event is a Full Byte",
    "[%s] B SETXTIME - DecDefiningByte - Next event is a STOP or START condition.",
};
}

void CCCB_SETXTIME::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                        I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, cCommand.resetLine );
    mState = 0;
}

S32 CCCB_SETXTIME::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event,
                               I3cAnalyzerResults* results, I3cAnalyzerSettings* )
{
    return CCCFieldSequences::CheckBroadcast( cCommand, mState, event, results );
}
