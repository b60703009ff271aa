/*
 * Declares the direct DISEC decoder as a class of statics only. InitializeAnalyzer resets it,
 * CheckEvent takes one low-level event per call, and cTextFrameType holds the events byte texts.
 */
#pragma once
// Direct DISEC: per target its address and one byte of events to disable.
#include "../core/I3cAnalyzerSettings.h"
#include "../core/I3cDefinitions.h"
#include "../sdr/I3cSDRLowLevelStateMachine.h"
#include <map>

class I3cSDRFrame;
class I3cAnalyzerResults;

class CCCD_DISEC
{
  public:
    enum FrameType : S32
    {
        EventsByte = 0
    };

    static void InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                    I3cAnalyzerSettings::I3cVersion version );
    static S32 CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                           I3cAnalyzerSettings* settings );

    static const std::map<FrameType, I3C::TemplateList> cTextFrameType;

  private:
    // This one state is shared by every call, so only one DISEC decode can be in progress at a
    // time.
    static S32 mState;
};
