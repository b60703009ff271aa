/*
 * Decodes the payload of broadcast DISEC, which is a single events byte shown through cTextFrame.
 * Each event goes to the shared broadcast-byte handler, which InitializeAnalyzer first prepares
 * with this command's reset log line.
 */
#include "CCCB_DISEC.h"
#include "CCCFamilies.h"

// Four text forms of the byte, from the bare value up to a sentence with its bits and the parity
// bit.
const I3C::TemplateList CCCB_DISEC::cTextFrame{ "$val", "[$val]", "DIS BCEVT:$bits",
                                                "Disable Target Event Bits:$bits + Parity $tbit" };

namespace
{
// Every byte is the events byte, 0xFC and 0xFD included.
const CCCFamilies::BroadcastByte cCommand{
    "[%s] B DISEC - Resetting Broadcast DISEC state",
    { I3cSDR::Data, &CCCB_DISEC::cTextFrame, I3cSDR::Parity },
    { nullptr, nullptr, "[%s] B DISEC - Reading Enable/Disable Target Events Byte." },
    false,
};
}

void CCCB_DISEC::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                     I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, cCommand.resetLine );
}

S32 CCCB_DISEC::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                            I3cAnalyzerSettings* )
{
    return CCCFamilies::CheckBroadcastByte( cCommand, event, results );
}
