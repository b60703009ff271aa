#pragma once
// Direct RSTACT: a defining byte, then per target its address; a read address is followed by
// the byte the target returns. From I3C 1.2 on a write to the last target must be followed by
// the target reset pattern.
#include "../core/I3cAnalyzerSettings.h"
#include "../core/I3cDefinitions.h"
#include "../sdr/I3cSDRLowLevelStateMachine.h"
#include <map>

class I3cSDRFrame;
class I3cAnalyzerResults;

class CCCD_RSTACT
{
  public:
    enum FrameType : S32
    {
        DefiningByte = 0,
        ReturnedData = 1
    };

    static void InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                    I3cAnalyzerSettings::I3cVersion version );
    static S32 CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                           I3cAnalyzerSettings* settings );

    static const std::map<FrameType, I3C::TemplateList> cTextFrameType;

  private:
    enum State : S32
    {
        DecDefiningByte = 0,
        Start = 1,
        DecTargetAddr = 2,
        DecRetData = 3
    };
    static S32 OnTargetAddress( const I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent& event,
                                I3cAnalyzerResults* results );

    static S32 mState;
    static I3cAnalyzerSettings::I3cVersion mI3cVersion;
};
