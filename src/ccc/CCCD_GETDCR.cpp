/*
 * Decodes a direct GETDCR command by passing each event, this file's table and mState to the
 * shared per-target direct decoder. Per target the table reads the address and then the DCR byte
 * the target returns, closed by its end-of-data bit. InitializeAnalyzer clears the decoder and
 * sets mState to Idle, and must run before the command's events.
 */
#include "CCCD_GETDCR.h"
#include "CCCFamilies.h"

const std::map<CCCD_GETDCR::FrameType, I3C::TemplateList> CCCD_GETDCR::cTextFrameType{
    { Dcr, { "$val", "[$val]", "GETDCR:$bits", "Get Bus Characteristics Register Bits:$bits + $tbit" } },
};
S32 CCCD_GETDCR::mState = CCCFamilies::DirectPerTarget::Idle;

namespace
{
// The byte is returned by the target, so EndOfData rather than Parity follows its eight bits.
const CCCSteps::Field cData{ I3cSDR::Data, &CCCD_GETDCR::cTextFrameType.at( CCCD_GETDCR::Dcr ),
                             I3cSDR::EndOfData };
// A repeated START after the DCR is logged with the reset line.
const CCCFamilies::DirectPerTarget cCommand{
    "[%s] GETDCR - Resetting Direct GETDCR state.",
    { "[%s] GETDCR - Idle - Received START.",
      "[%s] GETDCR - Idle - Start + I3C Broadcast Address -> Completed sequence.",
      "[%s] GETDCR - Idle - Next event is a Full byte different to 0x7E.",
      "[%s] GETDCR - Idle - Error. Start condition expected but it was not received." },
    { "[%s] GETDCR - DecodingAddr - Error.",
      "[%s] GETDCR - DecodingAddr - Error. Current target address expected but received 0x7E.",
      "[%s] GETDCR - DecodingAddr - Received FullByte." },
    &cData,
    { "[%s] GETDCR - DecodingDCR   - Error.",
      "[%s] GETDCR - DecodingDCR - Error. Current target DCR expected but received 0x7E.",
      "[%s] GETDCR - DecodingDCR - Received FullByte." },
    true,
    { "[%s] GETDCR - Resetting Direct GETDCR state.",
      "[%s] GETDCR - DecodingDCR - Next event is a STOP condition." },
    nullptr,
};
}

void CCCD_GETDCR::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                      I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, cCommand.resetLine );
    mState = CCCFamilies::DirectPerTarget::Idle;
}

S32 CCCD_GETDCR::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                             I3cAnalyzerSettings* settings )
{
    // Only CheckDirect advances mState; this wrapper adds nothing to each call.
    return CCCFamilies::CheckDirect( cCommand, mState, event, results, settings );
}
