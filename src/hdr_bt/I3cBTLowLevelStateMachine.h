#pragma once
// HDR-BT line decoder: turns the edges of SCL, SDA and up to three extra SDA lanes into
// bytes (bits on both SCL edges, over one, two or four lanes), the HDR restart and exit
// patterns and the STOP after the exit. It moves the shared channel cursors only through its
// edge search, and it is the only decoder that moves the extra lanes.
#include <AnalyzerChannelData.h>
#include <AnalyzerResults.h>
#include <AnalyzerTypes.h>
#include <array>
#include <deque>

class I3cAnalyzerSettings;
class I3cAnalyzerResults;

class I3cBTLowLevelStateMachine
{
  public:
    enum BTEventType : U32
    {
        BtByte = 0,
        BtHdrExit = 1,
        BtHdrRestart = 2,
        BtStop = 4
    };

    struct BTLowLevelCommunicationEvent
    {
        U64 mValue = 0;
        U64 mStartSample = 0;
        U64 mEndSample = 0;
        BTEventType mType = BtByte;
    };

    enum BTLanePhase : U32
    {
        SinglePhase = 0,
        MultiPhase = 1
    };

    enum BTState : U32
    {
        BtByteStart = 0,
        BtSclLow = 1,
        BtSclHigh = 2,
        BtWaitStop = 3,
        BtWaitSclLowAfterRestart = 4
    };

    static constexpr int cLaneCount = 4;
    typedef std::array<AnalyzerChannelData*, cLaneCount> Lanes;

    I3cBTLowLevelStateMachine( I3cAnalyzerSettings* settings, AnalyzerChannelData* sda, AnalyzerChannelData* scl,
                               const Lanes& lanes, I3cAnalyzerResults* results );

    // Only 1, 2 and 4 lanes exist; any other count reads as one lane, so a byte never takes
    // bits from beyond the four lanes.
    void SetLaneCount( U8 count );
    void SetLanePhase( BTLanePhase phase ) { mLanePhase = phase; }
    U8 ActiveLaneCount() const { return mLanePhase == MultiPhase ? mLaneCount : 1; }

    // HDR-BT was left for SDR: the other decoders move the cursors meanwhile, so the next
    // entry takes a fresh baseline where it finds them, as the first one did.
    void RebaselineOnReturn();

    BTLowLevelCommunicationEvent GetEvent();
    BTLowLevelCommunicationEvent PeekEvent();

  private:
    bool FindNextFlank();
    bool CheckUndersampling( BitState sda, BitState scl ) const;
    void AccumulateLaneBits();
    // Moves the extra lanes to the sample, noting each one's level just before it (at the
    // baseline, where they stand).
    void AdvanceExtraLanes( U64 sample, bool baseline );
    void QueueEvent();

    // One handler per state; each answers whether it queued an event.
    bool OnByteStart( U64 sample, BitState sda, BitState scl, bool sdaChanged );
    bool OnSclLow( U64 sample, BitState sda, BitState scl );
    bool OnSclHigh( U64 sample, BitState scl );
    bool OnWaitStop( U64 sample, BitState sda, BitState scl );
    bool OnWaitSclLowAfterRestart( U64 sample, BitState scl );

    void CountSdaChange( BitState sda );
    bool Queue( BTEventType type, const char* logLine, BTState next );
    void MarkScl( U64 sample, AnalyzerResults::MarkerType marker );

    I3cAnalyzerSettings* mSettings;
    I3cAnalyzerResults* mResults;
    AnalyzerChannelData* mSda;
    AnalyzerChannelData* mScl;
    Lanes mLanes; // {SDA, SDA1, SDA2, SDA3}; lane 0's bit always comes from mSda
    U8 mLaneCount = 1;
    BTLanePhase mLanePhase = SinglePhase;
    BTLowLevelCommunicationEvent mEvent;
    BTState mState = BtByteStart;
    bool mByteStartPending = false;
    bool mBaselinePending = true;
    U32 mAccumulator = 0;
    U8 mBitCount = 0;
    U8 mSdaChangeCount = 0; // both stop at 255, never wrap into a pattern
    U8 mSdaFallCount = 0;
    U64 mLastFallingEdge = 0;
    BitState mPreviousSda = BIT_LOW;
    BitState mPreviousScl = BIT_LOW;
    std::array<BitState, cLaneCount> mLaneBits{ { BIT_LOW, BIT_LOW, BIT_LOW, BIT_LOW } };
    std::array<BitState, cLaneCount> mLaneBefore{ { BIT_LOW, BIT_LOW, BIT_LOW, BIT_LOW } };
    std::deque<BTLowLevelCommunicationEvent> mEventQueue;
};
