/*
 * Declares the static entry points and state for SETBUSCON. InitializeAnalyzer resets the step
 * position, and CheckEvent then decodes one event per call against the context and optional
 * templates.
 */
#pragma once
// Broadcast SETBUSCON: a context byte and, optionally, one more byte.
#include "../core/I3cAnalyzerSettings.h"
#include "../core/I3cDefinitions.h"
#include "../sdr/I3cSDRLowLevelStateMachine.h"
#include <map>

class I3cSDRFrame;
class I3cAnalyzerResults;

class CCCB_SETBUSCON
{
  public:
    // Keys of cTextFrame, selecting the template for the context byte and for the optional byte.
    enum FrameType : S32
    {
        Context = 0,
        Optional = 1
    };

    static void InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                    I3cAnalyzerSettings::I3cVersion version );
    static S32 CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                           I3cAnalyzerSettings* settings );

    static const std::map<FrameType, I3C::TemplateList> cTextFrame;

  private:
    // Step position between events; 0 is its starting value.
    static S32 mState;
};
