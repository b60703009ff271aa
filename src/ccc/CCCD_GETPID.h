/*
 * Declares a decoder made only of static members: InitializeAnalyzer resets it, then CheckEvent
 * takes one low-level event per call, so its progress lives in mState and mPidBytesCounter between
 * calls.
 */
#pragma once
// Direct GETPID: per target its address and the six bytes of its Provisioned ID, most
// significant first.
#include "../core/I3cAnalyzerSettings.h"
#include "../core/I3cDefinitions.h"
#include "../sdr/I3cSDRLowLevelStateMachine.h"
#include <map>

class I3cSDRFrame;
class I3cAnalyzerResults;

class CCCD_GETPID
{
  public:
    // Values start at 1 because they equal the byte counter once the first reply byte has been
    // counted.
    enum FrameType : S32
    {
        PID5 = 1,
        PID4 = 2,
        PID3 = 3,
        PID2 = 4,
        PID1 = 5,
        PID0 = 6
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
        DecodingAddr = 1,
        DecodingPidData = 2
    };
    static S32 OnPidByte( const I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent& event,
                          I3cAnalyzerResults* results );

    static S32 mState;
    static U8 mPidBytesCounter;
};
