/*
 * Decodes broadcast ENTTM, a single test-mode byte, through the shared broadcast-byte handler.
 * Unlike the DISEC and ENEC events byte, this field carries error log lines and passes true.
 */
#include "CCCB_ENTTM.h"
#include "CCCFamilies.h"

// Four text forms of the test-mode byte, from the bare value to a labelled sentence.
const I3C::TemplateList CCCB_ENTTM::cTextFrame{ "$val", "[$val]", "TEST MODE[$val]", "Test Mode:[$val]" };

namespace
{
// 0xFC and 0xFD are taken for a new broadcast header, not for the test mode.
const CCCFamilies::BroadcastByte cCommand{
    "[%s] B ENTTM - Resetting Broadcast ENTTM state",
    { I3cSDR::Data, &CCCB_ENTTM::cTextFrame, I3cSDR::Parity },
    { "[%s] B ENTTM - DecTestModeByte - Error.",
      "[%s] B ENTTM - DecTestModeByte - Error. Test mode byte expected but received 0x7E.",
      "[%s] B ENTTM - DecTestModeByte - Received FullByte" },
    true,
};
}

void CCCB_ENTTM::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                     I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, cCommand.resetLine );
}

S32 CCCB_ENTTM::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                            I3cAnalyzerSettings* )
{
    return CCCFamilies::CheckBroadcastByte( cCommand, event, results );
}
