/*
 * Declares a static-only decoder whose CheckEvent dispatches on mState to OnIdle, OnStart, the
 * address step and OnStatusByte. AcceptDefiningByte is the callback held in cDefiningByte: a known
 * defining byte sets mTotalStatusBytes from mStatusBytesMap, which tells OnStatusByte after how
 * many bytes to look ahead. mI3cVersion, stored by InitializeAnalyzer, goes with each defining
 * byte to CCCDirectReads::TakeDefiningByte.
 */
#pragma once
// Direct GETSTATUS: per target its address and its status bytes; from I3C 1.1 a defining byte
// picks the kind of status.
#include "../core/I3cAnalyzerSettings.h"
#include "../core/I3cDefinitions.h"
#include "../sdr/I3cSDRLowLevelStateMachine.h"
#include <map>

class I3cSDRFrame;
class I3cAnalyzerResults;
namespace CCCDirectReads
{
struct DefiningByte;
}

class CCCD_GETSTATUS
{
  public:
    enum DefiningByte : S32
    {
        TGTSTAT = 0,
        PRECR = 1
    };

    static void InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                    I3cAnalyzerSettings::I3cVersion version );
    static S32 CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                           I3cAnalyzerSettings* settings );

    static const std::map<U8, DefiningByte> mDefiningByteMap;
    // Both kinds expect 2 bytes, the same as the default, so a defining byte leaves the expected
    // count at 2.
    static const std::map<DefiningByte, U8> mStatusBytesMap;
    static const std::map<DefiningByte, I3C::TemplateList> mDefiningByteTextMap;
    // Filled by StatusRows( 8 ): keys 1 to 8, with key n labelled as status byte n - 1.
    static const std::map<U8, I3C::TemplateList> mStatusBytesTextMap;

  private:
    enum State : S32
    {
        Idle = 0,
        Start = 1,
        ReadAddress = 2,
        ReadStatusBytes = 3
    };
    typedef I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent Event;

    static const I3C::TemplateList* AcceptDefiningByte( U8 value );
    static const CCCDirectReads::DefiningByte cDefiningByte;
    static S32 OnIdle( const Event& event, I3cAnalyzerResults* results, I3cAnalyzerSettings* settings );
    static S32 OnStart( const Event& event, I3cAnalyzerResults* results, I3cAnalyzerSettings* settings );
    static S32 OnStatusByte( const Event& event, I3cAnalyzerResults* results );

    static S32 mState;
    static U8 mStatusBytesCounter;
    static U8 mTotalStatusBytes;
    static I3cAnalyzerSettings::I3cVersion mI3cVersion;
};
