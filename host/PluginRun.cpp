/*
 * Drives one analyzer of a plug-in through a whole decode. The channels and numbers are set
 * through the settings interfaces. The capture's transitions are fed to the host session in chunks
 * while the analyzer's worker runs, and a watchdog bounds the wait for that worker. The export,
 * frames, bubble texts, FrameV2 table, markers, assertions and saved settings are then collected
 * into a DecodeResult. Stopping the worker and DestroyAnalyzer, the calls that may hang, run on
 * threads of their own under a time limit; if one overruns, its analyzer and the plug-in are
 * abandoned and not unloaded. Configure comes before Decode, and Decode destroys the analyzer at
 * its end.
 */
#include "PluginRun.h"
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace
{
// How long a worker may take to stop once told to; past that it is left behind.
constexpr std::chrono::seconds cStopGrace( 10 );

// Runs the action on a thread of its own. False if it has not returned within the limit; the
// thread is then left running.
bool FinishesWithin( std::function<void()> action, std::chrono::seconds limit )
{
    // Shared with the thread, so the promise outlives this function when the thread is detached
    // after a timeout.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread thread( [ action = std::move( action ), done ] {
        try
        {
            action();
            done->set_value();
        }
        catch( ... )
        {
            done->set_exception( std::current_exception() );
        }
    } );
    if( finished.wait_for( limit ) != std::future_status::ready )
    {
        // Joining here would block for as long as the hang lasts, so the thread is let go.
        thread.detach();
        return false;
    }
    thread.join();
    // Rethrows on this thread any exception the action threw.
    finished.get();
    return true;
}

template <typename Interface>
Interface& FindSetting( AnalyzerSettings& settings, const std::string& title, AnalyzerSettingInterface::Kind kind )
{
    // Both title and kind must match; the first such interface is used.
    for( AnalyzerSettingInterface* setting : settings.GetInterfaces() )
        if( setting != nullptr && setting->GetTitle() == title && setting->GetKind() == kind )
            return static_cast<Interface&>( *setting );
    throw HostError( "the plug-in has no setting '" + title + "'" );
}

void SetChannel( AnalyzerSettings& settings, const std::string& title, int index )
{
    // The plan's -1 unassigns the channel.
    FindSetting<AnalyzerSettingInterfaceChannel>( settings, title, AnalyzerSettingInterface::ChannelKind )
        .SetChannel( index >= 0 ? HostChannel( index ) : UndefinedChannel() );
}

void SetNumber( AnalyzerSettings& settings, const std::string& title, double value )
{
    FindSetting<AnalyzerSettingInterfaceNumberList>( settings, title, AnalyzerSettingInterface::NumberListKind )
        .SetNumber( value );
}

// A temporary file for the export, removed when done.
class TemporaryFile
{
  public:
    TemporaryFile()
    {
        const char* folder = std::getenv( "TMPDIR" );
        std::string pattern = std::string( folder && *folder ? folder : "/tmp" ) + "/i3c-export-XXXXXX";
        // mkstemp replaces the XXXXXX in place and creates the file. The descriptor is closed at
        // once because the plug-in opens the file by its path.
        const int fd = mkstemp( &pattern[ 0 ] );
        if( fd < 0 )
            throw HostError( "cannot create a temporary export file in " + pattern.substr( 0, pattern.rfind( '/' ) ) +
                             ": " + std::strerror( errno ) );
        close( fd );
        mPath = pattern;
    }
    ~TemporaryFile() { std::remove( mPath.c_str() ); }
    const std::string& Path() const { return mPath; }

  private:
    std::string mPath;
};

// The export file of the results, checked to hold its header and one line per frame: the
// plug-in reports no write errors of its own.
std::string Export( AnalyzerResults& results, U64 frameCount )
{
    TemporaryFile file;
    results.GenerateExportFile( file.Path().c_str(), Hexadecimal, 0 );
    std::ifstream in( file.Path(), std::ios::binary );
    std::ostringstream text;
    text << in.rdbuf();
    const std::string exported = text.str();
    // Example: 3 frames need exactly 4 newlines, with the last character a newline. Anything else,
    // a failed read included, is reported with both counts.
    U64 lines = 0;
    for( char c : exported )
        lines += c == '\n';
    if( !in || exported.empty() || exported.back() != '\n' || lines != frameCount + 1 )
        throw HostError( "the export is incomplete: " + std::to_string( lines ) + " of " +
                         std::to_string( frameCount + 1 ) + " lines written" );
    return exported;
}

