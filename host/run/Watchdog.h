#pragma once
// Tells a stuck plug-in from a slow one: its progress count stays still for the limit.
#include <AnalyzerTypes.h>
#include <chrono>

class Watchdog
{
  public:
    Watchdog( std::chrono::seconds limit, U64 progress )
        : mLimit( limit ), mProgress( progress ), mSince( std::chrono::steady_clock::now() )
    {
    }

    // True once the progress has not changed for the limit.
    bool Stuck( U64 progress )
    {
        const auto now = std::chrono::steady_clock::now();
        if( progress != mProgress )
        {
            mProgress = progress;
            mSince = now;
            return false;
        }
        return now - mSince >= mLimit;
    }

  private:
    std::chrono::seconds mLimit;
    U64 mProgress;
    std::chrono::steady_clock::time_point mSince;
};
