/*
 * Describes direct GETXTIME as a constant table and lets CCCFieldSequences::CheckDirect walk it.
 * The table holds the reset line, the idle lines and the target address lines, then one step per
 * reply byte, each pairing its display field with its three log lines. The only state kept here is
 * mState, which CheckDirect advances; InitializeAnalyzer logs cCommand.resetLine and puts mState
 * back to Idle, ignoring the I3C version.
 */
#include "CCCD_GETXTIME.h"
#include "CCCFieldSequences.h"

// Must stay above cCommand: static objects in one file initialize in order of definition, so the
// at() calls in cCommand need this map already filled. SupportedModes and StateByte show their
// bits through $bits, while the other two show the value.
const std::map<CCCD_GETXTIME::FrameType, I3C::TemplateList> CCCD_GETXTIME::cTextFrame{
    { SupportedModes, { "$val", "[$val]", "SMB BIT:$bits", "Supported Modes Bits:$bits" } },
    { StateByte, { "$val", "[$val]", "S-BYT[$val]", "State Byte Bits:$bits" } },
    { Frequency, { "$val", "[$val]", "F-BYT[$val]", "Frequency Byte:[$val]" } },
    { Inaccuracy, { "$val", "[$val]", "I-BYT[$val]", "Inaccuracy Byte:[$val]" } },
};
// Uses the state numbering of CCCFieldSequences::DirectSequence, since CheckDirect reads and
// writes it.
S32 CCCD_GETXTIME::mState = CCCFieldSequences::DirectSequence::Idle;

namespace
{
// Exactly four reply bytes per target, whatever their T-bits say.
const CCCFieldSequences::DirectSequence cCommand{
    "[%s] D GETXTIME - Resetting Direct GETXTIME state.",
    { "[%s] D GETXTIME - Idle - Received START.",
      "[%s] D GETXTIME - Idle - Start + I3C Broadcast Address -> Completed sequence.",
      "[%s] D GETXTIME - Idle - Next event is a Full byte different to 0x7E.",
      "[%s] D GETXTIME - Idle - Error. Start condition expected but it was not received." },
    { "[%s] D GETXTIME - DecTargetAddres - Error.",
      "[%s] D GETXTIME - DecTargetAddres - Error. Current target static address expected but received 0x7E.",
      "[%s] D GETXTIME - DecTargetAddres - Received FullByte." },
    { { { I3cSDR::Data, &CCCD_GETXTIME::cTextFrame.at( CCCD_GETXTIME::SupportedModes ), I3cSDR::EndOfData },
        { "[%s] D GETXTIME - DecSupportedModesByte - Error.",
          "[%s] D GETXTIME - DecSupportedModesByte - Error. Supported modes byte expected but received 0x7E.",
          "[%s] D GETXTIME - DecSupportedModesByte - Received FullByte." },
        true },
      { { I3cSDR::Data, &CCCD_GETXTIME::cTextFrame.at( CCCD_GETXTIME::StateByte ), I3cSDR::EndOfData },
        { "[%s] D GETXTIME - DecStateBytee - Error.",
          "[%s] D GETXTIME - DecStateByte - Error. State byte expected but received 0x7E.",
          "[%s] D GETXTIME - DecStateByte - Received FullByte." },
        true },
      { { I3cSDR::Data, &CCCD_GETXTIME::cTextFrame.at( CCCD_GETXTIME::Frequency ), I3cSDR::EndOfData },
        { "[%s] D GETXTIME - DecFrequencyByte - Error.",
          "[%s] D GETXTIME - DecFrequencyByte - Error. Frequency byte expected but received 0x7E.",
          "[%s] D GETXTIME - DecFrequencyByte - Received FullByte." },
        true },
      { { I3cSDR::Data, &CCCD_GETXTIME::cTextFrame.at( CCCD_GETXTIME::Inaccuracy ), I3cSDR::EndOfData },
        { "[%s] D GETXTIME - DecInaccuracyByte - Error.",
          "[%s] D GETXTIME - DecInaccuracyByte - Error. Inaccuracy byte expected but received 0x7E.",
          "[%s] D GETXTIME - DecInaccuracyByte - Received FullByte." },
        true } },
    nullptr,
    { "[%s] D GETXTIME - DecInaccuracyByte - Next event is a START condition.",
      "[%s] D GETXTIME - DecInaccuracyByte - Next event is a STOP condition." },
    nullptr,
    false,
    {},
};
}

void CCCD_GETXTIME::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                        I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, cCommand.resetLine );
    mState = CCCFieldSequences::DirectSequence::Idle;
}

S32 CCCD_GETXTIME::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event,
                               I3cAnalyzerResults* results, I3cAnalyzerSettings* settings )
{
    // Every event goes to CheckDirect together with cCommand and mState; this file adds no
    // branching of its own.
    return CCCFieldSequences::CheckDirect( cCommand, mState, event, results, settings );
}
