#include "RunMonitor.h"
#include "NeededThread.h"
#include <chrono>

RunMonitor::RunMonitor( std::function<void( double )> progress, std::function<double()> measure )
    : mProgress( std::move( progress ) ), mMeasure( std::move( measure ) ), mThread( NeededThread( [ this ] { Run(); } ) )
{
}

RunMonitor::~RunMonitor()
{
    End();
}

void RunMonitor::Fail( std::exception_ptr error )
{
    std::lock_guard<std::mutex> lock( mMutex );
    if( !mError )
        mError = error;
    mWake.notify_all();
}

void RunMonitor::StopWith( std::function<void()> stop )
{
    std::lock_guard<std::mutex> lock( mMutex );
    mStop = std::move( stop );
    mStopped = false;
}

void RunMonitor::ThrowFirst()
{
    std::lock_guard<std::mutex> lock( mMutex );
    if( mError )
        std::rethrow_exception( mError );
}

void RunMonitor::End()
{
    {
        std::lock_guard<std::mutex> lock( mMutex );
        mEnd = true;
        mWake.notify_all();
    }
    if( mThread.joinable() )
        mThread.join();
}

void RunMonitor::Run()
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
        if( mProgress && !mError )
        {
            const double done = mMeasure();
            if( done < 1 )
                mProgress( done );
        }
    }
}
