// The worker thread over a capture fed while it runs: same walk however the capture arrives,
// parking at the end, and stopping it wherever it waits.
#include "TestAnalyzer.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <random>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;

namespace
{
struct TwoLineCapture
{
    std::vector<U64> scl, sda;
    U64 end = 0;
};

// Edges on SCL, on SDA and on both at one sample, ending with edges on SCL alone.
TwoLineCapture RandomCapture( unsigned seed, size_t edges )
{
    std::mt19937_64 random( seed );
    TwoLineCapture capture;
    U64 sample = 0;
    for( size_t i = 0; i < edges; ++i )
    {
        sample += 1 + random() % 6;
        const auto which = random() % 3;
        if( which != 1 )
            capture.scl.push_back( sample );
        if( which != 0 )
            capture.sda.push_back( sample );
    }
    for( int i = 0; i < 5; ++i )
        capture.scl.push_back( sample += 4 );
    capture.end = sample + 10;
    return capture;
}

// What the walk must see: every sample where a line changes, with both levels after it.
std::vector<WalkStep> ExpectedWalk( const TwoLineCapture& capture )
{
    std::vector<U64> samples;
    std::merge( capture.scl.begin(), capture.scl.end(), capture.sda.begin(), capture.sda.end(),
                std::back_inserter( samples ) );
    samples.erase( std::unique( samples.begin(), samples.end() ), samples.end() );
    std::vector<WalkStep> walk{ { 0, BIT_HIGH, BIT_HIGH } };
    size_t scl = 0, sda = 0;
    for( U64 sample : samples )
    {
        while( scl < capture.scl.size() && capture.scl[ scl ] <= sample )
            ++scl;
        while( sda < capture.sda.size() && capture.sda[ sda ] <= sample )
            ++sda;
        walk.push_back( { sample, scl % 2 ? BIT_LOW : BIT_HIGH, sda % 2 ? BIT_LOW : BIT_HIGH } );
    }
    return walk;
}

// Adds the transitions in [from, to) of both lines.
void AddRange( standin::Session& host, const TwoLineCapture& capture, U64 from, U64 to )
{
    for( const auto* line : { &capture.scl, &capture.sda } )
    {
        const Channel& channel = line == &capture.scl ? cScl : cSda;
        for( auto it = std::lower_bound( line->begin(), line->end(), from ); it != line->end() && *it < to; ++it )
            host.AddTransition( channel, *it );
    }
}

struct Walker
{
    std::vector<WalkStep> walk;
    std::atomic<bool> unwound{ false };
    std::unique_ptr<TestAnalyzer> analyzer{ new TestAnalyzer(
        [ this ]( TestAnalyzer& self ) { WalkEdges( self, walk ); }, &unwound ) };
    standin::Session& host = analyzer->Host();

