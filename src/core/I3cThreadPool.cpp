#include "I3cThreadPool.h"
#include <system_error>

namespace I3C
{
ThreadPool::ThreadPool( size_t threads )
{
    mThreads.reserve( threads );
    for( size_t t = 0; t < threads; ++t )
        try
        {
            mThreads.emplace_back( [ this ] { Serve(); } );
        }
        catch( const std::system_error& )
        {
            break; // the jobs are run by the threads there are
        }
}

ThreadPool::~ThreadPool()
{
    {
        std::lock_guard<std::mutex> lock( mLock );
        mEnding = true;
    }
    mWork.notify_all();
    for( std::thread& thread : mThreads )
        thread.join();
}

ThreadPool::Job ThreadPool::Run( std::function<void()> job )
{
    std::packaged_task<void()> task( std::move( job ) );
    Job handle( task.get_future() );
    if( mThreads.empty() )
        task();
    else
    {
        {
            std::lock_guard<std::mutex> lock( mLock );
            mJobs.push_back( std::move( task ) );
        }
        mWork.notify_one();
    }
    return handle;
}

void ThreadPool::Serve()
{
    for( ;; )
    {
        std::packaged_task<void()> task;
        {
            std::unique_lock<std::mutex> lock( mLock );
            mWork.wait( lock, [ this ] { return mEnding || !mJobs.empty(); } );
            if( mJobs.empty() )
                return;
            task = std::move( mJobs.front() );
            mJobs.pop_front();
        }
        task(); // what it throws is kept for its Job
    }
}
}
