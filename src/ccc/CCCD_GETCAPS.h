#pragma once
// Direct GETCAPS (from I3C 1.1): an optional defining byte picks the capability format; per
// target its address and the capability bytes it returns, as many as the bus carries.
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

class CCCD_GETCAPS
{
  public:
    enum DefiningByte : S32
    {
        TGTCAPS = 0,
        TESTPAT = 1,
        CRCAPS = 2,
        VTCAPS = 3,
        DBGCAPS = 4
    };
    // Row 0 of a defining byte's format is the defining byte itself; rows 1 and up its replies.
    typedef std::map<U8, I3C::TemplateList> Format;

    static void InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                    I3cAnalyzerSettings::I3cVersion version );
    static S32 CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                           I3cAnalyzerSettings* settings );

    static const std::map<U8, DefiningByte> mDefiningByteMap;
    static const Format cTextFrameFormat1; // no defining byte
    static const Format cTextTgtcapsFormat;
    static const Format cTextTestpatFormat;
    static const Format cTextCrcapsFormat;
    static const Format cTextVtcapsFormat;
    static const Format cTextDbgcapsFormat;

  private:
    static const I3C::TemplateList* AcceptDefiningByte( U8 value );
    static const I3C::TemplateList* ReplyTemplates();

    static const std::map<DefiningByte, const Format*> cFormats;
    static const CCCDirectReads::DefinedRead cCommand;

    static S32 mState;
    static U8 mCounter;
    static DefiningByte mDefiningByte;
    static bool mDefiningByteReceived;
    static I3cAnalyzerSettings::I3cVersion mI3cVersion;
};