    Walker()
    {
        host.AddChannel( cScl, BIT_HIGH );
        host.AddChannel( cSda, BIT_HIGH );
    }
};

TEST( WorkerTest, ChunkedDeliveryGivesTheSameWalkAsOneDelivery )
{
    const TwoLineCapture capture = RandomCapture( 11, 20000 );
    const std::vector<WalkStep> expected = ExpectedWalk( capture );

    Walker atOnce;
    AddRange( atOnce.host, capture, 0, capture.end );
    atOnce.host.Deliver( capture.end );
    atOnce.host.Complete();
    atOnce.host.StartWorker();
    ASSERT_TRUE( atOnce.host.WaitUntilParked( 10s ) );
    EXPECT_EQ( atOnce.walk, expected );

    // Small chunks from a feeding thread while the worker runs, with pauses now and then so
    // that the worker catches up and waits.
    for( U64 chunk : { 1, 7, 64, 1000 } )
    {
        Walker chunked;
        chunked.host.StartWorker();
        std::thread feeder( [ & ] {
            U64 pieces = 0;
            for( U64 from = 0; from < capture.end; from += chunk )
            {
                const U64 to = std::min( from + chunk, capture.end );
                AddRange( chunked.host, capture, from, to );
                chunked.host.Deliver( to );
                if( ++pieces % 97 == 0 )
                    std::this_thread::sleep_for( 50us );
            }
            chunked.host.Complete();
        } );
        feeder.join();
        ASSERT_TRUE( chunked.host.WaitUntilParked( 10s ) ) << chunk;
        EXPECT_EQ( chunked.walk, expected ) << "chunks of " << chunk;
        EXPECT_EQ( chunked.host.WorkerFailure(), "" );
    }
}

TEST( WorkerTest, LastEdgesOnSclAloneWakeAWorkerWaitingOnSda )
{
    Walker walker;
    walker.host.AddTransition( cScl, 10 );
    walker.host.AddTransition( cSda, 15 );
    walker.host.Deliver( 20 );
    walker.host.StartWorker();
    EXPECT_FALSE( walker.host.WaitUntilParked( 50ms ) ) << "not parked before the capture is complete";
    walker.host.AddTransition( cScl, 30 );
    walker.host.AddTransition( cScl, 40 );
    walker.host.Deliver( 50 );
    walker.host.Complete();
    ASSERT_TRUE( walker.host.WaitUntilParked( 10s ) );
    EXPECT_TRUE( walker.host.WorkerParked() );
    EXPECT_FALSE( walker.host.WorkerEnded() ) << "parked, still waiting for more capture";
    const std::vector<WalkStep> expected{ { 0, BIT_HIGH, BIT_HIGH },
                                          { 10, BIT_LOW, BIT_HIGH },
                                          { 15, BIT_LOW, BIT_LOW },
                                          { 30, BIT_HIGH, BIT_LOW },
                                          { 40, BIT_LOW, BIT_LOW } };
    EXPECT_EQ( walker.walk, expected );
}

TEST( WorkerTest, AdvancingBeyondTheDeliveredDataWaitsForIt )
{
    std::atomic<bool> arrived{ false };
    BitState level = BIT_LOW;
    TestAnalyzer analyzer( [ & ]( TestAnalyzer& self ) {
        AnalyzerChannelData* sda = self.GetAnalyzerChannelData( cSda );
        sda->AdvanceToAbsPosition( 500 );
        level = sda->GetBitState();
        arrived.store( true );
        for( ;; )
            sda->AdvanceToNextEdge();
    } );
    analyzer.Host().AddChannel( cSda, BIT_HIGH );
    analyzer.Host().AddTransition( cSda, 100 );
    analyzer.Host().AddTransition( cSda, 400 );
    analyzer.Host().Deliver( 300 );
    analyzer.Host().StartWorker();
    std::this_thread::sleep_for( 50ms );
    EXPECT_FALSE( arrived.load() );
    analyzer.Host().AddTransition( cSda, 501 );
    analyzer.Host().Deliver( 600 );
    analyzer.Host().Complete();
    ASSERT_TRUE( analyzer.Host().WaitUntilParked( 10s ) );
    EXPECT_TRUE( arrived.load() );
    EXPECT_EQ( level, BIT_HIGH );
}

// Destroying the analyzer stops its worker wherever it waits, and its stack unwinds.
TEST( WorkerTest, DestroyingTheAnalyzerStopsAWaitingWorkerPromptly )
{
    enum Where { WaitingForMore, Parked, AdvancingBeyondData, NeverStarted };
    for( Where where : { WaitingForMore, Parked, AdvancingBeyondData, NeverStarted } )
    {
        auto walker = std::make_unique<Walker>();
        walker->host.AddTransition( cSda, 5 );
        walker->host.Deliver( 10 );
        if( where == Parked )
            walker->host.Complete();
        if( where == AdvancingBeyondData )
        {
            walker->analyzer.reset( new TestAnalyzer(
                []( TestAnalyzer& self ) { self.GetAnalyzerChannelData( cScl )->AdvanceToAbsPosition( 1000 ); },
                &walker->unwound ) );
            walker->analyzer->Host().AddChannel( cScl, BIT_HIGH );
        }
        if( where != NeverStarted )
            walker->analyzer->Host().StartWorker();
        if( where == Parked )
            ASSERT_TRUE( walker->analyzer->Host().WaitUntilParked( 10s ) );
        else
            std::this_thread::sleep_for( 20ms );

        const auto start = std::chrono::steady_clock::now();
        walker->analyzer->KillThread();
        walker->analyzer->KillThread(); // again: harmless
        EXPECT_EQ( walker->analyzer->Host().WorkerFailure(), "" );
        walker->analyzer.reset();
        // A worker the stop did not reach would be waited for without end: the bound tells that
        // from a prompt stop with room for a busy machine.
        EXPECT_LT( std::chrono::steady_clock::now() - start, 20s ) << where;
        EXPECT_EQ( walker->unwound.load(), where != NeverStarted ) << where;
    }
}

TEST( WorkerTest, AnExceptionFromTheAnalyzerIsRecordedAndEndsTheWorker )
{
    TestAnalyzer analyzer( []( TestAnalyzer& ) { throw std::runtime_error( "decoder gave up" ); } );
    EXPECT_FALSE( analyzer.Host().WaitUntilParked( 10ms ) ) << "no worker yet";
    analyzer.Host().StartWorker();
    ASSERT_TRUE( analyzer.Host().WaitUntilParked( 10s ) );
    EXPECT_EQ( analyzer.Host().WorkerFailure(), "decoder gave up" );
    EXPECT_TRUE( analyzer.Host().WorkerEnded() );
    EXPECT_THROW( analyzer.Host().StartWorker(), std::logic_error );

    // An empty message is still a failure, and not every exception is a std::exception: none
    // may pass for success or take the host process down.
    const std::pair<TestAnalyzer::Body, const char*> odd[] = {
        { []( TestAnalyzer& ) { throw std::runtime_error( "" ); }, "an exception without a message" },
        { []( TestAnalyzer& ) { throw 42; }, "an exception of unknown type" } };
    for( const auto& [ body, failure ] : odd )
    {
        TestAnalyzer thrower( body );
        thrower.Host().StartWorker();
        ASSERT_TRUE( thrower.Host().WaitUntilParked( 10s ) );
        EXPECT_EQ( thrower.Host().WorkerFailure(), failure );
    }
}
}

