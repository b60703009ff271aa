/*
 * Decodes broadcast ENDXFER as a field sequence: one fixed defining-byte step, then the data step
 * cData. CheckEvent hands each event, with the step position mState, to CheckBroadcast.
 * InitializeAnalyzer puts that position back to 0 before a new command.
 */
#include "CCCB_ENDXFER.h"
#include "CCCFieldSequences.h"

const std::map<CCCB_ENDXFER::FrameType, I3C::TemplateList> CCCB_ENDXFER::cTextFrameType{
    { DefiningByte, { "$val", "[$val]", "DEF BYT[$val]", "Defining Byte:[$val]" } },
    { DataByte, { "$val", "[$val]", "DATA [$val]", "Data byte:[$val]" } },
};
// Static, so it outlives a single command. It is the position handed to CheckBroadcast on every
// event.
S32 CCCB_ENDXFER::mState = 0;

namespace
{
const CCCFieldSequences::Step cData{
    { I3cSDR::Data, &CCCB_ENDXFER::cTextFrameType.at( CCCB_ENDXFER::DataByte ), I3cSDR::Parity },
    { "[%s] B ENDXFER - DecodingData - Erro", "[%s] B ENDXFER - DecodingData - Error. Data expected but received 0x7E.",
      "[%s] B ENDXFER - DecodingData - Received FullByte" },
    true,
};
// The result code here is ProtocolError, where SETMRL passes MoreEvents and SETXTIME Complete. The
// two last lines report whether the event after the defining byte is a full byte or a START or
// STOP.
const CCCFieldSequences::BroadcastSequence cCommand{
    "[%s] B ENDXFER - Resetting Broadcast ENDXFER state.",
    { { { I3cSDR::Data, &CCCB_ENDXFER::cTextFrameType.at( CCCB_ENDXFER::DefiningByte ), I3cSDR::Parity },
        { "[%s] B ENDXFER - DecDefByte - Error",
          "[%s] B ENDXFER - DecDefByte - Error. Defining byte expected but received 0x7E.",
          "[%s] B ENDXFER - DecDefByte - Received FullByte" },
        true } },
    &cData,
    I3cCCCHandler::ProtocolError,
    "[%s] B ENDXFER - DecDefByte - Next event is a FullByte.",
    "[%s] B ENDXFER - DecDefByte - Next event is a START or STOP condition.",
};
}

void CCCB_ENDXFER::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                       I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, cCommand.resetLine );
    mState = 0;
}

S32 CCCB_ENDXFER::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                              I3cAnalyzerSettings* )
{
    return CCCFieldSequences::CheckBroadcast( cCommand, mState, event, results );
}
