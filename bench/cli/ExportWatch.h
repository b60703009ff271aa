#pragma once
// When a run's export begins: the plug-in opens the export's temporary file by name once the
// last frame is decoded, so the child then holds two descriptors of that one file (its own,
// from the start, and the plug-in's). Watching the child's descriptors for that splits the run
// into decoding and the tail that follows it, whether the temporary has a name or not.
#include <atomic>
#include <chrono>
#include <string>
#include <sys/types.h>
#include <thread>

class ExportWatch
{
  public:
    using Clock = std::chrono::steady_clock;

    // Watches for two descriptors of one temporary file in `folder`.
    explicit ExportWatch( const std::string& folder );
    ~ExportWatch();
    ExportWatch( const ExportWatch& ) = delete;
    ExportWatch& operator=( const ExportWatch& ) = delete;

    // Starts watching the child `pid` (every millisecond).
    void Start( pid_t pid );
    // Stops watching; true and the time it was first seen when it was.
    bool Stop( Clock::time_point& seen );

  private:
    void Watch( pid_t pid );

    std::string mFolder; // with its trailing '/'
    std::atomic<bool> mStop{ false };
    std::atomic<bool> mSeen{ false };
    Clock::time_point mSeenAt;
    std::thread mThread;
};
