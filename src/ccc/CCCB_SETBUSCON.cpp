/*
 * Decodes broadcast SETBUSCON as a field sequence: the context step, then cOptional for a
 * following byte. mState is the position handed to CheckBroadcast with each event.
 * InitializeAnalyzer sets it back to 0 so a new command does not start where the last one stopped.
 */
#include "CCCB_SETBUSCON.h"
#include "CCCFieldSequences.h"

const std::map<CCCB_SETBUSCON::FrameType, I3C::TemplateList> CCCB_SETBUSCON::cTextFrame{
    { Context, { "$val", "[$val]", "CTX[$val]", "Context byte:[$val]" } },
    { Optional, { "$val", "[$val]", "OPT[$val]", "Optional byte:[$val]" } },
};
S32 CCCB_SETBUSCON::mState = 0;

namespace
{
const CCCFieldSequences::Step cOptional{
    { I3cSDR::Data, &CCCB_SETBUSCON::cTextFrame.at( CCCB_SETBUSCON::Optional ), I3cSDR::Parity },
    { "[%s] SETBUSCON - DecOptional - Error.",
      "[%s] SETBUSCON - DecOptional - Error. Optional byte expected but received 0x7E.",
      "[%s] SETBUSCON - DecOptional - Received FullByte." },
    true,
};
// Both next-event log lines are null here, whereas ENDXFER and SETXTIME give text. The result code
// is ProtocolError, as in ENDXFER and SETMWL.
const CCCFieldSequences::BroadcastSequence cCommand{
    "[%s] SETBUSCON - Resetting Broadcast SETBUSCON state.",
    { { { I3cSDR::Data, &CCCB_SETBUSCON::cTextFrame.at( CCCB_SETBUSCON::Context ), I3cSDR::Parity },
        { "[%s] SETBUSCON - DecContext - Error.",
          "[%s] SETBUSCON - DecContext - Error. Context byte expected but received 0x7E.",
          "[%s] SETBUSCON - DecContext - Received FullByte." },
        true } },
    &cOptional,
    I3cCCCHandler::ProtocolError,
    nullptr,
    nullptr,
};
}

void CCCB_SETBUSCON::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                         I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, cCommand.resetLine );
    mState = 0;
}

S32 CCCB_SETBUSCON::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event,
                                I3cAnalyzerResults* results, I3cAnalyzerSettings* )
{
    return CCCFieldSequences::CheckBroadcast( cCommand, mState, event, results );
}
