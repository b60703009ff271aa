/*
 * Decodes a direct SETNEWDA with the DirectPerTarget scheme also used by SETDASA and SETGRPA: a
 * constant description and CCCFamilies::CheckDirect doing the work, with mState as the only state.
 * Per target it takes the current address, then cData for the new address, and logs whether a
 * START or a STOP follows. InitializeAnalyzer resets the shared machinery with the description's
 * reset line and must run before each command.
 */
#include "CCCD_SETNEWDA.h"
#include "CCCFamilies.h"

const std::map<CCCD_SETNEWDA::FrameType, I3C::TemplateList> CCCD_SETNEWDA::cTextFrameType{
    { NewAddress, { "$addr", "[$addr]", "NEW ADR[$addr]", "New Address: [$addr] + Parity $tbit" } },
};
S32 CCCD_SETNEWDA::mState = CCCFamilies::DirectPerTarget::Idle;

namespace
{
// The new address is decoded as an address field with a parity bit; cTextFrameType is defined
// above, so the entry exists when this pointer is taken.
const CCCSteps::Field cData{ I3cSDR::Address, &CCCD_SETNEWDA::cTextFrameType.at( CCCD_SETNEWDA::NewAddress ),
                             I3cSDR::Parity };
const CCCFamilies::DirectPerTarget cCommand{
    "[%s] Resetting Direct SETNEWDA state.",
    { "[%s] SETNEWDA - Idle - Received START.",
      "[%s] SETNEWDA - Idle - Start + I3C Broadcast Adrres -> Completed sequence.",
      "[%s] SETNEWDA - Idle - Next event is a Full byte different to 0x7E.",
      "[%s] SETNEWDA - Idle - Error. Start condition expected but it was not received." },
    { "[%s] SETNEWDA - DecodingAddr - Error.",
      "[%s] SETNEWDA - DecodingAddr - Error. Current target address expected but received 0x7E.",
      "[%s] SETNEWDA - DecodingAddr - Received FullByte." },
    &cData,
    { "[%s] SETNEWDA - Assigning Address - Error.",
      "[%s] SETNEWDA - Assigning Address - Error. New target address expected but received 0x7E.",
      "[%s] SETNEWDA - AssigningAddress - Received FullByte." },
    true,
    { "[%s] SETNEWDA - AssigningAddress - Next event is a START condition.",
      "[%s] SETNEWDA - AssigningAddress - Next event is a STOP condition." },
    nullptr,
};
}

void CCCD_SETNEWDA::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                        I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, cCommand.resetLine );
    // Without this reset a command cut short would leave mState mid-sequence for the next
    // SETNEWDA.
    mState = CCCFamilies::DirectPerTarget::Idle;
}

S32 CCCD_SETNEWDA::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event,
                               I3cAnalyzerResults* results, I3cAnalyzerSettings* settings )
{
    // This class adds no checks of its own; every rule comes from cCommand.
    return CCCFamilies::CheckDirect( cCommand, mState, event, results, settings );
}
