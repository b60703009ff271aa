#include "I3cThreadPool.h"

namespace
{
// A pool thread's stack: its jobs read and format text in small frames, and call nothing deep.
// The address space of the default stack (8 MB) would count against a `ulimit -v` per thread.
// A sanitizer's frames are several times larger.
#if defined( __SANITIZE_ADDRESS__ ) || defined( __SANITIZE_THREAD__ )
const size_t cStackBytes = size_t( 2 ) << 20;
#else
const size_t cStackBytes = size_t( 256 ) << 10;
#endif
}

namespace I3C
{
struct ThreadPool::Job::State
{
    ThreadPool* pool = nullptr;
    std::function<void()> work;
    std::exception_ptr error; // written before `done`
    bool done = false;        // under the pool's lock
    State* next = nullptr;    // in the pool's list while waiting
};

ThreadPool::Job::Job() = default;
ThreadPool::Job::Job( Job&& ) noexcept = default;

ThreadPool::Job& ThreadPool::Job::operator=( Job&& other ) noexcept
{
    Wait();
    mState = std::move( other.mState );
    return *this;
}

ThreadPool::Job::~Job()
{
    Wait();
}

ThreadPool::Job::Job( std::unique_ptr<State> state ) : mState( std::move( state ) )
{
}

void ThreadPool::Job::Wait() const
{
    if( mState == nullptr || mState->pool == nullptr )
        return;
    std::unique_lock<std::mutex> lock( mState->pool->mLock );
    mState->pool->mDone.wait( lock, [ this ] { return mState->done; } );
}

void ThreadPool::Job::Get()
{
    Wait();
    const std::unique_ptr<State> state = std::move( mState );
    if( state->error )
        std::rethrow_exception( state->error );
}

struct ThreadPool::Worker
{
    ThreadPool* pool = nullptr;
    pthread_t thread{};
    std::condition_variable wake;
    Job::State* job = nullptr; // handed to this thread; under the pool's lock
    Worker* nextIdle = nullptr; // in the pool's list of idle threads while `listed`
    bool listed = false;        // under the pool's lock
};

ThreadPool::ThreadPool( size_t most ) : mMost( most )
{
    mWorkers.reserve( most ); // never grown on a pool thread's account
}

ThreadPool::~ThreadPool()
{
    {
        std::lock_guard<std::mutex> lock( mLock );
        mEnding = true;
    }
    // Only this thread changes the list.
    for( const std::unique_ptr<Worker>& worker : mWorkers )
        worker->wake.notify_one();
    for( const std::unique_ptr<Worker>& worker : mWorkers )
        pthread_join( worker->thread, nullptr );
}

size_t ThreadPool::Threads() const
{
    std::lock_guard<std::mutex> lock( mLock );
    return mWorkers.size();
}

ThreadPool::Job ThreadPool::Run( std::function<void()> job )
{
    auto state = std::make_unique<Job::State>();
    state->work = std::move( job );
    state->pool = this;
    Worker* woken = nullptr;
    bool placed = false, start = false;
    {
        std::lock_guard<std::mutex> lock( mLock );
        start = mIdle == nullptr && mWorkers.size() < mMost;
        if( !start )
            placed = Place( *state, woken );
    }
    // Else one more thread, started with it; only this thread starts threads.
    if( start && StartThread( state.get() ) )
        return Job( std::move( state ) );
    if( start )
    {
        std::lock_guard<std::mutex> lock( mLock );
        placed = Place( *state, woken );
    }
    if( woken != nullptr )
        woken->wake.notify_one();
    if( placed )
        return Job( std::move( state ) );
    state->pool = nullptr; // no thread at all: here and now
    try
    {
        state->work();
    }
    catch( ... )
    {
        state->error = std::current_exception();
    }
    return Job( std::move( state ) );
}

bool ThreadPool::Place( Job::State& state, Worker*& woken )
{
    // A thread waiting for a job takes it at once: then no job is waiting before it.
    if( mIdle != nullptr )
    {
        woken = mIdle;
        mIdle = woken->nextIdle;
        woken->listed = false;
        woken->job = &state;
        return true;
    }
    if( mWorkers.empty() )
        return false;
    ( mLast != nullptr ? mLast->next : mFirst ) = &state;
    mLast = &state;
    return true;
}

bool ThreadPool::StartThread( Job::State* first )
{
    auto worker = std::make_unique<Worker>();
    worker->pool = this;
    worker->job = first;
    pthread_attr_t attributes;
    bool started = pthread_attr_init( &attributes ) == 0;
    if( started )
    {
        started = pthread_attr_setstacksize( &attributes, cStackBytes ) == 0 &&
                  pthread_create( &worker->thread, &attributes, &ThreadPool::Serve, worker.get() ) == 0;
        pthread_attr_destroy( &attributes );
    }
    std::lock_guard<std::mutex> lock( mLock );
    if( started )
        mWorkers.push_back( std::move( worker ) );
    else
        mMost = mWorkers.size(); // the jobs are run by the threads there are
    return started;
}

void* ThreadPool::Serve( void* worker )
{
    Worker& self = *static_cast<Worker*>( worker );
    ThreadPool& pool = *self.pool;
#ifdef __linux__
    // Its jobs are work to be got through, not answers waited for one by one: waking this
    // thread does not take the CPU from the thread that hands the jobs in and takes their
    // results in order, which is what the whole goes at.
    sched_param none{};
    pthread_setschedparam( pthread_self(), SCHED_BATCH, &none );
#endif
    std::unique_lock<std::mutex> lock( pool.mLock );
    for( ;; )
    {
        // The job handed to this thread, else the first one waiting.
        Job::State* state = self.job;
        self.job = nullptr;
        if( state == nullptr && pool.mFirst != nullptr )
        {
            state = pool.mFirst;
            pool.mFirst = state->next;
            if( pool.mFirst == nullptr )
                pool.mLast = nullptr;
        }
        if( state == nullptr )
        {
            if( pool.mEnding )
                return nullptr;
            if( !self.listed )
                pool.ListIdle( self );
            self.wake.wait( lock, [ & ] { return self.job != nullptr || pool.mEnding; } );
            continue;
        }
        lock.unlock();
        try
        {
            state->work();
        }
        catch( ... )
        {
            state->error = std::current_exception(); // kept for its Job
        }
        lock.lock();
        state->done = true;
        // Free before the lock is let go: a job handed in once this one is seen done finds it.
        if( pool.mFirst == nullptr && !pool.mEnding )
            pool.ListIdle( self );
        // Told with the lock let go, so that the thread waiting does not wake only to wait for
        // it; the pool outlives this thread.
        lock.unlock();
        pool.mDone.notify_all();
        lock.lock();
    }
}

void ThreadPool::ListIdle( Worker& worker )
{
    worker.nextIdle = mIdle;
    worker.listed = true;
    mIdle = &worker;
}
}
