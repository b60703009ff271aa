/*
 * Decodes the payload of broadcast ENEC, one events byte shown through cTextFrame. Each event goes
 * to the shared broadcast-byte handler, which InitializeAnalyzer first sets up with this command's
 * reset log line.
 */
#include "CCCB_ENEC.h"
#include "CCCFamilies.h"

// Four text forms of the byte, from the bare value up to a sentence with its bits and parity.
const I3C::TemplateList CCCB_ENEC::cTextFrame{ "$val", "[$val]", "ENBC EVT:$bits",
                                               "Enable Target Events Byte:$bits + Parity $tbit" };

namespace
{
// Every byte is the events byte, 0xFC and 0xFD included.
const CCCFamilies::BroadcastByte cCommand{
    "[%s] ENEC - Resetting Broadcast ENEC state",
    { I3cSDR::Data, &CCCB_ENEC::cTextFrame, I3cSDR::Parity },
    { nullptr, nullptr, "[%s] B ENEC - Reading Enable/Disable Target Events Byte." },
    false,
};
}

void CCCB_ENEC::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                    I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, cCommand.resetLine );
}

S32 CCCB_ENEC::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                           I3cAnalyzerSettings* )
{
    return CCCFamilies::CheckBroadcastByte( cCommand, event, results );
}
