#pragma once
// Broadcast RSTACT: the defining byte of the reset action every target is to take. From I3C 1.2
// on the target reset pattern must follow it.
#include "../core/I3cAnalyzerSettings.h"
#include "../core/I3cDefinitions.h"
#include "../sdr/I3cSDRLowLevelStateMachine.h"

class I3cSDRFrame;
class I3cAnalyzerResults;

class CCCB_RSTACT
{
  public:
    static void InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                    I3cAnalyzerSettings::I3cVersion version );
    static S32 CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                           I3cAnalyzerSettings* settings );

    static const I3C::TemplateList cTextFrame;

  private:
    static I3cAnalyzerSettings::I3cVersion mI3cVersion;
};
