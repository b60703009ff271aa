#pragma once
// Direct GETMXDS: per target its address and its maximum data speeds (write, read and the
// optional read turnaround time); from I3C 1.1 a defining byte asks for other data instead.
#include "../core/I3cAnalyzerSettings.h"
#include "../core/I3cDefinitions.h"
#include "../sdr/I3cSDRLowLevelStateMachine.h"
#include <map>

class I3cSDRFrame;
class I3cAnalyzerResults;
namespace CCCDirectReads
{
struct DefinedRead;
}

class CCCD_GETMXDS
{
  public:
    enum DefiningByte : S32
    {
        WRRDTURN = 0,
        CRHDLY = 1
    };
    enum FrameType : S32
    {
        MaxWriteSpeed = 1,
        MaxReadSpeed = 2,
        TurnaroundLsb = 3,
        TurnaroundMb = 4,
        TurnaroundMsb = 5,
        WrrdturnData = 6, // any byte after WRRDTURN
        CrhdlyData = 7    // any byte after CRHDLY
    };

    static void InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                    I3cAnalyzerSettings::I3cVersion version );
    static S32 CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                           I3cAnalyzerSettings* settings );

    static const std::map<U8, DefiningByte> mDefiningByteMap;
    static const std::map<DefiningByte, I3C::TemplateList> mDefiningByteTextMap;
    static const std::map<FrameType, I3C::TemplateList> cTextFrameType;

  private:
    static const I3C::TemplateList* AcceptDefiningByte( U8 value );
    static const I3C::TemplateList* ReplyTemplates();

    static const CCCDirectReads::DefinedRead cCommand;

    static S32 mState;
    static U8 mCounter;
    static DefiningByte mDefiningByte;
    static bool mDefiningByteReceived;
    static I3cAnalyzerSettings::I3cVersion mI3cVersion;
};
