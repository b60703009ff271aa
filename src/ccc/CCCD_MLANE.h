#pragma once
// Direct MLANE: a defining byte, then per target its address and the multi-lane coding it
// uses for HDR-BT from then on.
#include "../core/I3cAnalyzerSettings.h"
#include "../core/I3cDefinitions.h"
#include "../sdr/I3cSDRLowLevelStateMachine.h"
#include <map>

class I3cSDRFrame;
class I3cAnalyzerResults;

class CCCD_MLANE
{
  public:
    enum FrameType : S32
    {
        DefiningByte = 0,
        DataByte = 1
    };
    enum State : S32
    {
        DecDefiningByte = 0,
        Start = 1,
        DecTargetAddress = 2,
        DecData = 3
    };

    static void InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                    I3cAnalyzerSettings::I3cVersion version );
    static S32 CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                           I3cAnalyzerSettings* settings );

    static const std::map<FrameType, I3C::TemplateList> cTextFrame;

  private:
    static S32 mState;
    static U8 mDefiningByte;
    static U8 mTargetAddress;
};
