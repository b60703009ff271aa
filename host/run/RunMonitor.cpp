/*
 * Keeps a run's first error under one mutex. While a Watch lasts, its thread wakes every tenth of
 * a second, or at once on Fail or End. On an error it calls the registered stop once; without one
 * it reports the measured fraction if it is below 1.
 */
#include "RunMonitor.h"
#include "NeededThread.h"
#include <chrono>

void RunMonitor::Fail( std::exception_ptr error )
{
    std::lock_guard<std::mutex> lock( mMutex );
    // Later errors are dropped, so ThrowFirst always rethrows the earliest one recorded.
    if( !mError )
        mError = error;
    mWake.notify_all();
}

bool RunMonitor::Failed()
{
    std::lock_guard<std::mutex> lock( mMutex );
    return bool( mError );
}

void RunMonitor::StopWith( std::function<void()> stop )
{
    std::lock_guard<std::mutex> lock( mMutex );
    mStop = std::move( stop );
    // Cleared so that a stop set after an earlier error was handled is still called at the next
    // wake.
    mStopped = false;
}

void RunMonitor::ThrowFirst()
{
    std::lock_guard<std::mutex> lock( mMutex );
    if( mError )
        std::rethrow_exception( mError );
}

RunMonitor::Watch::Watch( RunMonitor& monitor, std::function<void( double )> progress, std::function<double()> measure )
    : mMonitor( monitor ), mProgress( std::move( progress ) ), mMeasure( std::move( measure ) ),
      mThread( NeededThread( [ this ] { mMonitor.Run( mProgress, mMeasure ); } ) )
{
}

void RunMonitor::Watch::End()
{
    if( !mThread.joinable() )
        return;
    {
        std::lock_guard<std::mutex> lock( mMonitor.mMutex );
        mMonitor.mEnd = true;
        mMonitor.mWake.notify_all();
    }
    mThread.join();
}

void RunMonitor::Run( const std::function<void( double )>& progress, const std::function<double()>& measure )
{
    std::unique_lock<std::mutex> lock( mMutex );
    while( !mEnd )
    {
        mWake.wait_for( lock, std::chrono::milliseconds( 100 ) );
        if( mEnd )
            return;
        if( mError && !mStopped && mStop )
        {
            // Under the lock: the run's thread cannot move on to a step this would not stop.
            mStopped = true;
            mStop();
        }
        if( progress && !mError )
        {
            // measure runs with the mutex held, so it must not call Fail, Failed or ThrowFirst,
            // which lock it again.
            const double done = measure();
            if( done < 1 )
                progress( done );
        }
    }
}
