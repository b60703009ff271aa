#pragma once
// One channel's samples as a sorted list of transitions, read through one cursor.
#include "AnalyzerTypes.h"
#include <atomic>

namespace standin
{
class ChannelStore;
class Feed;
class Followers;
class ItemStore;
class Session;
struct TransitionBlock;
}

// On cache lines of its own: the worker moves it per edge, and the host thread that creates it
// keeps its own per-edge state (the channel's store, a reader's) close by in its heap.
class alignas( 64 ) AnalyzerChannelData
{
  public:
    explicit AnalyzerChannelData( standin::ChannelStore* store );
    ~AnalyzerChannelData();
    AnalyzerChannelData( const AnalyzerChannelData& ) = delete;
    AnalyzerChannelData& operator=( const AnalyzerChannelData& ) = delete;

    U64 GetSampleNumber();
    BitState GetBitState();
    // A further edge in the data delivered so far; never waits. "So far" is one view shared by
    // all channels of the run: once any cursor has answered no, the view moves on only in a call
    // that may wait (the next-edge query without an edge, advancing beyond the view), so the
    // answers that one edge search gathers from several channels agree with each other.
    bool DoMoreTransitionsExistInCurrentData();
    // Sample of the next edge; the cursor stays. When the delivered data hold no further
    // edge on this channel, waits until more of the capture is delivered; if still none,
    // answers the end of the delivered data.
    U64 GetSampleOfNextEdge();
    // Moves the cursor forward to the sample (never backward).
    void AdvanceToAbsPosition( U64 sample );
    // Moves the cursor to the next edge and answers its sample.
    U64 AdvanceToNextEdge();

  private:
    friend class standin::Followers;
    friend class standin::ItemStore; // reads a watch's probe level
    friend class standin::Session;
    // For a worker that reads this channel only at `sample` or from `ahead` on: moves the
    // cursor forward to the sample (or to the last sample below the worker's view if that is
    // earlier) without waiting, as AdvanceToAbsPosition would, and hands back the blocks it
    // passes and the whole blocks that lie between its next edge and `ahead`.
    void FollowTo( U64 sample, U64 ahead );
    // Hands back whole blocks after the oldest that lie below `ahead`. Blocks hold an even
    // count of transitions, so the levels beyond them stay right.
    void DropAhead( U64 ahead );
    // A lower bound of the next edge's sample.
    U64 NextEdgeAtLeast() const { return mIndex < mVisible ? mNextEdge : mDeliveredEnd; }
    // Passes every cached transition at or before the sample.
    void SkipUpTo( U64 sample );
    void ReportConsumed();
    bool RefreshVisible();
    void WaitForMoreData();
    // Extends the cached transitions up to the session's current view of the delivered data,
    // within the block holding the cursor; hands back a block the cursor has passed. On a lead
    // channel, lets the other channels follow.
    void Sync();
    void SyncStore();
    U64 SampleInBlock( U64 index ) const;
    void Step();
    void ConsumeUpTo( U64 sample );
    // AdvanceToAbsPosition beyond the delivered data.
    void CatchUp( U64 sample );
    U64 SlowNextEdge();
    U64 WaitThenAdvance();

    standin::ChannelStore* mStore;
    standin::Feed* mFeed;
    const standin::TransitionBlock* mBlock; // the oldest block the channel holds, null before any
    U64 mBlockStart;   // index of its first transition
    U64 mAfterBlock;   // index of the first transition of the block after it
    U64 mReported;     // transitions reported as consumed
    U64 mPosition;
    U64 mIndex;        // transitions at or before mPosition
    U64 mVisible;      // transitions known to be delivered, never beyond mBlock
    U64 mDeliveredEnd; // every transition below this is among the first mVisible
    U64 mNextEdge;     // sample of transition mIndex, while mIndex < mVisible
    U64 mInitial;      // level at sample 0
    standin::Followers* mFollowers = nullptr; // set on a lead channel's cursor
    // mIndex as of the last move: the session's watchdog reads it from another thread.
    std::atomic<U64> mPassed{ 0 };
};
