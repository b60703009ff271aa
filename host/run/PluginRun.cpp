#include "PluginRun.h"
#include "BlockedInWrite.h"
#include "NeededThread.h"
#include "OutOfMemory.h"
#include "Watchdog.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <unistd.h>

namespace
{

// Runs the action on a thread of its own. False if it has not returned before `progress` stood
// still for the limit: the thread is then left running. Time during which `waiting` (if set)
// answers true counts as progress. `meanwhile` (if set) is called every few milliseconds
// while the action runs.
bool FinishesAdvancing( std::function<void()> action, const std::function<U64()>& progress,
                        std::chrono::seconds limit, const std::function<bool()>& waiting = nullptr,
                        const std::function<void()>& meanwhile = nullptr )
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread thread = NeededThread( [ action = std::move( action ), done ] {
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
    Watchdog watchdog( limit, progress() );
    U64 waited = 0;
    const auto check = std::chrono::milliseconds( 100 );
    auto next = std::chrono::steady_clock::now() + check;
    while( finished.wait_for( meanwhile ? std::chrono::milliseconds( 5 ) : check ) != std::future_status::ready )
    {
        if( meanwhile )
        {
            meanwhile();
            if( std::chrono::steady_clock::now() < next )
                continue;
            next = std::chrono::steady_clock::now() + check;
        }
        if( waiting && waiting() )
            ++waited;
        if( watchdog.Stuck( progress() + waited ) )
        {
            thread.detach();
            return false;
        }
    }
    thread.join();
    finished.get();
    return true;
}

bool FinishesWithin( std::function<void()> action, std::chrono::seconds limit )
{
    return FinishesAdvancing( std::move( action ), [] { return U64( 0 ); }, limit );
}

// Stops the worker within the grace, on the calling thread: a worker that is being given up
// may be so because the system gives no more threads. It ends at its next cursor call; one that
// makes none is left running. False then.
bool StopsWithin( standin::Session& session, std::chrono::seconds grace )
{
    session.RequestStop();
    const auto until = std::chrono::steady_clock::now() + grace;
    while( !session.WorkerEnded() )
    {
        if( std::chrono::steady_clock::now() >= until )
            return false;
        std::this_thread::sleep_for( std::chrono::milliseconds( 5 ) );
    }
    session.KillThread(); // joins a thread that has ended
    return true;
}

template <typename Interface>
Interface& FindSetting( AnalyzerSettings& settings, const std::string& title, AnalyzerSettingInterface::Kind kind )
{
    for( AnalyzerSettingInterface* setting : settings.GetInterfaces() )
        if( setting != nullptr && setting->GetTitle() == title && setting->GetKind() == kind )
            return static_cast<Interface&>( *setting );
    throw HostError( "the plug-in has no setting '" + title + "'" );
}

void SetChannel( AnalyzerSettings& settings, const std::string& title, int index )
{
    FindSetting<AnalyzerSettingInterfaceChannel>( settings, title, AnalyzerSettingInterface::ChannelKind )
        .SetChannel( index >= 0 ? HostChannel( index ) : UndefinedChannel() );
}

void SetNumber( AnalyzerSettings& settings, const std::string& title, double value )
{
    FindSetting<AnalyzerSettingInterfaceNumberList>( settings, title, AnalyzerSettingInterface::NumberListKind )
        .SetNumber( value );
}

// Ends the streaming once the worker has ended.
struct WorkerGone
{
};

// Hands the reader's changes to the session, delivering what is complete from time to time
// and waiting while the worker is far behind.
class SessionFeeder : public TransitionSink
{
  public:
    // `scl` and `sda` are the lines' places among the channels, `sclPulses` and `sdaPulses` their
    // pulses, measured as fed (from their levels at sample 0).
    SessionFeeder( standin::Session& session, const std::vector<Channel>& channels, size_t scl, size_t sda,
                   LinePulses& sclPulses, LinePulses& sdaPulses, U64 endSample,
                   const std::function<void( double )>& progress, std::function<void()> waitForRoom )
        : mSession( session ), mSclSlot( scl ), mSdaSlot( sda ), mScl( sclPulses ), mSda( sdaPulses ), mEnd( endSample ),
          mProgress( progress ), mWaitForRoom( std::move( waitForRoom ) )
    {
        for( const Channel& channel : channels )
            mSlots.push_back( session.ChannelSlot( channel ) );
    }

    void Transition( size_t slot, U64 sample ) override
    {
        mSession.AddTransitionAt( mSlots[ slot ], sample );
        if( slot == mSclSlot )
            mScl.Edge( sample );
        else if( slot == mSdaSlot )
            mSda.Edge( sample );
    }

    void Reached( U64 sample ) override
    {
        if( sample <= mDelivered )
            return;
        mDelivered = sample;
        mSession.Deliver( sample );
        mWaitForRoom();
        // Nothing would consume the rest: it is not read into memory.
        if( mSession.WorkerEnded() || mSession.StopRequested() )
            throw WorkerGone();
        if( mProgress )
            mProgress( mEnd != 0 ? double( std::min( sample, mEnd ) ) / double( mEnd ) : 1.0 );
    }

  private:
    standin::Session& mSession;
    std::vector<size_t> mSlots; // the session's place of each streamed channel
    size_t mSclSlot, mSdaSlot;
    LinePulses &mScl, &mSda;
    U64 mEnd;
    const std::function<void( double )>& mProgress;
    std::function<void()> mWaitForRoom;
    U64 mDelivered = 0;
};
}

PluginRun::PluginRun( const DecodeOptions& options )
    : mPlugin( options.linkedPlugin != nullptr ? PluginLoader( *options.linkedPlugin )
               : PluginLoader( options.pluginPath.empty() ? DefaultPluginPath() : options.pluginPath ) ),
      mAnalyzer( mPlugin.Create() ),
      mStopGrace( options.stopGraceSeconds ),
      mWatchdog( options.watchdogSeconds )
{
}

PluginRun::~PluginRun()
{
    try
    {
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
    standin::TakeAssertions(); // only this run's are reported
    if( !options.settingsString.empty() )
    {
        settings.LoadSettings( options.settingsString.c_str() );
        // The plug-in reports a string it cannot use through Assert, and then goes on; its
        // wording is meant for its developers, not for the user.
        if( !standin::TakeAssertions().empty() )
            throw HostError( "bad value for --settings: not a settings string saved by this plug-in", 2 );
    }
    SetChannel( settings, "SCL", plan.scl );
    SetChannel( settings, "SDA", plan.sda );
    for( int k = 0; k < 3; ++k )
        SetChannel( settings, "SDA" + std::to_string( k + 1 ), plan.lanes[ k ] );
    SetNumber( settings, "I3C Version", options.i3cVersion );
    if( options.settingsString.empty() || options.startingModeGiven )
        SetNumber( settings, "Starting I3C Mode", options.startingMode );
    SetNumber( settings, "Address Display (SDR/I2C Legacy)", options.addressDisplay );
    SetNumber( settings, "Default S+Addr/R Decoding", options.readHeader );
    if( options.settingsString.empty() || options.mlCodingGiven )
        SetNumber( settings, "Default ML Coding (HDR-BT)", options.mlCoding );
    if( !settings.SetSettingsFromInterfaces() )
        throw HostError( settings.GetErrorText().empty() ? "the plug-in refused the settings" : settings.GetErrorText(),
                         2 );
}

template <typename Busy>
void PluginRun::WatchWorker( const DecodeOptions& options, Busy busy )
{
    standin::Session& session = Host();
    Watchdog watchdog( std::chrono::seconds( options.watchdogSeconds ), session.WorkerProgress() );
    while( busy() )
        if( watchdog.Stuck( session.WorkerProgress() ) )
        {
            if( !StopsWithin( session, mStopGrace ) )
                Abandon();
            throw HostError( "the decoder made no progress for " + std::to_string( options.watchdogSeconds ) + " s" );
        }
}

void PluginRun::GiveUp( const std::string& what )
{
    LeaveToStuckCall();
    throw HostError( what + " made no progress for " + std::to_string( mWatchdog.count() ) + " s" );
}

void PluginRun::LeaveToStuckCall()
{
    if( mAnalyzer == nullptr )
        return;
    standin::Session& session = Host();
    // First: whatever comes of the stop, the call keeps what it uses.
    Abandon();
    StopsWithin( session, mStopGrace );
}

void PluginRun::Decode( CaptureReader& reader, const DecodeOptions& options, const ChannelPlan& plan,
                        const std::function<void()>& started )
{
    standin::Session& session = Host();
    const CaptureSummary& summary = reader.Summary();
    mAnalyzer->SetupResults();
    session.SetSampleRate( summary.sampleRate );
    session.SetTriggerSample( summary.triggerSample );

    // Only the channels the settings name are fed; each keeps its capture index.
    const std::vector<size_t> used = UsedChannels( plan );
    std::vector<Channel> channels;
    for( size_t index : used )
    {
        channels.push_back( HostChannel( int( index ) ) );
        session.AddChannel( channels.back(), summary.channels[ index ].initial );
    }
    if( options.bufferTransitions != 0 )
        session.SetBufferLimit( options.bufferTransitions );
    // The plug-in reads its extra lanes only where SCL and SDA stand.
    session.SetLeadChannels( { HostChannel( plan.scl ), HostChannel( plan.sda ) } );
    StartNeeded( [ &session ] { session.StartWorker(); } );
    if( session.Results() == nullptr )
        throw HostError( "the plug-in set up no results" );
    if( started )
        started();

    const auto slice = std::chrono::milliseconds( 100 );
    mSclPulses = LinePulses( summary.channels[ size_t( plan.scl ) ].initial );
    mSdaPulses = LinePulses( summary.channels[ size_t( plan.sda ) ].initial );
    const auto slot = [ & ]( int channel ) {
        return size_t( std::find( used.begin(), used.end(), size_t( channel ) ) - used.begin() );
    };
    SessionFeeder feeder( session, channels, slot( plan.scl ), slot( plan.sda ), mSclPulses, mSdaPulses,
                          summary.endSample, options.progress, [ & ] {
        WatchWorker( options, [ & ] { return !session.WaitForRoom( slice ); } );
    } );
    try
    {
        reader.Stream( used, feeder );
        feeder.Reached( summary.endSample );
    }
    catch( const WorkerGone& )
    {
    }
    session.Complete();
    WatchWorker( options, [ & ] { return !session.WaitUntilParked( slice ); } );

    const std::string failure = session.WorkerFailure();
    if( !failure.empty() )
        throw HostError( "the decoder failed: " + ( session.WorkerOutOfMemory() ? OutOfMemoryText() : failure ) );
}

AnalyzerResults& PluginRun::Results()
{
    return *Host().Results();
}

void PluginRun::Export( OutputFile& file, const std::function<void( std::exception_ptr )>& failed )
{
    AnalyzerResults& results = Results();
    const U64 frameCount = results.GetNumFrames();
    const std::string path = file.BeginWriter( failed );
    // Shared: a stuck export's thread outlives this call.
    auto framesRead = std::make_shared<std::atomic<U64>>( 0 );
    auto writer = std::make_shared<std::atomic<pid_t>>( 0 );
    // The export advances by each frame it reads or reports done, and by what reaches a stream;
    // while a stream's reader or the file system keeps it waiting (its thread blocked in a
    // write), the plug-in waits too, and is not stuck.
    if( !FinishesAdvancing(
            [ &results, path, framesRead, writer ] {
                writer->store( gettid(), std::memory_order_relaxed );
                standin::CountFramesRead( framesRead.get() );
                results.GenerateExportFile( path.c_str(), Hexadecimal, 0 );
                standin::CountFramesRead( nullptr );
            },
            [ framesRead, &results, &file ] {
                return framesRead->load( std::memory_order_relaxed ) + results.HostExportCompleted() +
                       file.StreamWrites();
            },
            mWatchdog,
            [ &file, writer ] {
                return file.StreamWrites() % 2 == 1 || BlockedInWrite( writer->load( std::memory_order_relaxed ) );
            },
            [ &file ] { file.FollowWriter(); } ) )
    {
        file.LeaveWriter();
        GiveUp( "the export" );
    }
    file.EndWriter( frameCount + 1 );
}

std::vector<std::string> PluginRun::Finish( std::string* savedSettings )
{
    std::vector<std::string> assertions = standin::TakeAssertions();
    if( savedSettings != nullptr )
    {
        const char* saved = Settings().SaveSettings();
        *savedSettings = saved != nullptr ? saved : "";
    }
    if( !Release() )
        throw HostError( "decoder did not stop within " + std::to_string( mStopGrace.count() ) + " s" );
    return assertions;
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
    mAnalyzer = nullptr;
    // By value: if the call hangs, its thread outlives this object.
    const PluginLoader::DestroyFunction destroy = mPlugin.DestroyEntry();
    try
    {
        if( FinishesWithin( [ destroy, analyzer ] { destroy( analyzer ); }, mStopGrace ) )
            return true;
    }
    catch( ... )
    {
        // No thread to destroy it on: the analyzer, and its worker, keep the plug-in's code.
        mPlugin.Abandon();
        throw;
    }
    mPlugin.Abandon();
    return false;
}

void PluginRun::Abandon()
{
    mAnalyzer = nullptr;
    mPlugin.Abandon();
}
