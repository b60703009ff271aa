// Jobs handed to threads started once: what a job throws reaches its handle, and a handle
// dropped before its job is done waits for it, so that what the job works on stays valid. A
// thread is started only for a job that finds none free.
#include "core/I3cThreadPool.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

TEST( ThreadPoolTest, JobsRunOnTheThreadsOrHereWithNone )
{
    for( size_t threads : { size_t( 0 ), size_t( 1 ), size_t( 3 ) } )
    {
        SCOPED_TRACE( threads );
        I3C::ThreadPool pool( threads );
        EXPECT_EQ( pool.Threads(), 0u );
        const std::thread::id here = std::this_thread::get_id();
        std::atomic<int> elsewhere{ 0 }, done{ 0 };
        {
            std::vector<I3C::ThreadPool::Job> jobs;
            for( int k = 0; k < 20; ++k )
                jobs.push_back( pool.Run( [ & ] {
                    std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
                    elsewhere += std::this_thread::get_id() != here;
                    ++done;
                } ) );
        } // dropped: waited for
        EXPECT_EQ( done.load(), 20 );
        EXPECT_EQ( elsewhere.load(), threads == 0 ? 0 : 20 );
        EXPECT_EQ( pool.Threads(), threads );

        I3C::ThreadPool::Job failing = pool.Run( [] { throw std::runtime_error( "no" ); } );
        ASSERT_TRUE( failing.Valid() );
        EXPECT_THROW( failing.Get(), std::runtime_error );
        EXPECT_FALSE( failing.Valid() );
    }
}

TEST( ThreadPoolTest, AThreadIsStartedOnlyWhenNoneIsFree )
{
    I3C::ThreadPool pool( 4 );
    for( int k = 0; k < 10; ++k )
        pool.Run( [] {} ).Get(); // each job done before the next: one thread serves them all
    EXPECT_EQ( pool.Threads(), 1u );
}
