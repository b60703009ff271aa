#pragma once
// Broadcast ENTDAA, the dynamic address assignment: per target a repeated START, the broadcast
// address with the read bit, the target's eight identity bytes without ninth bits (Provisioned
// ID, BCR, DCR) and the dynamic address the controller assigns. A broadcast address that no
// target takes ends the command.
#include "../core/I3cAnalyzerSettings.h"
#include "../core/I3cDefinitions.h"
#include "../sdr/I3cSDRLowLevelStateMachine.h"
#include <map>

class I3cSDRFrame;
class I3cAnalyzerResults;

class CCCB_ENTDAA
{
  public:
    // The fields of one target, numbered in the order they are sent.
    enum FrameType : S32
    {
        PID5 = 1,
        PID4 = 2,
        PID3 = 3,
        PID2 = 4,
        PID1 = 5,
        PID0 = 6,
        BCR = 7,
        DCR = 8,
        DynamicAddress = 9
    };

    static void InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                    I3cAnalyzerSettings::I3cVersion version );
    static S32 CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                           I3cAnalyzerSettings* settings );

    static const std::map<U8, FrameType> mFrameTypeMap;
    static const std::map<FrameType, I3C::TemplateList> cTextFrameType;

  private:
    enum State : S32
    {
        Idle = 0,
        FrameBegin = 1,
        ReadingId = 2,
        ExpectDynamicAddress = 3
    };
    typedef I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent Event;

    static S32 OnIdle( const Event& event, I3cAnalyzerResults* results, I3cAnalyzerSettings* settings );
    static S32 OnFrameBegin( const Event& event, I3cAnalyzerResults* results );
    static S32 OnIdByte( const Event& event, I3cAnalyzerResults* results );
    static S32 OnDynamicAddress( const Event& event, I3cAnalyzerResults* results );
    static const I3C::TemplateList* Templates( U8 fieldNumber );

    static S32 mState;
    static U8 mReadBytesCounter;
};
