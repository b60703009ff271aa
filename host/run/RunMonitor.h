#pragma once
// Watches a run from a thread of its own: at the first error of an output it stops what the
// run is doing (the worker, or the export) at once, and it reports how far the whole run is.
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

class RunMonitor
{
  public:
    // `progress`, if set, is called with the fraction done, from `measure`, every tenth of a
    // second and only below 1 (the caller says when the run is done).
    RunMonitor( std::function<void( double )> progress, std::function<double()> measure );
    ~RunMonitor();
    RunMonitor( const RunMonitor& ) = delete;
    RunMonitor& operator=( const RunMonitor& ) = delete;

    // Records an error, from any thread; the first one recorded is the run's.
    void Fail( std::exception_ptr error );
    // What stops the current step of the run at the first error; set by the run's own thread as
    // it moves on, and waited for while one runs.
    void StopWith( std::function<void()> stop );
    // Rethrows the first error, if any.
    void ThrowFirst();
    // Ends the thread; no more progress is reported.
    void End();

  private:
    void Run();

    std::function<void( double )> mProgress;
    std::function<double()> mMeasure;
    std::mutex mMutex;
    std::condition_variable mWake;
    std::exception_ptr mError;  // guarded by mMutex
    bool mStopped = false;      // guarded by mMutex: the stop was called for the error
    bool mEnd = false;          // guarded by mMutex
    std::function<void()> mStop; // guarded by mMutex
    std::thread mThread;
};
