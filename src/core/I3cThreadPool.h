#pragma once
// Threads started once and handed jobs in turn, so that work done in many small pieces (a
// capture's chunks, an export's blocks of rows) starts its threads once, not per piece.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace I3C
{
class ThreadPool
{
  public:
    // Starts up to `threads` threads: fewer where the system gives no more.
    explicit ThreadPool( size_t threads );
    // Runs the jobs handed in, then ends the threads.
    ~ThreadPool();
    ThreadPool( const ThreadPool& ) = delete;
    ThreadPool& operator=( const ThreadPool& ) = delete;

    size_t Threads() const { return mThreads.size(); }

    // A job handed to the pool. One dropped before it is done is waited for, as std::async's
    // are: what it works on stays valid while it runs.
    class Job
    {
      public:
        Job() = default;
        Job( Job&& ) noexcept = default;
        Job& operator=( Job&& other ) noexcept
        {
            Wait();
            mDone = std::move( other.mDone );
            return *this;
        }
        ~Job() { Wait(); }

        bool Valid() const { return mDone.valid(); }
        // Waits for it, and throws what it threw.
        void Get() { mDone.get(); }

      private:
        friend class ThreadPool;
        explicit Job( std::future<void> done ) : mDone( std::move( done ) ) {}
        void Wait() const
        {
            if( mDone.valid() )
                mDone.wait();
        }
        std::future<void> mDone;
    };

    // Runs `job` on the first thread free, in the order handed in; with no threads, here and now.
    Job Run( std::function<void()> job );

  private:
    void Serve();

    std::mutex mLock;
    std::condition_variable mWork;
    std::deque<std::packaged_task<void()>> mJobs; // under the lock
    bool mEnding = false;                         // under the lock
    std::vector<std::thread> mThreads;
};
}
