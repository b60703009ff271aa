/*
 * Declares the two static entry points for RSTDAA. InitializeAnalyzer prepares the shared decoder
 * with the command's reset log line, and CheckEvent returns an I3cCCCHandler result for each
 * event.
 */
#pragma once
// Broadcast RSTDAA: no payload, every target forgets its dynamic address.
#include "../core/I3cAnalyzerSettings.h"
#include "../core/I3cDefinitions.h"
#include "../sdr/I3cSDRLowLevelStateMachine.h"

class I3cSDRFrame;
class I3cAnalyzerResults;

class CCCB_RSTDAA
{
  public:
    static void InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                    I3cAnalyzerSettings::I3cVersion version );
    static S32 CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                           I3cAnalyzerSettings* settings );
};
