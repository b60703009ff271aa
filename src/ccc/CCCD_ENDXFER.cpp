/*
 * Decodes a direct ENDXFER command. The first event after initialization must be the defining
 * byte. Every later event goes to the shared per-target direct decoder, which reads each target's
 * address and one data byte. mState holds both phases in one number: 0 means the defining byte is
 * still due, and values from 1 up are the per-target decoder's states shifted up by one.
 * InitializeAnalyzer must run before each command's first CheckEvent so that mState is back at 0.
 */
#include "CCCD_ENDXFER.h"
#include "CCCFieldSequences.h"

// Each entry gives four texts of growing length for one field. The constants below take addresses
// of these entries, so this map must stay defined above them in this file; that way it is built
// first.
const std::map<CCCD_ENDXFER::FrameType, I3C::TemplateList> CCCD_ENDXFER::cTextFrameType{
    { DefiningByte, { "$val", "[$val]", "DEF BYT[$val]", "Defining Byte:[$val]" } },
    { DataByte, { "$val", "[$val]", "DATA[$val]", "Data byte:[$val]" } },
};
S32 CCCD_ENDXFER::mState = 0;

namespace
{
// The defining byte comes once, before the first target; the targets follow as in every
// direct command with one byte per target, so the states after it are that shape's, one up.
const S32 cFirstTargetState = 1;

// Defining byte step: a data byte followed by parity, with its own error, 0x7E and success log
// lines.
const CCCFieldSequences::Step cDefiningByte{
    { I3cSDR::Data, &CCCD_ENDXFER::cTextFrameType.at( CCCD_ENDXFER::DefiningByte ), I3cSDR::Parity },
    { "[%s] D ENDXFER - DecDefByte - Error.",
      "[%s] D ENDXFER - DecDefByte - Error. Defining byte expected but received 0x7E.",
      "[%s] D ENDXFER - DecDefByte - Received FullByte" },
    true,
};
const CCCSteps::Field cData{ I3cSDR::Data, &CCCD_ENDXFER::cTextFrameType.at( CCCD_ENDXFER::DataByte ), I3cSDR::Parity };
const CCCFamilies::DirectPerTarget cCommand{
    "[%s] D ENDXFER - Resetting Direct ENDXFER state.",
    { "[%s] D ENDXFER - Idle - Received START",
      "[%s] D ENDXFER - Idle - Start + I3C Broadcast Address -> Completed sequence.",
      "[%s] D ENDXFER - Idle - Next event is a Full byte different to 0x7E",
      "[%s] D ENDXFER - Idle - Error. Start condition expected but it was not received." },
    { "[%s] D ENDXFER - DecodingAddr - Error.",
      "[%s] D ENDXFER - DecodingAddr - Error. Current target address expected but received 0x7E.",
      "[%s] D ENDXFER - DecodingAddr - Received FullByte" },
    &cData,
    { "[%s] D ENDXFER - DecodingData - Error.",
      "[%s] D ENDXFER - DecodingData - Error. Data expected but received 0x7E.",
      "[%s] D ENDXFER - DecodingByte - Received FullByte" },
    true,
    { "[%s] D ENDXFER - DecodingData - Next event is a START condition.",
      "[%s] D ENDXFER - DecodingData - Next event is a STOP condition" },
    nullptr,
};
}

void CCCD_ENDXFER::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                       I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, cCommand.resetLine );
    mState = 0;
}

S32 CCCD_ENDXFER::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                              I3cAnalyzerSettings* settings )
{
    // While mState is below cFirstTargetState, only the defining byte is accepted. A failed step
    // ends the command with ProtocolError and leaves mState at 0.
    if( mState < cFirstTargetState )
    {
        if( !CCCFieldSequences::DefiningByte( event, results, cDefiningByte ) )
            return I3cCCCHandler::ProtocolError;
        // From here on this branch is skipped until InitializeAnalyzer sets mState back to 0.
        mState = cFirstTargetState;
        return I3cCCCHandler::MoreEvents;
    }
    // Example: mState 3 gives targetState 2. Whatever value CheckDirect leaves in targetState is
    // stored back one up. So a per-target state of 0 becomes mState 1, and the defining byte
    // branch is not entered again.
    S32 targetState = mState - cFirstTargetState;
    const S32 answer = CCCFamilies::CheckDirect( cCommand, targetState, event, results, settings );
    mState = targetState + cFirstTargetState;
    return answer;
}
