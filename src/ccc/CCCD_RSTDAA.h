#pragma once
// Direct RSTDAA: a repeated START and a target address; the next repeated START ends the command,
// so further targets are decoded as ordinary address headers.
#include "../core/I3cAnalyzerSettings.h"
#include "../sdr/I3cSDRLowLevelStateMachine.h"

class I3cSDRFrame;
class I3cAnalyzerResults;

class CCCD_RSTDAA
{
  public:
    static void InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                    I3cAnalyzerSettings::I3cVersion version );
    static S32 CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                           I3cAnalyzerSettings* settings );

  private:
    enum State : S32
    {
        ExpectStart = 0,
        ExpectAddress = 1,
        AddressSeen = 2
    };
    static S32 mState;
};
