#pragma once
// Direct SETROUTE (from I3C 1.1): one target learns a route, a count and per entry a dynamic
// address, an ID byte and a start-transaction count.
#include "../core/I3cAnalyzerSettings.h"
#include "../core/I3cDefinitions.h"
#include "../sdr/I3cSDRLowLevelStateMachine.h"
#include <map>

class I3cSDRFrame;
class I3cAnalyzerResults;

class CCCD_SETROUTE
{
  public:
    enum FrameType : S32
    {
        Count = 0,
        DynamicAddress = 1,
        Id = 2,
        StartTransCount = 3
    };

    static void InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                    I3cAnalyzerSettings::I3cVersion version );
    static S32 CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                           I3cAnalyzerSettings* settings );

    static const std::map<FrameType, I3C::TemplateList> cTextFrame;

  private:
    static S32 mState;
    static U8 mCount;
    static U8 mCountCurrent;
};
