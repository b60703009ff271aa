/*
 * Decodes a direct GETBCR command by giving each event, this file's table and mState to the shared
 * per-target direct decoder. Per target the table reads the address and then the BCR byte the
 * target returns. That byte ends with the end-of-data bit rather than parity. InitializeAnalyzer
 * resets the decoder and sets mState to Idle, and must come before a command's events.
 */
#include "CCCD_GETBCR.h"
#include "CCCFamilies.h"

const std::map<CCCD_GETBCR::FrameType, I3C::TemplateList> CCCD_GETBCR::cTextFrameType{
    { Bcr, { "$val", "[$val]", "GETBCR:$bits", "Get Bus Characteristics Register Bits::$bits + $tbit" } },
};
S32 CCCD_GETBCR::mState = CCCFamilies::DirectPerTarget::Idle;

namespace
{
// EndOfData here, instead of Parity, is what marks this byte as returned by the target, unlike the
// written bytes of ENEC and ENDXFER.
const CCCSteps::Field cData{ I3cSDR::Data, &CCCD_GETBCR::cTextFrameType.at( CCCD_GETBCR::Bcr ),
                             I3cSDR::EndOfData };
const CCCFamilies::DirectPerTarget cCommand{
    "[%s] Resetting Direct GETBCR state.",
    { "[%s] GETBCR - Idle - Received START.",
      "[%s] GETBCR - Idle - Start + I3C Broadcast Adrres -> Completed sequence.",
      "[%s] GETBCR - Idle - Next event is a Full byte different to 0x7E.",
      "[%s] GETBCR - Idle - Error. Start condition expected but it was not received." },
    { "[%s] GETBCR - DecodingAddr - Error.",
      "[%s] GETBCR - DecodingAddr - Error. Current target address expected but received 0x7E.",
      "[%s] GETBCR - DecodingAddr - Received FullByte." },
    &cData,
    { "[%s] GETBCR - DecodingBCR   - Error.",
      "[%s] GETBCR - DecodingBCR - Error. Current target BCR expected but received 0x7E.",
      "[%s] GETBCR - DecodingBCR - Received FullByte." },
    true,
    { "[%s] GETBCR - DecodingBCR - Next event is a START condition.",
      "[%s] GETBCR - DecodingBCR - Next event is a STOP condition." },
    nullptr,
};
}

void CCCD_GETBCR::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                      I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, cCommand.resetLine );
    mState = CCCFamilies::DirectPerTarget::Idle;
}

S32 CCCD_GETBCR::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                             I3cAnalyzerSettings* settings )
{
    // The table and mState are the whole configuration; CheckDirect does all of the per-event
    // work.
    return CCCFamilies::CheckDirect( cCommand, mState, event, results, settings );
}
