// Jobs handed to threads started once: what a job throws reaches its handle, and a handle
// dropped before its job is done waits for it, so that what the job works on stays valid. A
// thread is started only for a job that finds none free.
#include "core/I3cThreadPool.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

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

// Jobs handed in a few at a time, as the passes and the export do, while threads end theirs
// and wait for more: every job runs, however the handing in and the ending cross.
TEST( ThreadPoolTest, JobsHandedInAsThreadsFallIdleAllRun )
{
    I3C::ThreadPool pool( 3 );
    std::vector<I3C::ThreadPool::Job> slots( 6 );
    std::atomic<int> done{ 0 };
    int handed = 0;
    for( int k = 0; k < 20000; ++k )
    {
        I3C::ThreadPool::Job& slot = slots[ size_t( k ) % slots.size() ];
        if( slot.Valid() )
            slot.Get();
        slot = pool.Run( [ &done, k ] {
            for( volatile int spin = 0; spin < k % 7 * 100; spin = spin + 1 )
            {
            }
            ++done;
        } );
        ++handed;
    }
    for( I3C::ThreadPool::Job& slot : slots )
        if( slot.Valid() )
            slot.Get();
    EXPECT_EQ( done.load(), handed );
}
