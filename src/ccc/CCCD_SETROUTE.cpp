/*
 * Decodes a direct SETROUTE by describing it as a DirectEntryList and handing every event to
 * CCCEntryLists, which keeps its progress in the statics mState, mCount and mCountCurrent. The
 * list gives the Idle and target address lines, then four fields in order: count, dynamic address,
 * ID byte and start-transaction count, each with its error, broadcast-address and received lines.
 * It shares its layout and field order with SETBRGTGT, except that the fourth field is the
 * start-transaction count instead of an ID LSB.
 */
#include "CCCD_SETROUTE.h"
#include "CCCEntryLists.h"

// The ID byte carries the texts of SETBRGTGT's ID MSB.
const std::map<CCCD_SETROUTE::FrameType, I3C::TemplateList> CCCD_SETROUTE::cTextFrame{
    { Count, { "$val", "[$val]", "COUNT[$val]", "Count value: [$val]" } },
    { DynamicAddress, { "$addr", "[$addr]", "DYN ADR[$addr]", "7-bit Dynamic Address [$addr]" } },
    { Id, { "$val", "[$val]", "ID MSB[$val]", "ID MSB:[$val]" } },
    { StartTransCount, { "$val", "[$val]", "STR CNT[$val]", "START TRANS COUNT :[$val]" } },
};
// Initialize resets mState and mCountCurrent only; mCount is handed to Check alone.
S32 CCCD_SETROUTE::mState = CCCEntryLists::DirectEntryList::Idle;
U8 CCCD_SETROUTE::mCount = 0;
U8 CCCD_SETROUTE::mCountCurrent = 0;

namespace
{
// The count field has a null broadcast-address line, unlike the three fields after it.
typedef CCCD_SETROUTE C;

// The controller writes every byte after the target address.
const CCCEntryLists::DirectEntryList cCommand{
    "[%s] D SETROUTE - Resetting Direct SETROUTE state.",
    { "[%s] D SETROUTE - Idle - Received START.",
      "[%s] D SETROUTE - Idle - Start + I3C Broadcast Address -> Completed sequence.",
      "[%s] D SETROUTE - Idle - Next event is a Full byte different to 0x7E..",
      "[%s] D SETROUTE - Idle - Error. Start condition expected but it was not received." },
    { "[%s] D SETROUTE - DecTargetAddres - Error.",
      "[%s] D SETROUTE - DecTargetAddres - Error. Target address expected but received 0x7E.",
      "[%s] D SETROUTE - DecTargetAddres - Received FullByte." },
    { { I3cSDR::Data, &C::cTextFrame.at( C::Count ), I3cSDR::Parity },
      { I3cSDR::Address, &C::cTextFrame.at( C::DynamicAddress ), I3cSDR::Parity },
      { I3cSDR::Data, &C::cTextFrame.at( C::Id ), I3cSDR::Parity },
      { I3cSDR::Data, &C::cTextFrame.at( C::StartTransCount ), I3cSDR::Parity } },
    { { "[%s] D SETROUTE - Count - Error.", nullptr, "[%s] D SETROUTE - Count - Received FullByte." },
      { "[%s] D SETROUTE - DecDynamicAddress - Error.",
        "[%s] D SETROUTE - DecDynamicAddress - Error. Target address expected but received 0x7E.",
        "[%s] D SETROUTE - DecDynamicAddress - Received FullByte." },
      { "[%s] D SETROUTE - DecId - Error.", "[%s] D SETROUTE - DecId - Error. ID expected but received 0x7E.",
        "[%s] D SETROUTE - DecId - Received FullByte." },
      { "[%s] D SETROUTE - DecStartTransCount - Error.",
        "[%s] D SETROUTE - DecStartTransCount - Error. DecStartTransCount expected but received 0x7E.",
        "[%s] D SETROUTE - DecStartTransCount - Received FullByte." } },
};
}

void CCCD_SETROUTE::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                        I3cAnalyzerSettings::I3cVersion )
{
    // mCount is not passed here, so only Check can set it.
    CCCEntryLists::Initialize( cCommand, lowLevel, frame, mState, mCountCurrent );
}

S32 CCCD_SETROUTE::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event,
                               I3cAnalyzerResults* results, I3cAnalyzerSettings* settings )
{
    // All decoding happens in CCCEntryLists::Check; this class supplies only cCommand and its
    // three counters.
    return CCCEntryLists::Check( cCommand, mState, mCount, mCountCurrent, event, results, settings );
}
