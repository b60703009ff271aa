#include "OutputThread.h"
#include "NeededThread.h"
#include <chrono>

OutputThread::OutputThread( std::function<U64()> committed, std::function<void( U64, U64 )> write,
                            std::function<void( std::exception_ptr )> failed )
    : mCommitted( std::move( committed ) ), mWrite( std::move( write ) ), mFailed( std::move( failed ) ),
      mThread( NeededThread( [ this ] { Run(); } ) )
{
}

OutputThread::~OutputThread()
{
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
                mWrite( written, committed );
                written = committed;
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
        if( mFailed )
            mFailed( mError );
    }
    mEnding.set_value();
}

bool OutputThread::Finish( const std::function<bool()>& stuck )
{
    mFinal = true;
    while( mEnded.wait_for( std::chrono::milliseconds( 100 ) ) != std::future_status::ready )
        if( stuck && stuck() )
        {
            mThread.detach();
            return false;
        }
    mThread.join();
    if( mError )
        std::rethrow_exception( mError );
    return true;
}
