// The channel cursors on the host's thread: levels, next edges, advancing, delivery.
#include "TestAnalyzer.h"
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace
{
// Each test gets a fresh analyzer whose worker body does nothing, with two channels on its host:
// cScl starting high and cSda starting low. The test thread feeds, delivers and completes the
// capture itself, then reads through the cursors.
class ChannelCursorTest : public ::testing::Test
{
  protected:
    // host is a reference taken from analyzer, so analyzer must be built first; the members are
    // declared in that order (analyzer, then host), which makes this initializer list valid.
    ChannelCursorTest() : analyzer( []( TestAnalyzer& ) {} ), host( analyzer.Host() )
    {
        host.AddChannel( cScl, BIT_HIGH );
        host.AddChannel( cSda, BIT_LOW );
    }

    // Samples go to one channel in the order given, and each must be later than that channel's
    // last one, or AddTransition throws (see FeedingMistakesAreRefused).
    void Add( const Channel& channel, std::initializer_list<U64> samples )
    {
        for( U64 sample : samples )
            host.AddTransition( channel, sample );
    }
    // These dereference without a null check, so they serve only the two channels the constructor
    // added.
    AnalyzerChannelData& Scl() { return *analyzer.GetAnalyzerChannelData( cScl ); }
    AnalyzerChannelData& Sda() { return *analyzer.GetAnalyzerChannelData( cSda ); }

    TestAnalyzer analyzer;
    standin::Session& host;
};

TEST_F( ChannelCursorTest, OneObjectPerChannelAndNoneForOthers )
{
    // Repeated lookups give the same pointer, because the analyzer keeps one cursor object per
    // added channel.
    EXPECT_EQ( analyzer.GetAnalyzerChannelData( cScl ), &Scl() );
    EXPECT_NE( &Scl(), &Sda() );
    // A channel never added and the undefined channel both give null, not a fresh cursor.
    EXPECT_EQ( analyzer.GetAnalyzerChannelData( Channel( 7, 2 ) ), nullptr );
    EXPECT_EQ( analyzer.GetAnalyzerChannelData( UndefinedChannel() ), nullptr );
}

TEST_F( ChannelCursorTest, LevelsAndEdgesAlongTheCapture )
{
    // From high, SCL goes low at 10, high at 20 and low at 30.
    Add( cScl, { 10, 20, 30 } );
    host.Deliver( 100 );
    AnalyzerChannelData& scl = Scl();
    // Before any advance, the cursor stands at sample 0 at the channel's initial level.
    EXPECT_EQ( scl.GetSampleNumber(), 0u );
    EXPECT_EQ( scl.GetBitState(), BIT_HIGH );
    EXPECT_EQ( Sda().GetBitState(), BIT_LOW );

    struct Case
    {
        U64 position;
        BitState level;
        U64 nextEdge;
    };
    // The level at a position counts every edge at or below it, and the next edge is the first one
    // strictly after it. For example, at 9 no edge has passed (high, next 10), while at 10 that
    // edge has been taken (low, next 20).
    for( const Case& c : { Case{ 9, BIT_HIGH, 10 }, Case{ 10, BIT_LOW, 20 }, Case{ 15, BIT_LOW, 20 },
                           Case{ 20, BIT_HIGH, 30 }, Case{ 29, BIT_HIGH, 30 } } )
    {
        scl.AdvanceToAbsPosition( c.position );
        EXPECT_EQ( scl.GetSampleNumber(), c.position );
        EXPECT_EQ( scl.GetBitState(), c.level ) << c.position;
        EXPECT_TRUE( scl.DoMoreTransitionsExistInCurrentData() ) << c.position;
        EXPECT_EQ( scl.GetSampleOfNextEdge(), c.nextEdge ) << c.position;
        EXPECT_EQ( scl.GetSampleNumber(), c.position ) << "the next-edge query keeps the cursor";
    }
    // An advance to an earlier sample leaves the cursor where it was.
    scl.AdvanceToAbsPosition( 5 ); // backward: ignored
    EXPECT_EQ( scl.GetSampleNumber(), 29u );
    // The cursor moves onto the edge and returns its sample, and the level flips. No delivered
    // edge remains after 30.
    EXPECT_EQ( scl.AdvanceToNextEdge(), 30u );
    EXPECT_EQ( scl.GetBitState(), BIT_LOW );
    EXPECT_FALSE( scl.DoMoreTransitionsExistInCurrentData() );
}

TEST_F( ChannelCursorTest, OnlyDeliveredTransitionsAreVisible )
{
    Add( cSda, { 10, 50 } );
    // Deliver(n) makes visible only the transitions below n.
    host.Deliver( 50 ); // 50 itself is not delivered yet
    AnalyzerChannelData& sda = Sda();
    EXPECT_EQ( sda.AdvanceToNextEdge(), 10u );
    EXPECT_FALSE( sda.DoMoreTransitionsExistInCurrentData() );
    // Delivering to 51 exposes the edge at 50.
    host.Deliver( 51 );
    // More delivered: the next-edge query answers at once without waiting.
    EXPECT_EQ( sda.GetSampleOfNextEdge(), 50u );
    EXPECT_TRUE( sda.DoMoreTransitionsExistInCurrentData() );
}

TEST_F( ChannelCursorTest, NextEdgeAnswersTheDeliveredEndWhenOnlyAnotherChannelMoved )
{
    Add( cSda, { 10 } );
    host.Deliver( 20 );
    Sda().AdvanceToAbsPosition( 15 );
    EXPECT_FALSE( Sda().DoMoreTransitionsExistInCurrentData() );
    Add( cScl, { 25, 30 } );
    host.Deliver( 40 );
    // SDA has no edge of its own up to the delivered end, so its next-edge query answers that end,
    // 40.
    EXPECT_EQ( Sda().GetSampleOfNextEdge(), 40u );
    EXPECT_TRUE( Scl().DoMoreTransitionsExistInCurrentData() );
    EXPECT_EQ( Scl().GetSampleOfNextEdge(), 25u );
}

TEST_F( ChannelCursorTest, AdvancingPastACompleteCaptureTakesEveryEdge )
{
    Add( cScl, { 5, 6, 7 } );
    host.Deliver( 10 );
    host.Complete();
    // Past a completed capture the advance takes all three edges, high to low to high to low, and
    // lands on the position asked for.
    Scl().AdvanceToAbsPosition( 1000000 );
    EXPECT_EQ( Scl().GetSampleNumber(), 1000000u );
    EXPECT_EQ( Scl().GetBitState(), BIT_LOW );
    EXPECT_FALSE( Scl().DoMoreTransitionsExistInCurrentData() );
}

TEST_F( ChannelCursorTest, CompleteMakesTransitionsBeyondTheLastDeliveryVisible )
{
    // The edge at 500 lies beyond the delivered end of 10; Complete alone exposes it.
    Add( cScl, { 5, 500 } );
    host.Deliver( 10 );
    host.Complete();
    EXPECT_EQ( Scl().AdvanceToNextEdge(), 5u );
    EXPECT_EQ( Scl().AdvanceToNextEdge(), 500u );
}

TEST_F( ChannelCursorTest, LongCapturesAcrossStorageBlocks )
{
    // Far more transitions than one storage block or one cursor cache holds, delivered in two
    // parts that end inside a cache's range.
    constexpr U64 count = 300000, firstPart = 200000;
    // Edge i lies at sample 3i, so edges from 3 to 900000 alternate the level from high.
    for( U64 i = 1; i <= count; ++i )
        host.AddTransition( cScl, 3 * i );
    // This exposes edges 1 to 200000, since 3 × 200000 = 600000 is below 600001.
    host.Deliver( 3 * firstPart + 1 );
    const size_t blocksOfAll = host.TransitionBlocksHeld();
    EXPECT_GE( blocksOfAll, 5u );
    AnalyzerChannelData& scl = Scl();
    // 370369 passes edges 1..123456, an even count, so the line is back to high; the next edge is
    // at 370371.
    scl.AdvanceToAbsPosition( 3 * 123456 + 1 ); // one jump over many blocks
    EXPECT_EQ( scl.GetBitState(), BIT_HIGH );   // an even number of changes from high
    EXPECT_EQ( scl.GetSampleOfNextEdge(), 3u * 123457 );
    // edges counts the edges passed so far. walk checks that each edge lands at 3 × edges and that
    // an odd count leaves the line low.
    U64 edges = 123456;
    auto walk = [ & ] {
        while( scl.DoMoreTransitionsExistInCurrentData() )
        {
            const U64 edge = scl.AdvanceToNextEdge();
            ++edges;
            ASSERT_EQ( edge, 3 * edges );
            ASSERT_EQ( scl.GetBitState(), edges % 2 ? BIT_LOW : BIT_HIGH );
        }
    };
    walk();
    EXPECT_EQ( edges, firstPart );
    EXPECT_LT( host.TransitionBlocksHeld(), blocksOfAll ) << "blocks behind the cursor are handed back";
    host.Deliver( 3 * count + 1 );
    // Once a cursor said "no more", the others keep that view until a next-edge query moves it.
    EXPECT_FALSE( scl.DoMoreTransitionsExistInCurrentData() );
    // The query takes in the newly delivered edges: the next one is edge 200001, at 600003.
    EXPECT_EQ( scl.GetSampleOfNextEdge(), 3 * firstPart + 3 );
    walk();
    EXPECT_EQ( edges, count );
    EXPECT_EQ( host.TransitionBlocksHeld(), 1u ) << "only the block the host writes next";
}

// 20003 channels: indices of the form 4k+3, the same index under another first number and as an
// analog channel, and an index near the top of U32. Initial levels alternate by position c.
TEST( ChannelLookupTest, ManyChannelsWithLargeSparseIndices )
{
    TestAnalyzer analyzer( []( TestAnalyzer& ) {} );
    standin::Session& host = analyzer.Host();
    std::vector<Channel> channels;
    for( U32 i = 0; i < 20000; ++i )
        channels.emplace_back( 0, i * 4 + 3 ); // 3, 7, ... 79,999
    channels.emplace_back( 1, 79999 );
    channels.emplace_back( 0, 79999, ANALOG_CHANNEL );
    channels.emplace_back( 0, 0xFFFFFFFEu );
    for( size_t c = 0; c < channels.size(); ++c )
        host.AddChannel( channels[ c ], c % 2 ? BIT_HIGH : BIT_LOW );
    // Alternating channels, so that no "same as last time" shortcut answers.
    const size_t fed[] = { 19999, 20000, 20001, 20002, 0, 12345 };
    for( size_t c : fed )
        host.AddTransition( channels[ c ], 100 + c );
    host.Deliver( 100000 );
    for( size_t c : fed )
    {
        AnalyzerChannelData* data = analyzer.GetAnalyzerChannelData( channels[ c ] );
        ASSERT_NE( data, nullptr ) << c;
        EXPECT_EQ( data->GetBitState(), c % 2 ? BIT_HIGH : BIT_LOW ) << c;
        EXPECT_EQ( data->AdvanceToNextEdge(), 100 + c ) << c;
        EXPECT_FALSE( data->DoMoreTransitionsExistInCurrentData() ) << c;
    }
    // 79998 is not of the form 4k+3, and first number 1 was added only with index 79999, so both
    // lookups find nothing.
    EXPECT_EQ( analyzer.GetAnalyzerChannelData( Channel( 0, 79998 ) ), nullptr );
    EXPECT_EQ( analyzer.GetAnalyzerChannelData( Channel( 1, 3 ) ), nullptr );
    // A transition for an unknown channel and a second AddChannel for a known one are both
    // refused.
    EXPECT_THROW( host.AddTransition( Channel( 0, 79998 ), 200000 ), std::invalid_argument );
    EXPECT_THROW( host.AddChannel( Channel( 0, 79999 ), BIT_LOW ), std::invalid_argument );
}

TEST_F( ChannelCursorTest, FeedingMistakesAreRefused )
{
    Add( cScl, { 10 } );
    // A repeated sample, an earlier sample, a transition at sample 0 and an unknown channel are
    // each refused.
    EXPECT_THROW( host.AddTransition( cScl, 10 ), std::invalid_argument );
    EXPECT_THROW( host.AddTransition( cScl, 9 ), std::invalid_argument );
    EXPECT_THROW( host.AddTransition( cSda, 0 ), std::invalid_argument );
    EXPECT_THROW( host.AddTransition( Channel( 7, 5 ), 20 ), std::invalid_argument );
    host.Deliver( 100 );
    // Once delivered to 100, a channel accepts transitions only at or after 100. It refuses a
    // re-added channel, and after Complete any transition is a logic_error.
    EXPECT_THROW( host.AddTransition( cSda, 99 ), std::invalid_argument );
    EXPECT_NO_THROW( host.AddTransition( cSda, 100 ) );
    EXPECT_THROW( host.AddChannel( cSda, BIT_LOW ), std::invalid_argument );
    host.Complete();
    EXPECT_THROW( host.AddTransition( cSda, 200 ), std::logic_error );
}
}
