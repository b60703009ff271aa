#pragma once
// Direct GETMRL: per target its address and what it returns: the maximum read length (MSB,
// LSB) and optionally the maximum IBI payload size.
#include "../core/I3cAnalyzerSettings.h"
#include "../core/I3cDefinitions.h"
#include "../sdr/I3cSDRLowLevelStateMachine.h"
#include <map>

class I3cSDRFrame;
class I3cAnalyzerResults;

class CCCD_GETMRL
{
  public:
    enum FrameType : S32
    {
        Msb = 0,
        Lsb = 1,
        IbiPayloadSize = 2
    };

    static void InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                    I3cAnalyzerSettings::I3cVersion version );
    static S32 CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                           I3cAnalyzerSettings* settings );

    static const std::map<FrameType, I3C::TemplateList> cTextFrameType;

  private:
    static S32 mState;
};
