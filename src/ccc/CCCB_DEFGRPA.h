#pragma once
// Broadcast DEFGRPA: a group address, its descriptor, a count of targets and the dynamic
// address of each of them.
#include "../core/I3cAnalyzerSettings.h"
#include "../core/I3cDefinitions.h"
#include "../sdr/I3cSDRLowLevelStateMachine.h"
#include <map>

class I3cSDRFrame;
class I3cAnalyzerResults;

class CCCB_DEFGRPA
{
  public:
    // The fields in the order they are sent; also the decoder's states (the field expected next).
    enum FrameType : S32
    {
        GroupAddress = 0,
        GroupDescriptor = 1,
        Count = 2,
        DynamicAddress = 3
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