// A stop asked for from any thread returns at once; KillThread called from two threads at once
// joins the worker once, and each call returns when it has ended.
TEST( WorkerTest, TheWorkerIsAskedToStopAtOnceAndJoinedOnceFromAnyThread )
{
    // The worker's stack unwinds only once the test lets it (or after 30 s): a request that
    // waited for the worker would find it unwound.
    static std::atomic<bool> release;
    release = false;
    struct SlowToUnwind
    {
        ~SlowToUnwind()
        {
            for( int waited = 0; waited < 30000 && !release; ++waited )
                std::this_thread::sleep_for( 1ms );
        }
    };
    std::atomic<bool> unwound{ false };
    TestAnalyzer analyzer(
        []( TestAnalyzer& self ) {
            SlowToUnwind slow;
            self.GetAnalyzerChannelData( cScl )->AdvanceToAbsPosition( 1000 );
        },
        &unwound );
    analyzer.Host().AddChannel( cScl, BIT_HIGH );
    analyzer.Host().StartWorker();
    std::this_thread::sleep_for( 20ms );
    analyzer.Host().RequestStop();
    EXPECT_FALSE( unwound.load() );
    EXPECT_TRUE( analyzer.Host().StopRequested() );
    std::vector<std::future<bool>> stops;
    std::vector<std::thread> threads;
    for( int i = 0; i < 2; ++i )
    {
        std::packaged_task<bool()> stop( [ & ] {
            analyzer.KillThread();
            return unwound.load();
        } );
        stops.push_back( stop.get_future() );
        threads.emplace_back( std::move( stop ) );
    }
    std::this_thread::sleep_for( 200ms );
    release = true;
    for( std::future<bool>& stop : stops )
        if( stop.wait_for( 60s ) != std::future_status::ready )
        {
            // A thread stuck in a join could never be ended.
            std::fprintf( stderr, "KillThread did not return\n" );
            std::_Exit( 1 );
        }
    for( size_t i = 0; i < threads.size(); ++i )
    {
        threads[ i ].join();
        EXPECT_TRUE( stops[ i ].get() );
    }
}
