#pragma once
// How far the capture has been delivered, shared by the host thread (which delivers) and the
// worker (which reads through the cursors), plus the worker's own view of it.
//
// The worker's view is one sample for all cursors of a session. A cursor treats as visible
// only the transitions below the view, so every cursor answers from the same instant of the
// capture. The view moves on when a cursor call waits for more data (the caller searches all
// channels again afterwards), or when a cursor asks for data and no cursor has yet answered
// "nothing more" at the current view; otherwise a decoder that asked SCL ("no more edges")
// and then SDA ("an edge at e") could step over an SCL edge delivered in between.
//
// It also carries the back-pressure between the two threads: the worker reports how many
// transitions its cursors have passed, and the host waits for room only while the worker can
// still consume without further deliveries.
#include "AnalyzerTypes.h"
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace standin
{
class Feed
{
  public:
    // ---- host side ----
    void Deliver( U64 end_sample );
    // Delivers up to end_sample (at least) and marks the capture complete.
    void Complete( U64 end_sample );
    U64 Delivered() const { return mDelivered.load( std::memory_order_acquire ); }
    bool IsComplete() const { return mComplete.load( std::memory_order_acquire ); }
    void RequestStop();
    bool IsStopping() const { return mStopping.load( std::memory_order_acquire ); }
    // True once the worker waits at the end of the complete capture, or has ended.
    bool WaitParked( std::chrono::milliseconds timeout );
    bool IsParked();
    bool IsEnded();
    void MarkEnded();
    // Waits until fewer than `limit` of the `appended` transitions are unconsumed, or the
    // worker waits for data not delivered yet, has parked, ended or is stopping. False on timeout.
    bool WaitForRoom( U64 appended, U64 limit, std::chrono::milliseconds timeout );
    // How often the worker's view has moved on.
    U64 ViewMoves() const { return mViewMoves.load( std::memory_order_relaxed ); }

    // ---- worker side (only the worker thread calls these) ----
    U64 View() const { return mView; }
    void ThrowIfStopping() const;
    // A cursor found nothing more at the current view; the view stays until a waiting call.
    void NoteNothingMore() { mNothingMoreAtView = true; }
    // Moves the view to what is delivered, without waiting, unless a cursor has answered
    // "nothing more" at the current view. True if it moved.
    bool TryAdvanceView();
    // Moves the view on, waiting for more of the capture if nothing new is delivered. At the
    // end of a complete capture it parks until the session stops. Throws WorkerStop.
    void AdvanceViewWaiting();
    // Moves the view beyond `sample`, waiting for that data unless the capture is complete.
    // False when the view could not move (complete capture ending at or before the view).
    bool AdvanceViewBeyond( U64 sample );
    // A cursor has passed `transitions` more (reported per block or per refresh, not per edge).
    void NoteConsumed( U64 transitions );

  private:
    void SetView( U64 view )
    {
        mView = view;
        mNothingMoreAtView = false;
        mViewMoves.store( mViewMoves.load( std::memory_order_relaxed ) + 1, std::memory_order_relaxed );
    }
    // Waits once for a delivery beyond `sample`, letting a host waiting for room go on.
    void WaitForDelivery( std::unique_lock<std::mutex>& lock, U64 sample );
    static constexpr U64 cNobodyWaits = ~U64( 0 );

    std::atomic<U64> mDelivered{ 0 };
    std::atomic<bool> mComplete{ false };
    std::atomic<bool> mStopping{ false };

    std::mutex mMutex;
    std::condition_variable mMoreData; // the worker waits here
    std::condition_variable mHostCv;   // the host waits here
    bool mParked = false;              // guarded by mMutex
    bool mEnded = false;               // guarded by mMutex
    bool mWorkerWaits = false;         // guarded by mMutex
    U64 mWorkerWaitsBeyond = 0;        // guarded by mMutex: the sample the worker needs delivered

    // Written by the worker alone. With mWakeHostAt (set by the host under mMutex) it forms a
    // store-then-load pair on each side, so that one side always sees the other's store.
    std::atomic<U64> mConsumed{ 0 };
    std::atomic<U64> mWakeHostAt{ cNobodyWaits };
    std::atomic<U64> mViewMoves{ 0 };

    U64 mView = 0;
    bool mNothingMoreAtView = false;
};
}
