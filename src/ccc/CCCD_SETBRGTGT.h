#pragma once
// Direct SETBRGTGT: a bridging target learns the targets behind it, a count and per target its
// dynamic address and the two bytes of its ID.
#include "../core/I3cAnalyzerSettings.h"
#include "../core/I3cDefinitions.h"
#include "../sdr/I3cSDRLowLevelStateMachine.h"
#include <map>

class I3cSDRFrame;
class I3cAnalyzerResults;

class CCCD_SETBRGTGT
{
  public:
    enum FrameType : S32
    {
        Count = 0,
        DynamicAddress = 1,
        IdMsb = 2,
        IdLsb = 3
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
