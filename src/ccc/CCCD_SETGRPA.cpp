/*
 * Decodes a direct SETGRPA with the same DirectPerTarget scheme as SETDASA and SETNEWDA: a
 * constant description with per-target lines, a single field for the group address, and
 * CCCFamilies::CheckDirect doing the work with mState as the only state. Only the texts and
 * cTextFrame differ from those commands. InitializeAnalyzer must run before each command to put
 * mState back to Idle.
 */
#include "CCCD_SETGRPA.h"
#include "CCCFamilies.h"

const std::map<CCCD_SETGRPA::FrameType, I3C::TemplateList> CCCD_SETGRPA::cTextFrame{
    { GroupAddress, { "$addr", "[$addr]", "GRP ADR[$addr]", "7-bit Group Address:[$addr]" } },
};
S32 CCCD_SETGRPA::mState = CCCFamilies::DirectPerTarget::Idle;

namespace
{
// The group address is decoded as an address field with a parity bit, shown through the
// GroupAddress texts.
const CCCSteps::Field cData{ I3cSDR::Address, &CCCD_SETGRPA::cTextFrame.at( CCCD_SETGRPA::GroupAddress ),
                             I3cSDR::Parity };
const CCCFamilies::DirectPerTarget cCommand{
    "[%s] Resetting Direct SETGRPA state.",
    { "[%s] SETGRPA - Idle - Received START.",
      "[%s] SETGRPA - Idle - Start + I3C Broadcast Adrres -> Completed sequence.",
      "[%s] SETGRPA - Idle - Next event is a Full byte different to 0x7E.",
      "[%s] SETGRPA - Idle - Error. Start condition expected but it was not received." },
    { "[%s] SETGRPA - DecTargetAddres - Error.",
      "[%s] SETGRPA - DecTargetAddres - Error. Current target static address expected but received 0x7E.",
      "[%s] SETGRPA - DecTargetAddres - Received FullByte." },
    &cData,
    { "[%s] SETGRPA - DecGroupAddress - Error.",
      "[%s] SETGRPA - DecGroupAddress - Error. Group address expected but received 0x7E.",
      "[%s] SETGRPA - DecGroupAddress - Received FullByte." },
    true,
    { "[%s] SETGRPA - DecGroupAddress - Next event is a START condition.",
      "[%s] SETGRPA - DecGroupAddress - Next event is a STOP condition." },
    nullptr,
};
}

void CCCD_SETGRPA::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                       I3cAnalyzerSettings::I3cVersion )
{
    // The reset line is taken from cCommand so the log text is kept in one place.
    CCCFamilies::Initialize( lowLevel, frame, cCommand.resetLine );
    mState = CCCFamilies::DirectPerTarget::Idle;
}

S32 CCCD_SETGRPA::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                              I3cAnalyzerSettings* settings )
{
    // Every event, from the START to the last group address, goes through CheckDirect with this
    // command's lines.
    return CCCFamilies::CheckDirect( cCommand, mState, event, results, settings );
}
