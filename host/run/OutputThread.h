#pragma once
// Writes one output on a thread of its own while the worker commits results, so that the
// output costs little time after the decoding ends.
#include <atomic>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <AnalyzerTypes.h>

class OutputThread
{
  public:
    // `committed` answers how many items are committed now; `write` writes items [from, to);
    // `failed`, if set, hears of the thread's error at once, on the thread.
    OutputThread( std::function<U64()> committed, std::function<void( U64, U64 )> write,
                  std::function<void( std::exception_ptr )> failed = nullptr );
    // Stops without writing the rest (the run failed) and joins, unless it was left (Finish, Stop).
    ~OutputThread();
    OutputThread( const OutputThread& ) = delete;
    OutputThread& operator=( const OutputThread& ) = delete;

    // Items written so far.
    U64 Written() const { return mWritten.load( std::memory_order_relaxed ); }
    // Writes what is left once every item is committed, and joins. Rethrows the thread's error.
    // False if `stuck`, asked every tenth of a second while waiting, answers true: the thread is
    // then left running, reports nothing more, and this object must outlive it. Also false,
    // the thread told to stop and not waited for (see Stop), once `stop` answers true.
    bool Finish( const std::function<bool()>& stuck, const std::function<bool()>& stop = nullptr );
    // Stops without writing the rest (the run failed): the thread ends after the few items it
    // is writing. Joins it, or leaves it as Finish does; false if it is left (now or before).
    bool Stop( const std::function<bool()>& stuck );

  private:
    void Run();
    bool Join( const std::function<bool()>& stuck, const std::function<bool()>& stop );

    std::function<U64()> mCommitted;
    std::function<void( U64, U64 )> mWrite;
    std::mutex mReporting; // held while `mFailed` is called or dropped
    std::function<void( std::exception_ptr )> mFailed;
    std::atomic<bool> mFinal{ false };
    std::atomic<bool> mCancel{ false };
    std::atomic<U64> mWritten{ 0 };
    std::exception_ptr mError;
    bool mLeft = false; // the thread was left running
    std::promise<void> mEnding;
    std::future<void> mEnded = mEnding.get_future();
    std::thread mThread;
};
