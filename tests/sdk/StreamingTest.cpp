// A capture streamed while the worker decodes: the host held back by the buffer limit, storage
// handed back behind the cursors, and the host never held back while the worker waits for it.
#include "TestAnalyzer.h"
#include <gtest/gtest.h>
#include <AnalyzerChannelData.h>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace
{
// Edges given by formula, so that millions of them can be checked without keeping them.
// SDA edges fall on SCL edges now and then (31, ...).
U64 SclEdge( U64 i )
{
    return 10 * i + 1 + i % 3;
}
U64 SdaEdge( U64 j )
{
    return 7 * j + 2 + j * j % 5;
}

struct Line
{
    U64 ( *edge )( U64 );
    U64 count;      // edges below the capture's end
    U64 fed = 0;    // host side
    U64 passed = 0; // worker side
    U64 NextOrEnd( U64 end ) const { return passed < count ? edge( passed ) : end; }
};

U64 CountBelow( U64 ( *edge )( U64 ), U64 end )
{
    U64 n = 0;
    while( edge( n ) < end )
        ++n;
    return n;
}

// Streams samples [0, end) in chunks: add( from, to ) adds a chunk's transitions, which are
// then delivered, the host held back as the worker wants; at the end the capture is completed
// and the worker parks. Answers the most transition blocks held after a chunk.
template <typename Add>
size_t StreamInChunks( standin::Session& host, U64 end, U64 chunk, Add&& add )
{
    size_t most = 0;
    for( U64 from = 0; from < end; from += chunk )
    {
        const U64 to = std::min( from + chunk, end );
        add( from, to );
        host.Deliver( to );
        if( !host.WaitForRoom( 30s ) )
        {
            ADD_FAILURE() << "held back at " << to;
            break;
        }
        most = std::max( most, host.TransitionBlocksHeld() );
    }
    host.Complete();
    EXPECT_TRUE( host.WaitUntilParked( 60s ) );
    return most;
}

TEST( StreamingTest, LongStreamUnderASmallBufferLimitIsWalkedOnceInBoundedStorage )
{
    constexpr U64 end = 15000000, chunk = 20000, limit = U64( 1 ) << 15;
    Line scl{ SclEdge, CountBelow( SclEdge, end ) }, sda{ SdaEdge, CountBelow( SdaEdge, end ) };
    ASSERT_GT( scl.count + sda.count, 3000000u );

    // The worker checks each stop of the walk against the formulas: the earliest edge not yet
    // passed, and both levels after it.
    std::atomic<U64> faults{ 0 }, walked{ 0 };
    TestAnalyzer analyzer( [ & ]( TestAnalyzer& self ) {
        WalkEdges( self, [ & ]( U64 sample, BitState sclLevel, BitState sdaLevel ) {
            if( sample != 0 && sample != std::min( scl.NextOrEnd( end ), sda.NextOrEnd( end ) ) )
                faults.fetch_add( 1 );
            for( Line* line : { &scl, &sda } )
                while( line->passed < line->count && line->edge( line->passed ) <= sample )
                    ++line->passed;
            const BitState sclWanted = scl.passed % 2 ? BIT_LOW : BIT_HIGH;
            const BitState sdaWanted = sda.passed % 2 ? BIT_HIGH : BIT_LOW;
            if( sclLevel != sclWanted || sdaLevel != sdaWanted )
                faults.fetch_add( 1 );
            walked.store( scl.passed + sda.passed );
        } );
    } );
    standin::Session& host = analyzer.Host();
    host.AddChannel( cScl, BIT_HIGH );
    host.AddChannel( cSda, BIT_LOW );
    host.SetBufferLimit( limit );
    host.StartWorker();

    size_t mostBlocks = 0;
    U64 progress = host.WorkerProgress(), rises = 0;
    for( U64 from = 0; from < end; from += chunk )
    {
        const U64 to = std::min( from + chunk, end );
        for( auto [ line, channel ] : { std::pair{ &scl, cScl }, std::pair{ &sda, cSda } } )
            for( ; line->fed < line->count && line->edge( line->fed ) < to; ++line->fed )
                host.AddTransition( channel, line->edge( line->fed ) );
        host.Deliver( to );
        ASSERT_TRUE( host.WaitForRoom( 30s ) ) << "at " << to;
        mostBlocks = std::max( mostBlocks, host.TransitionBlocksHeld() );
        const U64 now = host.WorkerProgress();
        ASSERT_GE( now, progress );
        rises += now > progress;
        progress = now;
    }
    host.Complete();
    ASSERT_TRUE( host.WaitUntilParked( 60s ) );
    EXPECT_EQ( faults.load(), 0u );
    EXPECT_EQ( walked.load(), scl.count + sda.count ) << "every edge passed";
    // The whole stream fills some 220 blocks of 16 Ki; held are those of the buffer limit and
    // one chunk, plus a partly read and a partly written block per channel.
    EXPECT_LE( mostBlocks, 8u );
    EXPECT_LE( host.TransitionBlocksHeld(), 2u ) << "at the end only each channel's last block";
    EXPECT_GT( rises, 100u ) << "progress rises along the stream, not only at its end";
}

// A lane toggling on every sample that the worker leaves alone for the first half of a long
// stream (as an SDR decoder leaves SDA1) and then reads where SCL and SDA stand (as HDR-BT
// does): its storage follows the leads instead of piling up, and once read it has the level
// and the edges of that point on.
TEST( StreamingTest, AnUnreadLaneIsHandedBackBehindTheLeadsAndReadsRightLater )
{
    constexpr U64 end = 6000000, chunk = 20000, limit = U64( 1 ) << 15, switchAt = end / 2;
    const Channel lane( 7, 2 );
    // Edges on every sample from 1: the level at s is the initial one flipped s times.
    const auto laneLevel = []( U64 sample ) { return sample % 2 ? BIT_HIGH : BIT_LOW; };
    std::atomic<U64> faults{ 0 }, laneReadFrom{ 0 };
    TestAnalyzer analyzer( [ & ]( TestAnalyzer& self ) {
        AnalyzerChannelData& laneData = *self.GetAnalyzerChannelData( lane );
        bool reading = false;
        WalkEdges( self, [ & ]( U64 sample, BitState, BitState ) {
            if( !reading && sample >= switchAt )
            {
                reading = true;
                laneReadFrom.store( sample );
                laneData.AdvanceToAbsPosition( sample );
                faults += laneData.GetSampleNumber() != sample || laneData.GetBitState() != laneLevel( sample );
                faults += laneData.GetSampleOfNextEdge() != sample + 1;
                faults += laneData.AdvanceToNextEdge() != sample + 1 || laneData.GetBitState() != laneLevel( sample + 1 );
                return;
            }
            if( reading )
            {
                laneData.AdvanceToAbsPosition( sample );
                faults += laneData.GetBitState() != laneLevel( std::max( sample, laneData.GetSampleNumber() ) );
            }
        } );
    } );
    standin::Session& host = analyzer.Host();
    host.AddChannel( cScl, BIT_HIGH );
    host.AddChannel( cSda, BIT_LOW );
    host.AddChannel( lane, BIT_LOW );
    host.SetLeadChannels( { cScl, cSda } );
    host.SetBufferLimit( limit );
    host.StartWorker();

    Line scl{ SclEdge, CountBelow( SclEdge, end ) }, sda{ SdaEdge, CountBelow( SdaEdge, end ) };
    const size_t mostBlocks = StreamInChunks( host, end, chunk, [ & ]( U64 from, U64 to ) {
        for( auto [ line, channel ] : { std::pair{ &scl, cScl }, std::pair{ &sda, cSda } } )
            for( ; line->fed < line->count && line->edge( line->fed ) < to; ++line->fed )
                host.AddTransition( channel, line->edge( line->fed ) );
        for( U64 sample = std::max<U64>( from, 1 ); sample < to; ++sample )
            host.AddTransition( lane, sample );
    } );
    EXPECT_EQ( host.WorkerFailure(), "" );
    EXPECT_GE( laneReadFrom.load(), switchAt );
    EXPECT_EQ( faults.load(), 0u );
    // Half the lane alone fills some 180 blocks of 16 Ki while nobody reads it.
    EXPECT_LE( mostBlocks, 12u );
}

// The same lane while SCL and SDA stand still for millions of samples (an idle bus beside a
// floating input), from the start or after an edge: what lies between where they stand and
// their next edge is handed back, and the lane still reads right both where they stand and
// at their next edge.
TEST( StreamingTest, AnUnreadLaneIsHandedBackWhileTheLeadsStandStill )
{
    constexpr U64 end = 6000000, chunk = 20000, next = 5000000;
    static_assert( chunk < ( U64( 1 ) << 15 ), "the buffer limit below holds a chunk" );
    const Channel lane( 7, 2 );
    const auto laneLevel = []( U64 sample ) { return sample % 2 ? BIT_HIGH : BIT_LOW; };
    for( const U64 stand : { U64( 0 ), U64( 1000 ) } )
    {
        std::atomic<U64> faults{ 0 }, done{ 0 };
        TestAnalyzer analyzer( [ & ]( TestAnalyzer& self ) {
            AnalyzerChannelData& scl = *self.GetAnalyzerChannelData( cScl );
            AnalyzerChannelData& sda = *self.GetAnalyzerChannelData( cSda );
            AnalyzerChannelData& laneData = *self.GetAnalyzerChannelData( lane );
            // The edge search on both lines, waiting until one has an edge delivered.
            const auto search = [ & ] {
                while( !scl.DoMoreTransitionsExistInCurrentData() && !sda.DoMoreTransitionsExistInCurrentData() )
                    sda.GetSampleOfNextEdge();
            };
            if( stand != 0 )
            {
                faults += scl.AdvanceToNextEdge() != stand;
                sda.AdvanceToAbsPosition( stand );
            }
            search();
            for( const U64 at : { stand, next } )
            {
                scl.AdvanceToAbsPosition( at );
                sda.AdvanceToAbsPosition( at );
                laneData.AdvanceToAbsPosition( at );
                faults += laneData.GetBitState() != laneLevel( at ) || laneData.GetSampleOfNextEdge() != at + 1;
            }
            done.store( 1 );
            for( ;; )
                search();
        } );
        standin::Session& host = analyzer.Host();
        host.AddChannel( cScl, BIT_HIGH );
        host.AddChannel( cSda, BIT_HIGH );
        host.AddChannel( lane, BIT_LOW );
        host.SetLeadChannels( { cScl, cSda } );
        host.SetBufferLimit( U64( 1 ) << 15 );
        host.StartWorker();
        const size_t mostBlocks = StreamInChunks( host, end, chunk, [ & ]( U64 from, U64 to ) {
            for( U64 sample = std::max<U64>( from, 1 ); sample < to; ++sample )
            {
                if( sample == stand || sample == next )
                    host.AddTransition( cScl, sample );
                host.AddTransition( lane, sample );
            }
        } );
        EXPECT_EQ( host.WorkerFailure(), "" );
        EXPECT_EQ( done.load(), 1u ) << stand;
        EXPECT_EQ( faults.load(), 0u ) << stand;
        // The lane up to SCL's next edge alone fills some 300 blocks.
        EXPECT_LE( mostBlocks, 12u ) << stand;
    }
}

// The worker needs data beyond the delivered chunk while a channel it never reads fills the
// buffer: the host must be let go on, or neither thread would move again.
TEST( StreamingTest, TheHostIsNotHeldBackWhileTheWorkerWaitsForData )
{
    const Channel noise( 7, 2 );
    using Body = void ( * )( AnalyzerChannelData& scl, AnalyzerChannelData& sda );
    const std::pair<const char*, Body> bodies[] = {
        { "edge on SDA", []( AnalyzerChannelData&, AnalyzerChannelData& sda ) { sda.AdvanceToNextEdge(); } },
        { "look-ahead on SDA",
          []( AnalyzerChannelData&, AnalyzerChannelData& sda ) {
              while( !sda.DoMoreTransitionsExistInCurrentData() )
                  sda.GetSampleOfNextEdge();
              sda.AdvanceToAbsPosition( sda.GetSampleOfNextEdge() );
          } },
        { "advance beyond the data",
          []( AnalyzerChannelData& scl, AnalyzerChannelData& ) { scl.AdvanceToAbsPosition( 20000 ); } } };
    for( const auto& [ name, body ] : bodies )
    {
        std::atomic<U64> reached{ 0 };
        TestAnalyzer analyzer( [ &, body = body ]( TestAnalyzer& self ) {
            AnalyzerChannelData& scl = *self.GetAnalyzerChannelData( cScl );
            AnalyzerChannelData& sda = *self.GetAnalyzerChannelData( cSda );
            body( scl, sda );
            reached.store( std::max( scl.GetSampleNumber(), sda.GetSampleNumber() ) );
            for( ;; )
                scl.AdvanceToNextEdge();
        } );
        standin::Session& host = analyzer.Host();
        host.AddChannel( cScl, BIT_HIGH );
        host.AddChannel( cSda, BIT_HIGH );
        host.AddChannel( noise, BIT_HIGH );
        host.SetBufferLimit( 1 );
        host.StartWorker();
        for( U64 i = 1; i <= 1000; ++i )
            host.AddTransition( noise, 10 * i );
        host.AddTransition( cScl, 5000 );
        host.Deliver( 10001 );
        EXPECT_TRUE( host.WaitForRoom( 30s ) ) << name;
        host.AddTransition( cSda, 20000 );
        host.AddTransition( cScl, 20000 );
        host.Deliver( 30000 );
        EXPECT_TRUE( host.WaitForRoom( 30s ) ) << name;
        host.Complete();
        ASSERT_TRUE( host.WaitUntilParked( 10s ) ) << name;
        EXPECT_EQ( reached.load(), 20000u ) << name;
        EXPECT_EQ( host.WorkerFailure(), "" ) << name;
    }
}

// A worker that neither consumes nor waits for data keeps the host waiting (a timeout, for the
// host's watchdog to judge by the progress); once it walks, the host may go on.
TEST( StreamingTest, TheHostWaitsForAWorkerThatHasDataToConsume )
{
    std::atomic<bool> go{ false };
    TestAnalyzer analyzer( [ & ]( TestAnalyzer& self ) {
        while( !go.load() )
            std::this_thread::sleep_for( 1ms );
        WalkEdges( self, []( U64, BitState, BitState ) {} );
    } );
    standin::Session& host = analyzer.Host();
    host.AddChannel( cScl, BIT_HIGH );
    host.AddChannel( cSda, BIT_HIGH );
    host.SetBufferLimit( 10 );
    for( U64 i = 1; i <= 100; ++i )
        host.AddTransition( i % 2 ? cScl : cSda, 3 * i );
    host.Deliver( 1000 );
    EXPECT_TRUE( host.WaitForRoom( 0ms ) ) << "no worker yet: nothing would make room";
    host.StartWorker();
    EXPECT_FALSE( host.WaitForRoom( 20ms ) );
    const U64 before = host.WorkerProgress();
    go.store( true );
    EXPECT_TRUE( host.WaitForRoom( 30s ) );
    EXPECT_GT( host.WorkerProgress(), before );
    host.Complete();
    ASSERT_TRUE( host.WaitUntilParked( 10s ) );
    EXPECT_TRUE( host.WaitForRoom( 0ms ) ) << "parked";
}
}
