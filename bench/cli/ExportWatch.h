#pragma once
// When a run's export begins: i3c-decode writes the export into a temporary file beside its
// destination and the plug-in's first write to it (the header) comes once the last frame is
// decoded. Watching the folder (inotify) for that first write splits the run into decoding and
// the tail that follows it.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

class ExportWatch
{
  public:
    using Clock = std::chrono::steady_clock;

    // Watches `folder` for the first write to a file whose name starts with `prefix`.
    ExportWatch( const std::string& folder, const std::string& prefix );
    ~ExportWatch();
    ExportWatch( const ExportWatch& ) = delete;
    ExportWatch& operator=( const ExportWatch& ) = delete;

    // Stops watching; true and the time of that first write when there was one.
    bool Stop( Clock::time_point& firstWrite );

  private:
    void Watch();

    std::string mPrefix;
    int mFd = -1;
    std::atomic<bool> mStop{ false };
    std::atomic<bool> mSeen{ false };
    Clock::time_point mFirstWrite;
    std::thread mThread;
};