// Feeds the capture to the host session: every transition below a chunk's end, then the
// chunk's delivery, chunk after chunk.
void Feed( standin::Session& session, const Capture& capture, const DecodeOptions& options )
{
    const U64 end = capture.endSample;
    // A chunk size of 0 means one chunk covering the whole capture; the max with 1 keeps the chunk
    // nonzero for an empty capture.
    const U64 chunk = options.chunkSamples != 0 ? options.chunkSamples : std::max<U64>( end, 1 );
    std::vector<size_t> next( capture.channels.size(), 0 );
    U64 delivered = 0;
    do
    {
        // Example: with end 2500 and chunk 1000, deliveries reach 1000, 2000, then 2500. The loop
        // runs at least once, so an empty capture still gets Deliver(0).
        delivered = end - delivered > chunk ? delivered + chunk : end;
        for( size_t c = 0; c < capture.channels.size(); ++c )
        {
            const std::vector<U64>& transitions = capture.channels[ c ].transitions;
            // Only transitions strictly below the delivered sample are added. next[c] keeps each
            // channel's place, so every transition is added once, in order, before the Deliver
            // that covers it.
            for( ; next[ c ] < transitions.size() && transitions[ next[ c ] ] < delivered; ++next[ c ] )
                session.AddTransition( HostChannel( int( c ) ), transitions[ next[ c ] ] );
        }
        session.Deliver( delivered );
        if( options.progress )
            options.progress( end != 0 ? double( delivered ) / double( end ) : 1.0 );
    } while( delivered < end );
}
}

// A linked plug-in takes precedence over any path, and an empty path falls back to
// DefaultPluginPath. mPlugin is declared before mAnalyzer, so it is built first and Create can use
// it.
PluginRun::PluginRun( const DecodeOptions& options )
    : mPlugin( options.linkedPlugin != nullptr ? PluginLoader( *options.linkedPlugin )
               : PluginLoader( options.pluginPath.empty() ? DefaultPluginPath() : options.pluginPath ) ),
      mAnalyzer( mPlugin.Create() )
{
}

PluginRun::~PluginRun()
{
    try
    {
        // The destructor only reaches a live analyzer when Decode did not run to its end.
        Release();
    }
    catch( ... )
    {
        // An error is already on its way out; this one would only hide it.
    }
}

void PluginRun::Configure( const DecodeOptions& options, const ChannelPlan& plan )
{
    AnalyzerSettings& settings = Settings();
    // Discards assertions left by earlier work, so refused below holds only what LoadSettings
    // raised.
    standin::TakeAssertions(); // only this run's are reported
    if( !options.settingsString.empty() )
    {
        settings.LoadSettings( options.settingsString.c_str() );
        // The plug-in reports a string it cannot use through Assert, and then goes on.
        const std::vector<std::string> refused = standin::TakeAssertions();
        if( !refused.empty() )
            throw HostError( "bad value for --settings: " + refused.front(), 2 );
    }
    SetChannel( settings, "SCL", plan.scl );
    SetChannel( settings, "SDA", plan.sda );
    // SDA1 to SDA3 take plan.lanes[0] to plan.lanes[2].
    for( int k = 0; k < 3; ++k )
        SetChannel( settings, "SDA" + std::to_string( k + 1 ), plan.lanes[ k ] );
    // Version, address display and read header always override the settings string. Starting mode
    // and ML coding are set only when no string was given or the option was typed, so a string's
    // own values for them survive.
    SetNumber( settings, "I3C Version", options.i3cVersion );
    if( options.settingsString.empty() || options.startingModeGiven )
        SetNumber( settings, "Starting I3C Mode", options.startingMode );
    SetNumber( settings, "Address Display (SDR/I2C Legacy)", options.addressDisplay );
    SetNumber( settings, "Default S+Addr/R Decoding", options.readHeader );
    if( options.settingsString.empty() || options.mlCodingGiven )
        SetNumber( settings, "Default ML Coding (HDR-BT)", options.mlCoding );
    // Values set on the interfaces take effect only through this call. On a false return the
    // plug-in's error text is reported, or a generic text if that is empty.
    if( !settings.SetSettingsFromInterfaces() )
        throw HostError( settings.GetErrorText().empty() ? "the plug-in refused the settings" : settings.GetErrorText(),
                         2 );
}

