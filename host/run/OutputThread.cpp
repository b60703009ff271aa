/*
 * Runs a loop on its own thread that asks `committed` for the count and hands each newly committed
 * range to `write`, in batches of at most cBatch items, publishing the count written through
 * mWritten. Finish sets mFinal so the loop writes what remains and exits; Stop and the destructor
 * set mCancel so it exits after its current batch. Join waits on the promise the loop fulfils at
 * its end, asking `stop` and `stuck` every 100 ms. An error in the loop is kept in mError,
 * reported through mFailed under mReporting, and rethrown by Finish.
 */
#include "OutputThread.h"
#include "NeededThread.h"
#include <algorithm>
#include <chrono>

namespace
{
// The most items written in one go: a stop waits for no more than these.
constexpr U64 cBatch = 1 << 14;
}

OutputThread::OutputThread( std::function<U64()> committed, std::function<void( U64, U64 )> write,
                            std::function<void( std::exception_ptr )> failed )
    : mCommitted( std::move( committed ) ), mWrite( std::move( write ) ), mFailed( std::move( failed ) ),
      mThread( NeededThread( [ this ] { Run(); } ) )
{
}

OutputThread::~OutputThread()
{
    // Cancels rather than finishes, so a thread still running writes at most its current batch
    // before the join.
    mCancel = true;
    if( mThread.joinable() )
        mThread.join();
}

void OutputThread::Run()
{
    try
    {
        U64 written = 0;
        while( !mCancel )
        {
            // The flag is read before the count: once it is set, the count read after it is the last.
            const bool final = mFinal;
            const U64 committed = mCommitted();
            if( committed > written )
            {
                // Caps each write at cBatch items: with 50000 committed and none written, the
                // first pass writes [0, 16384).
                const U64 to = std::min( committed, written + cBatch );
                mWrite( written, to );
                written = to;
                mWritten.store( written, std::memory_order_relaxed );
            }
            else if( final )
                break;
            else
                std::this_thread::sleep_for( std::chrono::milliseconds( 2 ) );
        }
    }
    catch( ... )
    {
        mError = std::current_exception();
        std::lock_guard<std::mutex> lock( mReporting );
        if( mFailed )
            mFailed( mError );
    }
    // Set after the try block, on the error path too, so Join's wait on mEnded ends whenever the
    // loop does.
    mEnding.set_value();
}

bool OutputThread::Join( const std::function<bool()>& stuck, const std::function<bool()>& stop )
{
    // A left thread was detached and can never be joined, so every later call answers false at
    // once.
    if( mLeft )
        return false;
    if( !mThread.joinable() )
        return true;
    while( mEnded.wait_for( std::chrono::milliseconds( 100 ) ) != std::future_status::ready )
        if( stop && stop() )
        {
            mCancel = true;
            return false;
        }
        else if( stuck && stuck() )
        {
            // What it would report to may be gone by the time it ends.
            std::lock_guard<std::mutex> lock( mReporting );
            mFailed = nullptr;
            mThread.detach();
            mLeft = true;
            return false;
        }
    mThread.join();
    return true;
}

bool OutputThread::Finish( const std::function<bool()>& stuck, const std::function<bool()>& stop )
{
    mFinal = true;
    if( !Join( stuck, stop ) )
        return false;
    if( mError )
        std::rethrow_exception( mError );
    return true;
}

bool OutputThread::Stop( const std::function<bool()>& stuck )
{
    mCancel = true;
    return Join( stuck, nullptr );
}
