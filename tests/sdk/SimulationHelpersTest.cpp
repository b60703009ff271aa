// Simulation helpers: drift-free clock positions, descriptor handles, bit order.
#include <SimulationChannelDescriptor.h>
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace
{
TEST( SimulationHelpersTest, ClockHalfPeriodsDoNotDrift )
{
    struct Case
    {
        U32 sampleRate;
        double frequency;
        std::vector<double> multiples;
        std::vector<U32> steps;
    };
    const Case cases[] = {
        { 10000000, 400000.0, { 1, 1, 1, 1 }, { 13, 12, 13, 12 } },
        { 3000000, 400000.0, { 1, 1, 1, 1 }, { 4, 4, 3, 4 } }, // 3.75 samples a half period
        { 10000000, 400000.0, { 0.5, 0.5, 0.5, 0.5, 10 }, { 6, 7, 6, 6, 125 } },
        { 2000000, 400000.0, { 10, 500, 1 }, { 25, 1250, 3 } },
    };
    for( const Case& c : cases )
    {
        ClockGenerator clock;
        clock.Init( c.frequency, c.sampleRate );
        std::vector<U32> steps;
        for( double multiple : c.multiples )
            steps.push_back( clock.AdvanceByHalfPeriod( multiple ) );
        EXPECT_EQ( steps, c.steps ) << c.sampleRate;
    }

    // A long run lands exactly where the total says.
    ClockGenerator clock;
    clock.Init( 400000.0, 3000000 );
    U64 total = 0;
    for( int i = 0; i < 1000001; ++i )
        total += clock.AdvanceByHalfPeriod( i % 2 ? 1.5 : 0.5 );
    EXPECT_EQ( total, U64( std::floor( ( 500000 * 1.5 + 500001 * 0.5 ) * 3.75 + 0.5 ) ) );
}

TEST( SimulationHelpersTest, DescriptorsOfAGroupStayValidAndShareTheirChannel )
{
    SimulationChannelDescriptorGroup group;
    SimulationChannelDescriptor* sda = group.Add( Channel( 0, 1 ), 1000000, BIT_HIGH );
    std::vector<SimulationChannelDescriptor*> more;
    for( U32 i = 0; i < 100; ++i )
        more.push_back( group.Add( Channel( 1, i ), 1000000, BIT_LOW ) );
    EXPECT_EQ( group.GetCount(), 101u );

    group.AdvanceAll( 10 );
    sda->Transition();
    sda->TransitionIfNeeded( BIT_LOW ); // already low
    sda->Advance( 5 );
    sda->TransitionIfNeeded( BIT_HIGH );
    more.back()->Transition();

    SimulationChannelDescriptor& first = group.GetArray()[ 0 ];
    EXPECT_EQ( first.GetChannel(), Channel( 0, 1 ) );
    EXPECT_EQ( first.GetSampleRate(), 1000000u );
    EXPECT_EQ( first.GetInitialBitState(), BIT_HIGH );
    EXPECT_EQ( first.GetTransitions(), ( std::vector<U64>{ 10, 15 } ) );
    EXPECT_EQ( first.GetCurrentBitState(), BIT_HIGH );
    EXPECT_EQ( first.GetCurrentSampleNumber(), 15u );
    EXPECT_EQ( group.GetArray()[ 100 ].GetTransitions(), std::vector<U64>{ 10 } );
    EXPECT_EQ( group.GetArray()[ 100 ].GetCurrentSampleNumber(), 10u );
}

TEST( SimulationHelpersTest, TransitionsAtOneSampleCancelAndAtSampleZeroSetTheStartLevel )
{
    SimulationChannelDescriptor line;
    line.SetInitialBitState( BIT_HIGH );
    line.Transition(); // at sample 0: the line starts low
    EXPECT_EQ( line.GetInitialBitState(), BIT_LOW );
    line.Advance( 4 );
    line.Transition();
    line.Transition(); // back at once: no pulse
    EXPECT_TRUE( line.GetTransitions().empty() );
    EXPECT_EQ( line.GetCurrentBitState(), BIT_LOW );
}

// A host that streams the simulation drops what it has read; the line goes on as if it had not.
TEST( SimulationHelpersTest, DroppedTransitionsKeepTheLevelAndOnlySettledOnesGo )
{
    SimulationChannelDescriptor line;
    line.SetInitialBitState( BIT_HIGH );
    for( U32 i = 0; i < 3; ++i )
    {
        line.Advance( 10 );
        line.Transition(); // at 10, 20, 30: low, high, low
    }
    line.DropTransitions( 5 ); // the one at 30, the current sample, stays
    EXPECT_EQ( line.GetTransitions(), std::vector<U64>{ 30 } );
    line.Transition(); // and is still cancelled by a change there
    EXPECT_TRUE( line.GetTransitions().empty() );
    EXPECT_EQ( line.GetCurrentBitState(), BIT_HIGH );
    line.Advance( 5 );
    line.Transition();
    EXPECT_EQ( line.GetTransitions(), std::vector<U64>{ 35 } );
    // Two dropped and one held: an odd count, so the line stands opposite its start level.
    line.SetInitialBitState( BIT_HIGH );
    EXPECT_EQ( line.GetCurrentBitState(), BIT_LOW );
    EXPECT_EQ( line.GetInitialBitState(), BIT_HIGH );
}

TEST( SimulationHelpersTest, BitExtractorAndDataBuilderAreInverse )
{
    for( auto order : { AnalyzerEnums::MsbFirst, AnalyzerEnums::LsbFirst } )
        for( U32 bits : { 1u, 8u, 9u, 64u } )
        {
            const U64 value = 0xA5C3F00F12345679ull & ( bits == 64 ? ~0ull : ( 1ull << bits ) - 1 );
            BitExtractor extractor( value, order, bits );
            U64 rebuilt = ~0ull;
            DataBuilder builder;
            builder.Reset( &rebuilt, order, bits );
            for( U32 i = 0; i < bits; ++i )
                builder.AddBit( extractor.GetNextBit() );
            EXPECT_EQ( rebuilt, value ) << order << " " << bits;
        }
    BitExtractor msb( 0x80, AnalyzerEnums::MsbFirst, 8 );
    EXPECT_EQ( msb.GetNextBit(), BIT_HIGH );
    EXPECT_EQ( msb.GetNextBit(), BIT_LOW );
    BitExtractor lsb( 0x80, AnalyzerEnums::LsbFirst, 8 );
    EXPECT_EQ( lsb.GetNextBit(), BIT_LOW );
}
}