DecodeResult PluginRun::Decode( const Capture& capture, const DecodeOptions& options, const ChannelPlan& plan )
{
    standin::Session& session = Host();
    mAnalyzer->SetupResults();
    session.SetSampleRate( capture.sampleRate );
    session.SetTriggerSample( capture.triggerSample );
    for( size_t c = 0; c < capture.channels.size(); ++c )
        session.AddChannel( HostChannel( int( c ) ), capture.channels[ c ].initial );
    // The worker starts before any data is fed, and Complete follows the last delivery.
    session.StartWorker();
    Feed( session, capture, options );
    session.Complete();

    if( !session.WaitUntilParked( std::chrono::seconds( options.watchdogSeconds ) ) )
    {
        // KillThread gets its own grace period; only if that also hangs are the analyzer and
        // library abandoned. The watchdog error is thrown either way.
        if( !FinishesWithin( [ &session ] { session.KillThread(); }, cStopGrace ) )
            Abandon();
        throw HostError( "decoder did not finish within " + std::to_string( options.watchdogSeconds ) + " s" );
    }
    const std::string failure = session.WorkerFailure();
    if( !failure.empty() )
        throw HostError( "the decoder failed: " + failure );
    AnalyzerResults* results = session.Results();
    if( results == nullptr )
        throw HostError( "the plug-in set up no results" );

    DecodeResult result;
    const U64 count = results->GetNumFrames();
    // count is read once, so the export's line check and the frame loop work from the same number.
    result.exportText = Export( *results, count );
    Channel bubbleChannel = HostChannel( plan.sda );
    for( U64 i = 0; i < count; ++i )
    {
        result.frames.push_back( results->GetFrame( i ) );
        // Bubble texts are generated for the SDA channel, and each frame's strings are taken right
        // after its call.
        results->GenerateBubbleText( i, bubbleChannel, Hexadecimal );
        result.bubbles.push_back( results->HostResultStrings() );
    }
    result.table = results->HostFramesV2();
    result.markers = results->HostMarkers();
    // Holds the assertions raised since Configure began.
    result.assertions = standin::TakeAssertions();
    const char* saved = Settings().SaveSettings();
    result.savedSettings = saved != nullptr ? saved : "";
    for( const CaptureChannel& channel : capture.channels )
        result.channelNames.push_back( channel.name );

    // Destroying here lets a hang in DestroyAnalyzer be reported; the destructor swallows that
    // error.
    if( !Release() )
        throw HostError( "decoder did not stop within " + std::to_string( cStopGrace.count() ) + " s" );
    return result;
}

AnalyzerSettings& PluginRun::Settings()
{
    AnalyzerSettings* settings = Host().Settings();
    if( settings == nullptr )
        throw HostError( "the plug-in registered no settings" );
    return *settings;
}

bool PluginRun::Release()
{
    if( mAnalyzer == nullptr )
        return true;
    Analyzer* analyzer = mAnalyzer;
    // Cleared before the call, so a second Release, such as the destructor's after Decode, does
    // nothing.
    mAnalyzer = nullptr;
    // By value: if the call hangs, its thread outlives this object.
    const PluginLoader::DestroyFunction destroy = mPlugin.DestroyEntry();
    if( FinishesWithin( [ destroy, analyzer ] { destroy( analyzer ); }, cStopGrace ) )
        return true;
    // The library stays loaded because the hung thread may still be running its code.
    mPlugin.Abandon();
    return false;
}

void PluginRun::Abandon()
{
    mAnalyzer = nullptr;
    mPlugin.Abandon();
}
