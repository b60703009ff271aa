/*
 * Declares the direct SETDASA decoder as static members only: InitializeAnalyzer resets it,
 * CheckEvent takes one low-level event per call, and cTextFrameType holds the texts for the new
 * dynamic address.
 */
#pragma once
// Direct SETDASA: per target its static address and the dynamic address it is given.
#include "../core/I3cAnalyzerSettings.h"
#include "../core/I3cDefinitions.h"
#include "../sdr/I3cSDRLowLevelStateMachine.h"
#include <map>

class I3cSDRFrame;
class I3cAnalyzerResults;

class CCCD_SETDASA
{
  public:
    enum FrameType : S32
    {
        DynamicAddress = 0
    };

    static void InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                    I3cAnalyzerSettings::I3cVersion version );
    static S32 CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                           I3cAnalyzerSettings* settings );

    static const std::map<FrameType, I3C::TemplateList> cTextFrameType;

  private:
    // Static, so every caller shares one decoding position.
    static S32 mState;
};
