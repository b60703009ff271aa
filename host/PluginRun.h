#pragma once
// One analyzer of a loaded plug-in, driven as the host application drives it: settings
// through the interfaces, SetupResults, the worker fed while it runs, then the export, the
// bubble texts and DestroyAnalyzer.
#include "HostRun.h"
#include "PluginLoader.h"
#include <AnalyzerSettings.h>
#include <standin/Session.h>

// Capture channel i is the host's channel (device 0, index i).
inline Channel HostChannel( int index )
{
    return Channel( 0, U32( index ) );
}

// The capture channels chosen for the settings' channels; -1 for an unassigned lane.
struct ChannelPlan
{
    int scl = -1, sda = -1;
    int lanes[ 3 ] = { -1, -1, -1 };
};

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
    // Decodes the capture and collects what the plug-in handed back, then destroys the analyzer.
    DecodeResult Decode( const Capture& capture, const DecodeOptions& options, const ChannelPlan& plan );

  private:
    AnalyzerSettings& Settings();
    // DestroyAnalyzer, which first stops the worker. False if that hangs.
    bool Release();
    // A worker that cannot be stopped keeps its analyzer and the plug-in's code.
    void Abandon();

    PluginLoader mPlugin;
    Analyzer* mAnalyzer;
};
