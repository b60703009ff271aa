/*
 * Tests the I3C analyzer as the host sees it: through the entry points of the loaded shared
 * library, and directly for its sample rate, results setup, simulation data, lane channel lookup
 * and worker thread. Plugin keeps the library open for one test and looks up its exported symbols,
 * while LaneAnalyzer subclasses the analyzer to reach the channel data it fetches. The worker
 * tests drive a standin::Session in a fixed order: channels and settings first, then results
 * setup, transitions, Complete, StartWorker, and finally a bounded wait until the worker parks.
 */
#include "CoreTestSupport.h"
#include "core/I3cAnalyzer.h"
#include <chrono>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <standin/Session.h>

using namespace coretest;

namespace
{
struct Plugin
{
    void* handle = dlopen( I3C_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL );
    ~Plugin()
    {
        if( handle != nullptr )
            dlclose( handle );
    }
    template <class F>
    F* Get( const char* name ) const
    {
        return reinterpret_cast<F*>( dlsym( handle, name ) );
    }
};

// Exposes what WorkerThread hands the dispatcher.
class LaneAnalyzer : public I3cAnalyzer
{
  public:
    // Runs the analyzer's own FetchChannelData, so the test sees the lane array the worker hands
    // on: index 0 is SDA and indexes 1 to 3 are the extra lanes, null where a lane is undefined.
    I3cLaneChannels Lanes() { return FetchChannelData(); }
    AnalyzerChannelData* Sda() const { return mSdaChannelData; }
    AnalyzerChannelData* Scl() const { return mSclChannelData; }
    I3cAnalyzerSettings& Settings() { return *mSettings; }
};
}

TEST( EntryPoints, NameCreateAndDestroyThroughTheLoadedPlugin )
{
    Plugin plugin;
    ASSERT_NE( plugin.handle, nullptr ) << dlerror();
    auto* getName = plugin.Get<const char*()>( "GetAnalyzerName" );
    auto* create = plugin.Get<Analyzer*()>( "CreateAnalyzer" );
    auto* destroy = plugin.Get<void( Analyzer* )>( "DestroyAnalyzer" );
    ASSERT_TRUE( getName && create && destroy );

    EXPECT_STREQ( getName(), "I3C [4.2.1]" );
    // Destroying a null analyzer must return without effect.
    destroy( nullptr );

    Analyzer* analyzer = create();
    ASSERT_NE( analyzer, nullptr );
    EXPECT_STREQ( analyzer->GetAnalyzerName(), getName() );
    EXPECT_NE( analyzer->Host().Settings(), nullptr );
    EXPECT_TRUE( analyzer->Host().FrameV2Requested() );
    destroy( analyzer );

    // Only the three entry points are visible.
    EXPECT_EQ( plugin.Get<void>( "_ZN11I3cAnalyzer12WorkerThreadEv" ), nullptr );
}

TEST( Analyzer, HostOperations )
{
    I3cAnalyzer analyzer;
    EXPECT_EQ( analyzer.GetMinimumSampleRateHz(), 2000000u );
    EXPECT_FALSE( analyzer.NeedsRerun() );
    EXPECT_EQ( PluginVersion::cPluginNameString, "I3C [4.2.1]" );

    analyzer.Host().Settings()->LoadSettings( SettingsString( 0, 0 ).c_str() );
    analyzer.SetupResults();
    AnalyzerResults* first = analyzer.Host().Results();
    // A second SetupResults replaces the results object, so the host pointer must change; the
    // bubble channel is channel 1, which is SDA under SettingsString( 0, 0 ).
    analyzer.SetupResults();
    AnalyzerResults* second = analyzer.Host().Results();
    ASSERT_NE( second, nullptr );
    EXPECT_NE( second, first );
    EXPECT_EQ( second->HostBubbleChannels(), std::vector<Channel>{ Ch( 1 ) } );
}

