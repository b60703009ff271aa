#pragma once
// Direct GETXTIME: per target its address and the four bytes it returns: supported modes,
// state, frequency and inaccuracy.
#include "../core/I3cAnalyzerSettings.h"
#include "../core/I3cDefinitions.h"
#include "../sdr/I3cSDRLowLevelStateMachine.h"
#include <map>

class I3cSDRFrame;
class I3cAnalyzerResults;

class CCCD_GETXTIME
{
  public:
    enum FrameType : S32
    {
        SupportedModes = 0,
        StateByte = 1,
        Frequency = 2,
        Inaccuracy = 3
    };

    static void InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                    I3cAnalyzerSettings::I3cVersion version );
    static S32 CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                           I3cAnalyzerSettings* settings );

    static const std::map<FrameType, I3C::TemplateList> cTextFrame;

  private:
    static S32 mState;
};
