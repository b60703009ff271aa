#pragma once
// Direct RSTGRPA: target addresses, each after a repeated START (or the first straight after the
// code), until a STOP or the broadcast address. Keeps no state: each event decides alone.
#include "../core/I3cAnalyzerSettings.h"
#include "../sdr/I3cSDRLowLevelStateMachine.h"

class I3cSDRFrame;
class I3cAnalyzerResults;

class CCCD_RSTGRPA
{
  public:
    static void InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                    I3cAnalyzerSettings::I3cVersion version );
    static S32 CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                           I3cAnalyzerSettings* settings );
};
