/*
 * Decodes a direct SETDASA by filling in a DirectPerTarget description and leaving each event to
 * CCCFamilies::CheckDirect, with mState as the only state. Per target the description gives the
 * static address lines, cData for the new dynamic address, and the lines logged when a START or a
 * STOP follows the assigned address. InitializeAnalyzer resets the shared machinery with the
 * description's reset line and puts mState back to Idle.
 */
#include "CCCD_SETDASA.h"
#include "CCCFamilies.h"

const std::map<CCCD_SETDASA::FrameType, I3C::TemplateList> CCCD_SETDASA::cTextFrameType{
    { DynamicAddress, { "$addr", "[$addr]", "NEW DADR[$addr]", "New Dynamic Address:[$addr] + Parity $tbit" } },
};
S32 CCCD_SETDASA::mState = CCCFamilies::DirectPerTarget::Idle;

namespace
{
// The new dynamic address is decoded as an address field followed by a parity bit; at() throws
// std::out_of_range for a missing key, and cTextFrameType is built above this line, so the pointer
// refers to a live entry.
const CCCSteps::Field cData{ I3cSDR::Address, &CCCD_SETDASA::cTextFrameType.at( CCCD_SETDASA::DynamicAddress ),
                             I3cSDR::Parity };
const CCCFamilies::DirectPerTarget cCommand{
    "[%s] Resetting Direct SETDASA state.",
    { "[%s] SETDASA - Idle - Received START.",
      "[%s] SETDASA - Idle - Start + I3C Broadcast Adrres -> Completed sequence.",
      "[%s] SETDASA - Idle - Next event is a Full byte different to 0x7E.",
      "[%s] SETDASA - Idle - Error. Start condition expected but it was not received." },
    { "[%s] SETDASA - DecodingAddr - Error",
      "[%s] SETDASA - DecodingAddr - Error. Current target static address expected but received 0x7E.",
      "[%s] SETDASA - DecodingAddr - Received FullByte." },
    &cData,
    { "[%s] SETDASA - Assigning Address - Error.",
      "[%s] SETDASA - Assigning Address - Error. New target address expected but received 0x7E.",
      "[%s] SETDASA - AssigningAddress - Received FullByte." },
    true,
    { "[%s] SETDASA - AssigningAddress - Next event is a START condition.",
      "[%s] SETDASA - AssigningAddress - Next event is a STOP condition." },
    nullptr,
};
}

void CCCD_SETDASA::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                       I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, cCommand.resetLine );
    // Without this reset a command cut short would leave mState mid-sequence for the next SETDASA.
    mState = CCCFamilies::DirectPerTarget::Idle;
}

S32 CCCD_SETDASA::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                              I3cAnalyzerSettings* settings )
{
    return CCCFamilies::CheckDirect( cCommand, mState, event, results, settings );
}
