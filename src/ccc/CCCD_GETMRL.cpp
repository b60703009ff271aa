/*
 * Decodes a direct GETMRL command with the shared field-sequence direct decoder, whose table
 * lists, in order, the fields read after each target address. Here the list holds the MSB and LSB
 * of the maximum read length, and a separate step holds the optional IBI payload size byte. All
 * three fields are returned by the target and end with the end-of-data bit. InitializeAnalyzer
 * resets the decoder and sets mState to Idle before a command.
 */
#include "CCCD_GETMRL.h"
#include "CCCFieldSequences.h"

// The field steps below take addresses of these entries, so this map must stay above them in this
// file to be built first.
const std::map<CCCD_GETMRL::FrameType, I3C::TemplateList> CCCD_GETMRL::cTextFrameType{
    { Msb, { "$val", "[$val]", "MRL MSB[$val]", "Get Max Read Length MSB:[$val] + $tbit" } },
    { Lsb, { "$val", "[$val]", "MRL LSB[$val]", "Get Max Read Length LSB:[$val] + $tbit" } },
    { IbiPayloadSize, { "$val", "[$val]", "IBI[$val]", "IBI Payload Size:[$val] + $tbit" } },
};
// This starts at the sequence decoder's Idle, the same value InitializeAnalyzer restores.
S32 CCCD_GETMRL::mState = CCCFieldSequences::DirectSequence::Idle;

namespace
{
// This step is kept out of the field list and passed by pointer, alongside a true flag. GETMWL
// passes nullptr and false in those places.
const CCCFieldSequences::Step cIbiPayloadSize{
    { I3cSDR::Data, &CCCD_GETMRL::cTextFrameType.at( CCCD_GETMRL::IbiPayloadSize ), I3cSDR::EndOfData },
    { "[%s] D GETMRL - DecIBI - Error.", "[%s] D GETMRL - DecIBI - Error. IBI Payload expected but received 0x7E.",
      "[%s] D GETMRL - DecIBI - Received FullByte." },
    true
};
// The field list after the address lines fixes the order: MSB first, then LSB, each with its own
// log lines.
const CCCFieldSequences::DirectSequence cCommand{
    "[%s] D GETMRL - Resetting Direct GETMRL state.",
    { "[%s] D GETMRL - Idle - Received START.",
      "[%s] D GETMRL - Idle - Start + I3C Broadcast Address -> Completed sequence.",
      "[%s] D GETMRL - Idle - Next event is a Full byte different to 0x7E.",
      "[%s] D GETMRL - Idle - Error. Start condition expected but it was not received." },
    { "[%s] D GETMRL - DecTargetAddr - Error.",
      "[%s] D GETMRL - DecTargetAddr - Error. Current target address expected but received 0x7E.",
      "[%s] D GETMRL - DecTargetAddr - Received FullByte." },
    { { { I3cSDR::Data, &CCCD_GETMRL::cTextFrameType.at( CCCD_GETMRL::Msb ), I3cSDR::EndOfData },
        { "[%s] D GETMRL - DecMsb - Error.", "[%s] D GETMRL - DecMsb - Error. MSB expected but received 0x7E.",
          "[%s] D GETMRL - DecMsb - Received FullByte." },
        true },
      { { I3cSDR::Data, &CCCD_GETMRL::cTextFrameType.at( CCCD_GETMRL::Lsb ), I3cSDR::EndOfData },
        { "[%s] D GETMRL - DecLsb - Error.", "[%s] D GETMRL - DecLsb - Error. LSB expected but received 0x7E.",
          "[%s] D GETMRL - DecLsb - Received FullByte." },
        true } },
    nullptr,
    {},
    &cIbiPayloadSize,
    true,
    {},
};
}

void CCCD_GETMRL::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                      I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, cCommand.resetLine );
    mState = CCCFieldSequences::DirectSequence::Idle;
}

S32 CCCD_GETMRL::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                             I3cAnalyzerSettings* settings )
{
    // The table and mState go to the sequence decoder, which does all the per-event work.
    return CCCFieldSequences::CheckDirect( cCommand, mState, event, results, settings );
}
