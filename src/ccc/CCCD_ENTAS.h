#pragma once
// Direct ENTAS0 to ENTAS3: per target a repeated START and its address, nothing else.
#include "../core/I3cAnalyzerSettings.h"
#include "../core/I3cDefinitions.h"
#include "../sdr/I3cSDRLowLevelStateMachine.h"

class I3cSDRFrame;
class I3cAnalyzerResults;

class CCCD_ENTAS
{
  public:
    static void InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                    I3cAnalyzerSettings::I3cVersion version );
    static S32 CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                           I3cAnalyzerSettings* settings );

  private:
    static S32 mState;
};
