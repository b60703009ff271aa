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

  private:
    void SetView( U64 view )
    {
        mView = view;
        mNothingMoreAtView = false;
    }

    std::atomic<U64> mDelivered{ 0 };
    std::atomic<bool> mComplete{ false };
    std::atomic<bool> mStopping{ false };

    std::mutex mMutex;
    std::condition_variable mMoreData; // the worker waits here
    std::condition_variable mParkedCv; // the host waits here
    bool mParked = false;              // guarded by mMutex
    bool mEnded = false;               // guarded by mMutex

    U64 mView = 0;
    bool mNothingMoreAtView = false;
};
}
