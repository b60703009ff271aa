#pragma once
// Threads handed jobs in turn, so that work done in many small pieces (a capture's chunks, an
// export's blocks of rows) starts its threads once, not per piece. A thread is started only
// when a job finds none free, and with a small stack; a thread the system will not give is done
// without. The pool's threads allocate and free nothing of their own (a job's state is made
// and freed by the thread that hands it in): a thread that touches the heap gets a heap of its
// own from the C library, tens of megabytes of address space each.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <vector>

namespace I3C
{
class ThreadPool
{
  public:
    // Up to `most` threads, none started yet. Jobs are handed in, and the pool ended, by one
    // thread.
    explicit ThreadPool( size_t most );
    // Runs the jobs handed in, then ends the threads.
    ~ThreadPool();
    ThreadPool( const ThreadPool& ) = delete;
    ThreadPool& operator=( const ThreadPool& ) = delete;

    // The threads started so far.
    size_t Threads() const;

    // A job handed to the pool. One dropped before it is done is waited for, as std::async's
    // are: what it works on stays valid while it runs. It goes before its pool.
    class Job
    {
      public:
        Job();
        Job( Job&& ) noexcept;
        Job& operator=( Job&& other ) noexcept;
        ~Job();

        bool Valid() const { return mState != nullptr; }
        // Waits for it, and throws what it threw.
        void Get();

      private:
        friend class ThreadPool;
        struct State;
        explicit Job( std::unique_ptr<State> state );
        void Wait() const;
        std::unique_ptr<State> mState;
    };

    // Runs `job` on the first thread free, in the order handed in; where no thread is or can be
    // started, here and now.
    Job Run( std::function<void()> job );

  private:
    // A started thread, and where it waits for a job of its own: each waits on its own
    // condition, so that handing a job in wakes that thread alone, and never waits for threads
    // woken before to take theirs.
    struct Worker;
    static void* Serve( void* worker );
    bool StartThread( Job::State* first );
    // Under the lock: hands the job to an idle thread (to be woken), else queues it; false
    // where there is no thread.
    bool Place( Job::State& state, Worker*& woken );
    void ListIdle( Worker& worker ); // under the lock

    mutable std::mutex mLock;
    std::condition_variable mDone;
    Job::State* mFirst = nullptr; // the jobs waiting for a thread, in order; under the lock
    Job::State* mLast = nullptr;
    Worker* mIdle = nullptr;      // the threads waiting for a job, the latest first; under the lock
    size_t mMost;                 // lowered to those there are once the system gives no more
    bool mEnding = false;         // under the lock
    std::vector<std::unique_ptr<Worker>> mWorkers; // changed by the handing thread, under the lock
};
}
