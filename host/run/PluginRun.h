#pragma once
// One analyzer of a loaded plug-in, driven as the host application drives it: settings
// through the interfaces, SetupResults, the worker fed while it runs, then the export, the
// bubble texts and DestroyAnalyzer.
#include "CaptureReader.h"
#include "ChannelChoice.h"
#include "HostTypes.h"
#include "OutputFile.h"
#include "PluginLoader.h"
#include <AnalyzerSettings.h>
#include <standin/Session.h>
#include <chrono>

// Capture channel i is the host's channel (device 0, index i).
inline Channel HostChannel( int index )
{
    return Channel( 0, U32( index ) );
}

class PluginRun
{
  public:
    // Loads the plug-in and creates its analyzer. Throws HostError.
    explicit PluginRun( const DecodeOptions& options );
    ~PluginRun();
    PluginRun( const PluginRun& ) = delete;
    PluginRun& operator=( const PluginRun& ) = delete;

    Analyzer& Get() { return *mAnalyzer; }
    standin::Session& Host() { return mAnalyzer->Host(); }

    // Applies the options through the settings interfaces, as a user would in the host.
    void Configure( const DecodeOptions& options, const ChannelPlan& plan );
    // Feeds the capture's planned channels to the worker while the file is read, and waits
    // until every frame that can be produced is committed. Throws HostError or CaptureError.
    // `started`, if set, is called once the worker runs and its results exist.
    void Decode( CaptureReader& reader, const DecodeOptions& options, const ChannelPlan& plan,
                 const std::function<void()>& started = nullptr );
    AnalyzerResults& Results();
    // SCL's and SDA's highs and lows as Decode fed them.
    const LinePulses& Scl() const { return mSclPulses; }
    const LinePulses& Sda() const { return mSdaPulses; }
    // The export, written by the plug-in into the file and checked to hold its header and one
    // line per frame (the plug-in reports no write errors of its own). `failed` hears at once
    // of a stream that cannot be written. An export that neither reads nor reports a frame for
    // the watchdog's limit, while neither a stream's reader nor the file system keeps it waiting
    // inside a write, is given up.
    void Export( OutputFile& file, const std::function<void( std::exception_ptr )>& failed = nullptr );
    // DestroyAnalyzer, after taking the run's assertions (and, if asked, its saved settings
    // string). Throws HostError if that hangs.
    std::vector<std::string> Finish( std::string* savedSettings = nullptr );
    // For a plug-in call that has stood still for the watchdog's limit (`what` names it): stops
    // the worker, leaves the analyzer and the plug-in's code to the call, and throws HostError.
    [[noreturn]] void GiveUp( const std::string& what );
    // For a plug-in call left running (a thread given up): stops the worker, within the stop
    // grace, and leaves the analyzer and the plug-in's code to the call. Once is enough.
    void LeaveToStuckCall();

  private:
    AnalyzerSettings& Settings();
    // Waits while `busy` holds; a worker whose progress stays still for the watchdog's limit
    // is given up.
    template <typename Busy>
    void WatchWorker( const DecodeOptions& options, Busy busy );
    // DestroyAnalyzer, which first stops the worker. False if that hangs.
    bool Release();
    // A worker that cannot be stopped keeps its analyzer and the plug-in's code.
    void Abandon();

    PluginLoader mPlugin;
    Analyzer* mAnalyzer;
    std::chrono::seconds mStopGrace;
    std::chrono::seconds mWatchdog;
    LinePulses mSclPulses, mSdaPulses;
};
