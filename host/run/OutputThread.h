#pragma once
// Writes one output on a thread of its own while the worker commits results, so that the
// output costs little time after the decoding ends.
#include <atomic>
#include <exception>
#include <functional>
#include <future>
#include <thread>
#include <AnalyzerTypes.h>

class OutputThread
{
  public:
    // `committed` answers how many items are committed now; `write` writes items [from, to);
    // `failed`, if set, hears of the thread's error at once, on the thread.
    OutputThread( std::function<U64()> committed, std::function<void( U64, U64 )> write,
                  std::function<void( std::exception_ptr )> failed = nullptr );
    // Stops without writing the rest (the run failed).
    ~OutputThread();
    OutputThread( const OutputThread& ) = delete;
    OutputThread& operator=( const OutputThread& ) = delete;

    // Items written so far.
    U64 Written() const { return mWritten.load( std::memory_order_relaxed ); }
    // Writes what is left once every item is committed, and joins. Rethrows the thread's error.
    // False if `stuck`, asked while waiting, answers true: the thread is then left running
    // and this object must outlive it.
    bool Finish( const std::function<bool()>& stuck = nullptr );

  private:
    void Run();

    std::function<U64()> mCommitted;
    std::function<void( U64, U64 )> mWrite;
    std::function<void( std::exception_ptr )> mFailed;
    std::atomic<bool> mFinal{ false };
    std::atomic<bool> mCancel{ false };
    std::atomic<U64> mWritten{ 0 };
    std::exception_ptr mError;
    std::promise<void> mEnding;
    std::future<void> mEnded = mEnding.get_future();
    std::thread mThread;
};
