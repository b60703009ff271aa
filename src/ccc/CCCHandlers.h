#pragma once
// Finds the decoder of a CCC code under the selected I3C version and drives it event by event.
#include "../core/I3cAnalyzerSettings.h"
#include "../sdr/I3cSDRLowLevelStateMachine.h"
#include <AnalyzerTypes.h>
#include <map>
#include <vector>

class I3cSDRFrame;
class I3cAnalyzerResults;

class I3cCCCHandler
{
  public:
    // What a CCC decoder's CheckEvent answers; any other value counts as MoreEvents.
    enum CheckResult : S32
    {
        Complete = 0,
        ProtocolError = 1,
        MoreEvents = 2
    };

    typedef void ( *InitializeFunction )( I3cSDRLowLevelStateMachine*, I3cSDRFrame*, I3cAnalyzerSettings::I3cVersion );
    typedef S32 ( *CheckEventFunction )( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent, I3cAnalyzerResults*,
                                         I3cAnalyzerSettings* );

    // The two entry points of one decoder class.
    struct HandlerPointers
    {
        InitializeFunction InitializeAnalyzer = nullptr;
        CheckEventFunction CheckEvent = nullptr;
    };

    typedef std::map<U8, HandlerPointers> HandlerMap;

    // Merges the handler tables of `version` into mCCCMap, oldest first; rows are added or
    // overwritten, never removed. A version outside 0..3 merges as 1.1.1.
    static void updateCCCHandlers( I3cAnalyzerSettings::I3cVersion version );
    static void insertOrUpdateMapItems( HandlerMap& destination, const HandlerMap& source );

    // Starts the decoder of `code`: false (and nothing changed) when the code has no decoder.
    bool setFunctions( U8 code, I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                       I3cAnalyzerSettings::I3cVersion version );
    // Hands one event to the decoder started last; its answer unchanged.
    S32 processEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                      I3cAnalyzerSettings* settings );

    static const HandlerMap mCCCMapV1_0;
    static const HandlerMap mCCCMapV1_1;
    static const std::map<I3cAnalyzerSettings::I3cVersion, std::vector<const HandlerMap*>> mVersionsHandlersMap;
    static HandlerMap mCCCMap;

  private:
    HandlerPointers mHandlers;
};
