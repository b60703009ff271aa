/*
 * Decodes a direct GETHDRCAP command with the shared per-target direct decoder: per target its
 * address, then the HDR capabilities byte it returns with an end-of-data bit. This table differs
 * from the other per-target tables in this document in three ways. Its data step has no 0x7E line,
 * its flag is false, and its last entry is an error line instead of nullptr. InitializeAnalyzer
 * resets the decoder and mState before each command.
 */
#include "CCCD_GETHDRCAP.h"
#include "CCCFamilies.h"

const std::map<CCCD_GETHDRCAP::FrameType, I3C::TemplateList> CCCD_GETHDRCAP::cTextFrameType{
    { HdrCapabilities, { "$val", "[$val]", "GETHDRCAP[$val]", "GETHDRCAP Byte [$val] + $tbit" } },
};
S32 CCCD_GETHDRCAP::mState = CCCFamilies::DirectPerTarget::Idle;

namespace
{
// The target returns this byte, so it closes with EndOfData.
const CCCSteps::Field cData{ I3cSDR::Data, &CCCD_GETHDRCAP::cTextFrameType.at( CCCD_GETHDRCAP::HdrCapabilities ),
                             I3cSDR::EndOfData };
// The capabilities byte may be any value, 0xFC and 0xFD included.
// A repeated START after the byte is logged with the reset line.
const CCCFamilies::DirectPerTarget cCommand{
    "[%s] GETHDRCAP - Resetting Direct GETHDRCAP state.",
    { "[%s] GETHDRCAP - Idle - Received START.",
      "[%s] GETHDRCAP - Idle - Start + I3C Broadcast Address -> Completed sequence.",
      "[%s] GETHDRCAP - Idle - Next event is a Full byte different to 0x7E.",
      "[%s] GETHDRCAP - Idle - Error." },
    { "[%s] GETHDRCAP - DecTargetAddress - Error.",
      "[%s] GETHDRCAP - DecTargetAddress - Error. Current target address expected but received 0x7E.",
      "[%s] GETHDRCAP - DecTargetAddress - Received FullByte." },
    &cData,
    { "[%s] GETHDRCAP - DecodingHDRCAP   - Error.",
      nullptr,
      "[%s] GETHDRCAP - DecodingHDRCAP - Received FullByte." },
    false,
    { "[%s] GETHDRCAP - Resetting Direct GETHDRCAP state.",
      "[%s] GETHDRCAP - DecodingHDRCAP - Next event is a STOP condition." },
    "[%s] GETHDRCAP - DecodingHDRCAP   - Error.",
};
}

void CCCD_GETHDRCAP::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                         I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, cCommand.resetLine );
    mState = CCCFamilies::DirectPerTarget::Idle;
}

S32 CCCD_GETHDRCAP::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event,
                                I3cAnalyzerResults* results, I3cAnalyzerSettings* settings )
{
    // The shared decoder gets this table and mState; all per-event logic is there.
    return CCCFamilies::CheckDirect( cCommand, mState, event, results, settings );
}
