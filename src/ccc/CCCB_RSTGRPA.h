/*
 * Declares the two static entry points for RSTGRPA. InitializeAnalyzer sets up the shared decoder
 * with the reset log line, and CheckEvent answers each low-level event with an I3cCCCHandler
 * result.
 */
#pragma once
// Broadcast RSTGRPA: no payload, every target leaves its groups.
#include "../core/I3cAnalyzerSettings.h"
#include "../core/I3cDefinitions.h"
#include "../sdr/I3cSDRLowLevelStateMachine.h"

class I3cSDRFrame;
class I3cAnalyzerResults;

class CCCB_RSTGRPA
{
  public:
    static void InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                    I3cAnalyzerSettings::I3cVersion version );
    static S32 CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                           I3cAnalyzerSettings* settings );
};
