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

ThreadPool::ThreadPool( size_t most ) : mMost( most )
{
    mThreads.reserve( most ); // never grown on a pool thread's account
}

ThreadPool::~ThreadPool()
{
    std::vector<pthread_t> threads;
    {
        std::lock_guard<std::mutex> lock( mLock );
        mEnding = true;
        threads = mThreads;
    }
    mWork.notify_all();
    for( pthread_t thread : threads )
        pthread_join( thread, nullptr );
}

size_t ThreadPool::Threads() const
{
    std::lock_guard<std::mutex> lock( mLock );
    return mThreads.size();
}

ThreadPool::Job ThreadPool::Run( std::function<void()> job )
{
    auto state = std::make_unique<Job::State>();
    state->work = std::move( job );
    bool start = false;
    {
        std::lock_guard<std::mutex> lock( mLock );
        start = mThreads.size() < mMost && mWaiting >= mIdle;
    }
    // Only this thread starts threads: none is started or ended between these lines.
    if( start )
        StartThread();
    if( Threads() == 0 )
    {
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
    state->pool = this;
    {
        std::lock_guard<std::mutex> lock( mLock );
        ( mLast != nullptr ? mLast->next : mFirst ) = state.get();
        mLast = state.get();
        ++mWaiting;
    }
    mWork.notify_one();
    return Job( std::move( state ) );
}

bool ThreadPool::StartThread()
{
    pthread_attr_t attributes;
    if( pthread_attr_init( &attributes ) != 0 )
        return false;
    pthread_t thread;
    const bool started = pthread_attr_setstacksize( &attributes, cStackBytes ) == 0 &&
                         pthread_create( &thread, &attributes, &ThreadPool::Serve, this ) == 0;
    pthread_attr_destroy( &attributes );
    std::lock_guard<std::mutex> lock( mLock );
    if( started )
        mThreads.push_back( thread );
    else
        mMost = mThreads.size(); // the jobs are run by the threads there are
    return started;
}

void* ThreadPool::Serve( void* pool )
{
    ThreadPool& self = *static_cast<ThreadPool*>( pool );
    std::unique_lock<std::mutex> lock( self.mLock );
    for( ;; )
    {
        ++self.mIdle;
        self.mWork.wait( lock, [ &self ] { return self.mEnding || self.mFirst != nullptr; } );
        --self.mIdle;
        if( self.mFirst == nullptr )
            return nullptr;
        Job::State& state = *self.mFirst;
        self.mFirst = state.next;
        if( self.mFirst == nullptr )
            self.mLast = nullptr;
        --self.mWaiting;
        lock.unlock();
        try
        {
            state.work();
        }
        catch( ... )
        {
            state.error = std::current_exception(); // kept for its Job
        }
        lock.lock();
        state.done = true;
        self.mDone.notify_all();
    }
}
}
