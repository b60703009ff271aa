/*
 * Decodes broadcast SETMWL as two fixed steps, the max write length MSB and then LSB, with no
 * optional step after them. Each event goes with the static position mState to CheckBroadcast.
 * InitializeAnalyzer resets that position to 0 before a command.
 */
#include "CCCB_SETMWL.h"
#include "CCCFieldSequences.h"

// Text forms for the two length bytes; the longest also names the parity bit.
const std::map<CCCB_SETMWL::FrameType, I3C::TemplateList> CCCB_SETMWL::cTextFrameType{
    { Msb, { "$val", "[$val]", "MWL MSB[$val]", "Set Max Write Length MSB:[$val] + Parity $tbit" } },
    { Lsb, { "$val", "[$val]", "MWL LSB[$val]", "Set Max Write Length LSB:[$val] + Parity $tbit" } },
};
// Static, so it keeps the step position between events; 0 is its starting value.
S32 CCCB_SETMWL::mState = 0;

namespace
{
// The LSB ends the command: whatever follows is the SDR machine's.
const CCCFieldSequences::BroadcastSequence cCommand{
    "[%s] B SETMWL - Resetting Broadcast SETMWL state.",
    { { { I3cSDR::Data, &CCCB_SETMWL::cTextFrameType.at( CCCB_SETMWL::Msb ), I3cSDR::Parity },
        { "[%s] B SETMWL - DecMsb - Error", "[%s] B SETMWL - DecMsb - Error. MSB expected but received 0x7E.",
          "[%s] B SETMWL - DecMsb - Received FullByte." },
        true },
      { { I3cSDR::Data, &CCCB_SETMWL::cTextFrameType.at( CCCB_SETMWL::Lsb ), I3cSDR::Parity },
        { "[%s] B SETMWL - DecLsb - Error", "[%s] B SETMWL - DecLsb - Error. LSB expected but received 0x7E.",
          "[%s] B SETMWL - DecLsb - Received FullByte" },
        true } },
    nullptr,
    I3cCCCHandler::ProtocolError,
    nullptr,
    nullptr,
};
}

void CCCB_SETMWL::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                      I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, cCommand.resetLine );
    mState = 0;
}

S32 CCCB_SETMWL::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                             I3cAnalyzerSettings* )
{
    return CCCFieldSequences::CheckBroadcast( cCommand, mState, event, results );
}
