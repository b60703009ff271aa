/*
 * Decodes a direct ENEC command by handing each event, this file's DirectPerTarget table and
 * mState to the shared per-target direct decoder. The table supplies the log lines for each stage
 * and one data field per target: its events byte followed by parity, shown through cTextFrameType.
 * InitializeAnalyzer clears the decoder and sets mState to Idle, and must come before a command's
 * events.
 */
#include "CCCD_ENEC.h"
#include "CCCFamilies.h"

const std::map<CCCD_ENEC::FrameType, I3C::TemplateList> CCCD_ENEC::cTextFrameType{
    { EventsByte, { "$val", "[$val]", "EN TGT EVT:$bits", "Enable Target Events Bits:$bits + Parity $tbit" } },
};
S32 CCCD_ENEC::mState = CCCFamilies::DirectPerTarget::Idle;

namespace
{
// The only field after each target address is a data byte closed by a parity bit.
const CCCSteps::Field cData{ I3cSDR::Data, &CCCD_ENEC::cTextFrameType.at( CCCD_ENEC::EventsByte ),
                             I3cSDR::Parity };
const CCCFamilies::DirectPerTarget cCommand{
    "[%s] D ENEC - Resetting Direct ENEC state.",
    { "[%s] D ENEC - Idle - Received START.",
      "[%s] D ENEC - Idle - Start + I3C Broadcast Address -> Completed sequence.",
      "[%s] D ENEC - Idle - Next event is a Full byte different to 0x7E.",
      "[%s] D ENEC - Idle - Error. Start condition expected but it was not received." },
    { "[%s] D ENEC - DecodingAddr - Error.",
      "[%s] D ENEC - DecodingAddr - Error. Current target address expected but received 0x7E.",
      "[%s] D ENEC - DecodingAddr - Received FullByte." },
    &cData,
    { "[%s] D ENEC - DecodingByte - Error.",
      "[%s] D ENEC - DecodingByte - Error. Target events byte expected but received 0x7E.",
      "[%s] D ENEC - DecodingByte - Received FullByte." },
    true,
    { "[%s] D ENEC - DecodingByte - Next event is a START condition.",
      "[%s] D ENEC - DecodingByte - Next event is a STOP condition." },
    nullptr,
};
}

void CCCD_ENEC::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                    I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, cCommand.resetLine );
    mState = CCCFamilies::DirectPerTarget::Idle;
}

S32 CCCD_ENEC::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                           I3cAnalyzerSettings* settings )
{
    // mState is the only per-command state. It is handed to CheckDirect on every call and is not
    // changed here otherwise.
    return CCCFamilies::CheckDirect( cCommand, mState, event, results, settings );
}
