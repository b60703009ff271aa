/*
 * Declares the GETACCCR decoder as a class of statics only. The public InitializeAnalyzer and
 * CheckEvent drive it, and each private handler carries out one state, all sharing mState.
 */
#pragma once
// Direct GETACCCR: the controller hands over the controller role; the addressed target returns
// its dynamic address with parity, and that ends the command.
#include "../core/I3cAnalyzerSettings.h"
#include "../core/I3cDefinitions.h"
#include "../sdr/I3cSDRLowLevelStateMachine.h"
#include <map>

class I3cSDRFrame;
class I3cAnalyzerResults;

class CCCD_GETACCCR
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

    // Display texts for the returned dynamic address; the longest also shows parity and the ninth
    // bit.
    static const std::map<FrameType, I3C::TemplateList> cTextFrame;

  private:
    // These values are given explicitly because mState stores them as a plain S32, and CheckEvent
    // refuses any other value.
    enum State : S32
    {
        Idle = 0,
        DecTargetAddressSent = 1,
        DecTargetAddressReceived = 2
    };
    static S32 OnTargetAddress( const I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent& event,
                                I3cAnalyzerResults* results );
    static S32 OnReturnedAddress( const I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent& event,
                                  I3cAnalyzerResults* results );

    // Set by InitializeAnalyzer, the idle step and the two handlers.
    static S32 mState;
};
