/*
 * Decodes a direct SETBRGTGT by describing it as data, a DirectEntryList, and handing every event
 * to CCCEntryLists, which keeps its progress in the statics mState, mCount and mCountCurrent. The
 * list holds the Idle lines, the target address lines, then four fields in order (count, dynamic
 * address, ID MSB, ID LSB) with an error, a broadcast-address and a received line for each. The
 * field templates are taken from cTextFrame by pointer, so cTextFrame is defined above cCommand in
 * this file, which makes it built first.
 */
#include "CCCD_SETBRGTGT.h"
#include "CCCEntryLists.h"

// Each TemplateList goes from the shortest text to the longest; $val or $addr is replaced by the
// decoded byte.
const std::map<CCCD_SETBRGTGT::FrameType, I3C::TemplateList> CCCD_SETBRGTGT::cTextFrame{
    { Count, { "$val", "[$val]", "COUNT[$val]", "Count value: [$val]" } },
    { DynamicAddress, { "$addr", "[$addr]", "DYN ADR[$addr]", "7-bit Dynamic Address [$addr]" } },
    { IdMsb, { "$val", "[$val]", "ID MSB[$val]", "ID MSB:[$val]" } },
    { IdLsb, { "$val", "[$val]", "ID LSB[$val]", "ID LSB:[$val]" } },
};
// Initialize resets mState and mCountCurrent only; mCount is handed to Check alone.
S32 CCCD_SETBRGTGT::mState = CCCEntryLists::DirectEntryList::Idle;
U8 CCCD_SETBRGTGT::mCount = 0;
U8 CCCD_SETBRGTGT::mCountCurrent = 0;

namespace
{
// The count field has a null broadcast-address line, unlike the three fields after it.
typedef CCCD_SETBRGTGT C;

// The controller writes every byte after the target address.
const CCCEntryLists::DirectEntryList cCommand{
    "[%s] D SETBRGTGT - Resetting Direct SETBRGTGT state.",
    { "[%s] D SETBRGTGT - Idle - Received START.",
      "[%s] D SETBRGTGT - Idle - Start + I3C Broadcast Address -> Completed sequence.",
      "[%s] D SETBRGTGT - Idle - Next event is a Full byte different to 0x7E.",
      "[%s] D SETBRGTGT - Idle - Error. Start condition expected but it was not received." },
    { "[%s] D SETBRGTGT - DecTargetAddres - Error.",
      "[%s] D SETBRGTGT - DecTargetAddres - Error. Target address expected but received 0x7E.",
      "[%s] D SETBRGTGT - DecTargetAddres - Received FullByte." },
    { { I3cSDR::Data, &C::cTextFrame.at( C::Count ), I3cSDR::Parity },
      { I3cSDR::Address, &C::cTextFrame.at( C::DynamicAddress ), I3cSDR::Parity },
      { I3cSDR::Data, &C::cTextFrame.at( C::IdMsb ), I3cSDR::Parity },
      { I3cSDR::Data, &C::cTextFrame.at( C::IdLsb ), I3cSDR::Parity } },
    { { "[%s] D SETBRGTGT - Count - Error.", nullptr, "[%s] D SETBRGTGT - Count - Received FullByte." },
      { "[%s] D SETBRGTGT - DecDynamicAddress - Error.",
        "[%s] D SETBRGTGT - DecDynamicAddress - Error. Target address expected but received 0x7E.",
        "[%s] D SETBRGTGT - DecDynamicAddress - Received FullByte." },
      { "[%s] D SETBRGTGT - DecIdMsb - Error.", "[%s] D SETBRGTGT - DecIdMsb - Error. ID MSB expected but received 0x7E",
        "[%s] D SETBRGTGT - DecIdMsb - Received FullByte." },
      { "[%s] D SETBRGTGT - DecIdLsb - Error.",
        "[%s] D SETBRGTGT - DecIdLsb - Error. ID LSB expected but received 0x7E.",
        "[%s] D SETBRGTGT - DecIdLsb - Received FullByte." } },
};
}

void CCCD_SETBRGTGT::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                         I3cAnalyzerSettings::I3cVersion )
{
    // mCount is not passed here, so only Check can set it.
    CCCEntryLists::Initialize( cCommand, lowLevel, frame, mState, mCountCurrent );
}

S32 CCCD_SETBRGTGT::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event,
                                I3cAnalyzerResults* results, I3cAnalyzerSettings* settings )
{
    // All decoding happens in CCCEntryLists::Check; this class only supplies cCommand and its own
    // three counters.
    return CCCEntryLists::Check( cCommand, mState, mCount, mCountCurrent, event, results, settings );
}