TEST( Analyzer, SimulationIsInitialisedByTheFirstRequestOnly )
{
    I3cAnalyzer analyzer;
    analyzer.Host().Settings()->LoadSettings( SettingsString( 0, 0 ).c_str() );
    analyzer.Host().SetSimulationSampleRate( 4000000 );
    SimulationChannelDescriptor* channels = nullptr;
    // Two descriptors come back: index 0 drives channel 1 (SDA) and index 1 drives channel 0
    // (SCL).
    ASSERT_EQ( analyzer.GenerateSimulationData( 10000, 4000000, &channels ), 2u );
    ASSERT_NE( channels, nullptr );
    EXPECT_EQ( channels[ 0 ].GetChannel(), Ch( 1 ) );
    EXPECT_EQ( channels[ 1 ].GetChannel(), Ch( 0 ) );
    const U64 reached = channels[ 1 ].GetCurrentSampleNumber();

    analyzer.Host().SetSimulationSampleRate( 8000000 );
    analyzer.Host().Settings()->LoadSettings( SettingsString( Ch( 5 ), Ch( 6 ), UndefinedChannel(), UndefinedChannel(),
                                                              UndefinedChannel(), 0, 0 )
                                                  .c_str() );
    // The new rate and channels are ignored: the descriptors from the first request keep 4 MHz and
    // channel 1, and generation carries on past the sample reached before.
    ASSERT_EQ( analyzer.GenerateSimulationData( reached + 10000, 4000000, &channels ), 2u );
    EXPECT_EQ( channels[ 0 ].GetSampleRate(), 4000000u );
    EXPECT_EQ( channels[ 0 ].GetChannel(), Ch( 1 ) );
    EXPECT_GT( channels[ 1 ].GetCurrentSampleNumber(), reached );
}

TEST( Analyzer, LaneChannelDataFollowsTheAssignedLanes )
{
    struct Case
    {
        Channel sda1, sda2, sda3;
        bool present[ 3 ];
    };
    const Channel none = UndefinedChannel();
    const Case cases[] = {
        { Ch( 2 ), none, Ch( 4 ), { true, false, true } },
        { none, none, none, { false, false, false } },
        { Ch( 2 ), Ch( 3 ), Ch( 4 ), { true, true, true } },
    };
    for( const Case& c : cases )
    {
        LaneAnalyzer analyzer;
        // Channels 0 to 4 all exist, so a null lane can come only from an undefined setting and
        // never from a missing channel.
        for( U32 index = 0; index < 5; ++index )
            analyzer.Host().AddChannel( Ch( index ), BIT_HIGH );
        analyzer.Settings().LoadSettings( SettingsString( Ch( 1 ), Ch( 0 ), c.sda1, c.sda2, c.sda3, 0, 0 ).c_str() );
        const I3cLaneChannels lanes = analyzer.Lanes();
        EXPECT_EQ( analyzer.Sda(), analyzer.GetAnalyzerChannelData( Ch( 1 ) ) );
        EXPECT_EQ( analyzer.Scl(), analyzer.GetAnalyzerChannelData( Ch( 0 ) ) );
        EXPECT_EQ( lanes[ 0 ], analyzer.Sda() );
        for( U32 lane = 0; lane < 3; ++lane )
            EXPECT_EQ( lanes[ lane + 1 ],
                       c.present[ lane ] ? analyzer.GetAnalyzerChannelData( Ch( 2 + lane ) ) : nullptr );
    }
}

TEST( Analyzer, WorkerRunsUntilTheHostEndsIt )
{
    I3cAnalyzer analyzer;
    standin::Session& host = PrepareRun( analyzer );
    host.AddTransition( Ch( 1 ), 100 ); // a START and a STOP with nothing in between
    host.AddTransition( Ch( 1 ), 200 );
    host.Complete();
    host.StartWorker();
    // The 20-second bound keeps a hung worker from stalling the run; parked means blocked waiting
    // for more capture.
    ASSERT_TRUE( host.WaitUntilParked( std::chrono::seconds( 20 ) ) );
    EXPECT_FALSE( host.WorkerEnded() ); // waiting for more capture, not returned
    EXPECT_EQ( host.WorkerFailure(), "" );
    // The worker is still blocked, so it is ended here before the analyzer leaves scope.
    host.KillThread();
}

TEST( Analyzer, WorkerWithoutItsChannelsEndsQuietly )
{
    I3cAnalyzer analyzer;
    standin::Session& host = analyzer.Host();
    host.AddChannel( Ch( 0 ), BIT_HIGH );
    host.Settings()->LoadSettings( SettingsString( 0, 0 ).c_str() ); // SDA is channel 1: not in the capture
    analyzer.SetupResults();
    host.Complete();
    host.StartWorker();
    ASSERT_TRUE( host.WaitUntilParked( std::chrono::seconds( 20 ) ) );
    // Without SDA in the capture the worker returns instead of waiting, and it reports no failure.
    EXPECT_TRUE( host.WorkerEnded() );
    EXPECT_EQ( host.WorkerFailure(), "" );
}
