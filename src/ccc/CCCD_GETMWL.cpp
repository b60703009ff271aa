/*
 * Decodes a direct GETMWL command with the shared field-sequence direct decoder. Per target it
 * reads the address, then the MSB and LSB of the maximum write length; each is returned by the
 * target and closed by its end-of-data bit. The table matches GETMRL's layout but has no optional
 * third step. InitializeAnalyzer resets the decoder and sets mState to Idle, and must come before
 * each command's events.
 */
#include "CCCD_GETMWL.h"
#include "CCCFieldSequences.h"

// The table below takes addresses of these two entries, so this map must stay defined above it to
// be built first.
const std::map<CCCD_GETMWL::FrameType, I3C::TemplateList> CCCD_GETMWL::cTextFrameType{
    { Msb, { "$val", "[$val]", "MWL MSB[$val]", "Get Max Write Length MSB:[$val] + $tbit" } },
    { Lsb, { "$val", "[$val]", "MWL LSB[$val]", "Get Max Write Length LSB:[$val] + $tbit" } },
};
S32 CCCD_GETMWL::mState = CCCFieldSequences::DirectSequence::Idle;

namespace
{
// The positions after the field list are empty or null, so no extra step follows the LSB, and the
// flag beside it is false.
const CCCFieldSequences::DirectSequence cCommand{
    "[%s] D GETMWL - Resetting Direct GETMWL state.",
    { "[%s] D GETMWL - Idle - Received START.",
      "[%s] D GETMWL - Idle - Start + I3C Broadcast Address -> Completed sequence.",
      "[%s] D GETMWL - Idle - Next event is a Full byte different to 0x7E.",
      "[%s] D GETMWL - Idle - Error. Start condition expected but it was not received." },
    { "[%s] D GETMWL - DecTargetAddr - Error.",
      "[%s] D GETMWL - DecTargetAddr - Error. Current target address expected but received 0x7E",
      "[%s] D GETMWL - DecTargetAddr - Received FullByte." },
    { { { I3cSDR::Data, &CCCD_GETMWL::cTextFrameType.at( CCCD_GETMWL::Msb ), I3cSDR::EndOfData },
        { "[%s] D GETMWL - DecMsb - Error.", "[%s] D GETMWL - DecMsb - Error. MSB expected but received 0x7E.",
          "[%s] D GETMWL - DecMsb - Received FullByte." },
        true },
      { { I3cSDR::Data, &CCCD_GETMWL::cTextFrameType.at( CCCD_GETMWL::Lsb ), I3cSDR::EndOfData },
        { "[%s] D GETMWL - DecLsb - Error.", "[%s] D GETMWL - DecLsb - Error. LSB expected but received 0x7E.",
          "[%s] D GETMWL - DecLsb - Received FullByte." },
        true } },
    nullptr,
    {},
    nullptr,
    false,
    {},
};
}

void CCCD_GETMWL::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                      I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, cCommand.resetLine );
    mState = CCCFieldSequences::DirectSequence::Idle;
}

S32 CCCD_GETMWL::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                             I3cAnalyzerSettings* settings )
{
    // The table and mState are all that is passed; the sequence decoder advances mState.
    return CCCFieldSequences::CheckDirect( cCommand, mState, event, results, settings );
}
