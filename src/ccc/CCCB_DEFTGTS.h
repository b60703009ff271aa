#pragma once
// Broadcast DEFTGTS: the active controller tells every target who is on the bus: a count, its
// own description, then one description per target (dynamic address, DCR, BCR and a static
// address byte: 0x7E shifted left in the controller's, the target's static address shifted
// left or 0x00 in a target's).
#include "../core/I3cAnalyzerSettings.h"
#include "../core/I3cDefinitions.h"
#include "../sdr/I3cSDRLowLevelStateMachine.h"
#include <map>

class I3cSDRFrame;
class I3cAnalyzerResults;

class CCCB_DEFTGTS
{
  public:
    enum FrameType : S32
    {
        Count = 0,
        ControllerDynamicAddress = 1,
        ControllerDcr = 2,
        ControllerBcr = 3,
        ControllerStaticAddress = 4,
        TargetDynamicAddress = 5,
        TargetDcr = 6,
        TargetBcr = 7,
        TargetStaticAddress = 8
    };
    enum Packet : S32
    {
        Header = 0,
        ActiveControllerDescription = 1,
        TargetsDescription = 2
    };
    // The fields of one description, in the order sent.
    enum State : S32
    {
        DecDynAddress = 0,
        DecDCR = 1,
        DecBCR = 2,
        DecStatAddress = 3
    };

    static void InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                    I3cAnalyzerSettings::I3cVersion version );
    static S32 CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                           I3cAnalyzerSettings* settings );

    static const std::map<FrameType, I3C::TemplateList> cTextFrame;

  private:
    static S32 OnDescriptionField( const I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent& event,
                                   I3cAnalyzerResults* results );

    static S32 mPacket;
    static S32 mState;
    static U8 mCount;
    static U8 mCountCurrent;
};
