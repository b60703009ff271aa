#pragma once
// Watches a run: it holds the run's first error, from any thread, and from a thread of its own
// (while a Watch lasts) stops what the run is doing (the worker, or the export) at that error
// and reports how far the whole run is.
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

class RunMonitor
{
  public:
    RunMonitor() = default;
    RunMonitor( const RunMonitor& ) = delete;
    RunMonitor& operator=( const RunMonitor& ) = delete;

    // Records an error, from any thread; the first one recorded is the run's.
    void Fail( std::exception_ptr error );
    // Whether an error is recorded, for a wait that should end at one.
    bool Failed();
    // What stops the current step of the run at the first error; set by the run's own thread as
    // it moves on, and waited for while one runs. It only asks (it must not block): whatever
    // waits for the step to end does so on the run's thread, with a limit.
    void StopWith( std::function<void()> stop );
    // Rethrows the first error, if any.
    void ThrowFirst();

    // The monitor's thread, from its construction to its destruction or End: declared after
    // what `measure` reads, so that it ends first. `progress`, if set, is called with the
    // fraction done, from `measure`, every tenth of a second and only below 1 (the caller says
    // when the run is done).
    class Watch
    {
      public:
        Watch( RunMonitor& monitor, std::function<void( double )> progress, std::function<double()> measure );
        ~Watch() { End(); }
        Watch( const Watch& ) = delete;
        Watch& operator=( const Watch& ) = delete;
        // Ends the thread: no more stops or progress.
        void End();

      private:
        RunMonitor& mMonitor;
        std::function<void( double )> mProgress;
        std::function<double()> mMeasure;
        std::thread mThread;
    };

  private:
    void Run( const std::function<void( double )>& progress, const std::function<double()>& measure );

    std::mutex mMutex;
    std::condition_variable mWake;
    std::exception_ptr mError;  // guarded by mMutex
    bool mStopped = false;      // guarded by mMutex: the stop was called for the error
    bool mEnd = false;          // guarded by mMutex: the watch is ending
    std::function<void()> mStop; // guarded by mMutex
};
