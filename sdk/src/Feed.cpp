/*
 * Carries the delivered end of the capture from the host thread to the worker, and carries
 * back-pressure the other way. The host calls Deliver or Complete and waits in WaitForRoom. The
 * worker moves its view through TryAdvanceView, AdvanceViewWaiting or AdvanceViewBeyond and
 * reports progress through NoteConsumed. Every wait happens under mMutex: mMoreData wakes the
 * worker and mHostCv wakes the host. RequestStop wakes both sides, and the worker's waiting calls
 * then throw WorkerStop.
 */
#include "Feed.h"
#include "WorkerStop.h"

namespace standin
{
void Feed::Deliver( U64 end_sample )
{
    std::lock_guard<std::mutex> lock( mMutex );
    // Once the capture is complete, or when the new end would not move it on, nothing happens, so
    // the delivered end never shrinks.
    if( mComplete.load( std::memory_order_relaxed ) || end_sample <= mDelivered.load( std::memory_order_relaxed ) )
        return;
    mDelivered.store( end_sample, std::memory_order_release );
    mMoreData.notify_all();
}

void Feed::Complete( U64 end_sample )
{
    std::lock_guard<std::mutex> lock( mMutex );
    // Complete never lowers the delivered end. mComplete is stored after it, which is why
    // AdvanceViewBeyond reads completeness first.
    if( end_sample > mDelivered.load( std::memory_order_relaxed ) )
        mDelivered.store( end_sample, std::memory_order_release );
    mComplete.store( true, std::memory_order_release );
    mMoreData.notify_all();
}

void Feed::RequestStop()
{
    std::lock_guard<std::mutex> lock( mMutex );
    mStopping.store( true, std::memory_order_release );
    mMoreData.notify_all();
    mHostCv.notify_all();
}

bool Feed::WaitParked( std::chrono::milliseconds timeout )
{
    std::unique_lock<std::mutex> lock( mMutex );
    return mHostCv.wait_for( lock, timeout, [ this ] { return mParked || mEnded; } );
}

bool Feed::IsParked()
{
    std::lock_guard<std::mutex> lock( mMutex );
    return mParked || mEnded;
}

bool Feed::IsEnded()
{
    std::lock_guard<std::mutex> lock( mMutex );
    return mEnded;
}

void Feed::MarkEnded()
{
    std::lock_guard<std::mutex> lock( mMutex );
    mEnded = true;
    mHostCv.notify_all();
}

bool Feed::WaitForRoom( U64 appended, U64 limit, std::chrono::milliseconds timeout )
{
    if( appended < limit )
        return true;
    // Example: with 1000 appended and a limit of 800, the host may go on once 201 have been
    // consumed, leaving 799 unconsumed.
    const U64 wakeAt = appended - limit + 1; // transitions consumed when there is room
    std::unique_lock<std::mutex> lock( mMutex );
    mWakeHostAt.store( wakeAt );
    // The wait also ends when the worker is blocked waiting for a sample not yet delivered. The
    // worker then cannot consume anything, so waiting for room would only stall both threads.
    const bool room = mHostCv.wait_for( lock, timeout, [ & ] {
        // A worker waiting for undelivered data consumes nothing until the host goes on.
        return mConsumed.load() >= wakeAt || ( mWorkerWaits && Delivered() <= mWorkerWaitsBeyond ) || mParked ||
               mEnded || IsStopping();
    } );
    mWakeHostAt.store( cNobodyWaits, std::memory_order_relaxed );
    return room;
}

void Feed::NoteConsumed( U64 transitions )
{
    const U64 consumed = mConsumed.load( std::memory_order_relaxed ) + transitions;
    mConsumed.store( consumed );
    // The worker stores mConsumed before loading mWakeHostAt, and the host stores mWakeHostAt
    // before testing mConsumed. So either the host's predicate sees the new count, or this load
    // sees the host's threshold. Notifying under the lock keeps the wake from falling between the
    // host's test and its wait.
    if( consumed >= mWakeHostAt.load() )
    {
        std::lock_guard<std::mutex> lock( mMutex );
        mHostCv.notify_all();
    }
}

void Feed::WaitForDelivery( std::unique_lock<std::mutex>& lock, U64 sample )
{
    mWorkerWaits = true;
    mWorkerWaitsBeyond = sample;
    // A host waiting for room must be woken here, because the worker will consume nothing until
    // more is delivered.
    if( mWakeHostAt.load( std::memory_order_relaxed ) != cNobodyWaits )
        mHostCv.notify_all();
    mMoreData.wait( lock );
    mWorkerWaits = false;
}

void Feed::ThrowIfStopping() const
{
    if( IsStopping() )
        throw WorkerStop();
}

bool Feed::TryAdvanceView()
{
    if( mNothingMoreAtView )
        return false;
    const U64 delivered = Delivered();
    if( delivered <= mView )
        return false;
    SetView( delivered );
    return true;
}

void Feed::AdvanceViewWaiting()
{
    ThrowIfStopping();
    U64 delivered = Delivered();
    if( delivered > mView )
    {
        SetView( delivered );
        return;
    }
    std::unique_lock<std::mutex> lock( mMutex );
    for( ;; )
    {
        if( IsStopping() )
            throw WorkerStop();
        delivered = Delivered();
        if( delivered > mView )
            break;
        // The host learns through WaitParked that the worker has consumed the complete capture to
        // its end. mParked is set once, and the loop then keeps waiting.
        if( IsComplete() && !mParked )
        {
            // Nothing more will come: the worker has produced all it can.
            mParked = true;
            mHostCv.notify_all();
        }
        WaitForDelivery( lock, mView );
    }
    SetView( delivered );
}

bool Feed::AdvanceViewBeyond( U64 sample )
{
    ThrowIfStopping();
    // Complete is read first: it is published after the final delivered end.
    const bool complete = IsComplete();
    U64 delivered = Delivered();
    // Example: with the view at 100, sample 150, 120 delivered and the capture not complete, this
    // waits until more than 150 is delivered or the capture completes.
    if( delivered <= sample && !complete )
    {
        std::unique_lock<std::mutex> lock( mMutex );
        for( ;; )
        {
            if( IsStopping() )
                throw WorkerStop();
            delivered = Delivered();
            if( delivered > sample || IsComplete() )
                break;
            WaitForDelivery( lock, sample );
        }
    }
    // A complete capture that ends at or before the view leaves the view where it is.
    if( delivered <= mView )
        return false;
    SetView( delivered );
    return true;
}
}
