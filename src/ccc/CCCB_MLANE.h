#pragma once
// Broadcast MLANE: a defining byte and, optionally, the multi-lane coding every target uses
// for HDR-BT from then on.
#include "../core/I3cAnalyzerSettings.h"
#include "../core/I3cDefinitions.h"
#include "../sdr/I3cSDRLowLevelStateMachine.h"
#include <map>

class I3cSDRFrame;
class I3cAnalyzerResults;

class CCCB_MLANE
{
  public:
    enum FrameType : S32
    {
        DefiningByte = 0,
        DataByte = 1
    };
    enum State : S32
    {
        DecDefiningByte = 0,
        DecOptionalData = 1
    };

    static void InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                    I3cAnalyzerSettings::I3cVersion version );
    static S32 CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                           I3cAnalyzerSettings* settings );

    // The configuration a data byte is to be written into: only for the HDR-BT defining byte
    // 0x23 and a coding the HDR-BT decoder knows, and never while no dispatcher owns one.
    // Null when nothing is to be written.
    static I3C::MultiLaneConfig* CodingTarget( U8 definingByte, U8 coding );

    static const std::map<FrameType, I3C::TemplateList> cTextFrameType;

  private:
    static S32 mState;
    static U8 mDefiningByte;
};
