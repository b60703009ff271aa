#include "Feed.h"
#include "WorkerStop.h"

namespace standin
{
void Feed::Deliver( U64 end_sample )
{
    std::lock_guard<std::mutex> lock( mMutex );
    if( mComplete.load( std::memory_order_relaxed ) || end_sample <= mDelivered.load( std::memory_order_relaxed ) )
        return;
    mDelivered.store( end_sample, std::memory_order_release );
    mMoreData.notify_all();
}

void Feed::Complete( U64 end_sample )
{
    std::lock_guard<std::mutex> lock( mMutex );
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
}

bool Feed::WaitParked( std::chrono::milliseconds timeout )
{
    std::unique_lock<std::mutex> lock( mMutex );
    return mParkedCv.wait_for( lock, timeout, [ this ] { return mParked || mEnded; } );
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
    mParkedCv.notify_all();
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
        if( IsComplete() && !mParked )
        {
            // Nothing more will come: the worker has produced all it can.
            mParked = true;
            mParkedCv.notify_all();
        }
        mMoreData.wait( lock );
    }
    SetView( delivered );
}

bool Feed::AdvanceViewBeyond( U64 sample )
{
    ThrowIfStopping();
    // Complete is read first: it is published after the final delivered end.
    const bool complete = IsComplete();
    U64 delivered = Delivered();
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
            mMoreData.wait( lock );
        }
    }
    if( delivered <= mView )
        return false;
    SetView( delivered );
    return true;
}
}
