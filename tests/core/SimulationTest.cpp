/*
 * Checks the simulation data generator by decoding the SDA and SCL transitions it produces back
 * into I2C-style transactions. These are then compared with the pattern the generator is expected
 * to repeat. Each cycle holds four three-byte transactions to 0x40, 0x41, 0x49 and 0x49, sometimes
 * preceded by a lone 0x24 byte decided by std::rand. The tests therefore seed rand and replay the
 * same draws. Timings are measured in half periods of rate / 800000 samples.
 */
#include "CoreTestSupport.h"
#include "core/I3cSimulationDataGenerator.h"
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

using namespace coretest;

namespace
{
// start and stop are the samples of the START and STOP edges. leftoverBits counts the bits read
// after the last full byte when the STOP came.
struct Transaction
{
    U64 start = 0;
    U64 stop = 0;
    std::vector<std::pair<U8, bool>> bytes; // value and ninth bit
    size_t leftoverBits = 0;
};

// Reads I2C transactions back from the simulated lines: START/STOP where SDA changes while SCL
// is high, one bit at each SCL rising edge.
std::vector<Transaction> ReadBus( SimulationChannelDescriptor& sda, SimulationChannelDescriptor& scl )
{
    std::vector<std::pair<U64, int>> edges; // sample, 0 SDA / 1 SCL
    for( U64 sample : sda.GetTransitions() )
        edges.emplace_back( sample, 0 );
    for( U64 sample : scl.GetTransitions() )
        edges.emplace_back( sample, 1 );
    // Sorting by sample would order a tie arbitrarily, and a tie would make START/STOP and data
    // bits ambiguous, hence the check that no two edges share a sample.
    std::sort( edges.begin(), edges.end() );
    for( size_t i = 1; i < edges.size(); ++i )
        EXPECT_NE( edges[ i ].first, edges[ i - 1 ].first ) << "SDA and SCL change at one sample";

    // Levels start from each line's initial state and flip on every transition, because a
    // transition is stored only as a sample.
    int level[ 2 ] = { sda.GetInitialBitState(), scl.GetInitialBitState() };
    std::vector<Transaction> transactions;
    std::vector<int> bits;
    for( const auto& edge : edges )
    {
        level[ edge.second ] ^= 1;
        // Bits are collected only once a START has opened a transaction. Eight bits make the byte,
        // MSB first, and the ninth is kept as the acknowledge bit, where low means acknowledged.
        if( edge.second == 1 && level[ 1 ] == 1 && !transactions.empty() )
        {
            bits.push_back( level[ 0 ] );
            if( bits.size() == 9 )
            {
                U8 value = 0;
                for( int i = 0; i < 8; ++i )
                    value = U8( ( value << 1 ) | bits[ i ] );
                transactions.back().bytes.emplace_back( value, bits[ 8 ] == 1 );
                bits.clear();
            }
        }
        else if( edge.second == 0 && level[ 1 ] == 1 )
        {
            // SDA falling while SCL is high opens a transaction, and SDA rising closes the last
            // one. Either way, partial bits are dropped, so a byte never spans a START or STOP.
            if( level[ 0 ] == 0 )
            {
                transactions.emplace_back();
                transactions.back().start = edge.first;
            }
            else if( !transactions.empty() )
            {
                transactions.back().stop = edge.first;
                transactions.back().leftoverBits = bits.size();
            }
            bits.clear();
        }
    }
    return transactions;
}

struct Simulation
{
    I3cAnalyzerSettings settings;
    I3cSimulationDataGenerator generator;
    SimulationChannelDescriptor* channels = nullptr;

    // The settings member is declared before the generator, so it exists when Initialize receives
    // its address and outlives the generator.
    explicit Simulation( U32 rate )
    {
        settings.LoadSettings( SettingsString( 0, 0 ).c_str() ); // SDA channel 1, SCL channel 0
        generator.Initialize( rate, &settings );
    }
    U32 Generate( U64 upTo, U32 rate )
    {
        // Points channels at the generator's descriptor array, which holds two entries here, SDA
        // first and then SCL.
        return generator.GenerateSimulationData( upTo, rate, &channels );
    }
};

// floor( x + 0.5 ) rounds halves up, so 1277.5 becomes 1278.
U64 RoundHalfUp( double value ) { return U64( std::floor( value + 0.5 ) ); }
}

TEST( Simulation, BothLinesIdleHighUntilTheFirstStartAt511HalfPeriods )
{
    for( U32 rate : { 2000000u, 8000000u, 10000000u } )
    {
        Simulation sim( rate );
        ASSERT_EQ( sim.Generate( 1000, rate ), 2u );
        SimulationChannelDescriptor& sda = sim.channels[ 0 ];
        SimulationChannelDescriptor& scl = sim.channels[ 1 ];
        EXPECT_EQ( sda.GetChannel(), Ch( 1 ) );
        EXPECT_EQ( scl.GetChannel(), Ch( 0 ) );
        EXPECT_EQ( sda.GetInitialBitState(), BIT_HIGH );
        EXPECT_EQ( scl.GetInitialBitState(), BIT_HIGH );
        ASSERT_FALSE( sda.GetTransitions().empty() ) << rate;
        ASSERT_FALSE( scl.GetTransitions().empty() ) << rate;
        // At 2 MHz a half period is 2.5 samples, and 511 of them give 1277.5, rounded to 1278.
        // That lies beyond the 1000 samples asked for, so generation must run past the requested
        // sample.
        const U64 start = RoundHalfUp( 511 * double( rate ) / 800000.0 );
        EXPECT_EQ( sda.GetTransitions()[ 0 ], start ) << rate;
        // SDA falls first while SCL is still high, which forms the START; SCL moves only
        // afterwards.
        EXPECT_GT( scl.GetTransitions()[ 0 ], start ) << rate;
    }
}

TEST( Simulation, CyclesOfFourTransactionsWithAcknowledgedBytesAndACountingWrite )
{
    const U32 rate = 2000000;
    const double halfPeriod = rate / 800000.0;
    Simulation sim( rate );
    // Asks for enough samples to hold at least 63 full cycles of four transactions, which is
    // checked below.
    sim.Generate( U64( 66 * 3300 * halfPeriod ), rate );
    auto transactions = ReadBus( sim.channels[ 0 ], sim.channels[ 1 ] );

    // The lone, unacknowledged 0x24 bytes come at random; the rest follows the cycle.
    std::vector<Transaction> cycle;
    for( const Transaction& t : transactions )
    {
        EXPECT_GT( t.stop, t.start );
        EXPECT_EQ( t.leftoverBits, 1u ); // the SCL rise that precedes the STOP
        if( t.bytes.size() == 1 )
        {
            EXPECT_EQ( t.bytes[ 0 ], std::make_pair( U8( 0x24 ), true ) );
            continue;
        }
        ASSERT_EQ( t.bytes.size(), 3u );
        // The address and the first data byte are acknowledged; the repeated data byte is not.
        EXPECT_FALSE( t.bytes[ 0 ].second );
        EXPECT_FALSE( t.bytes[ 1 ].second );
        EXPECT_TRUE( t.bytes[ 2 ].second );
        EXPECT_EQ( t.bytes[ 1 ].first, t.bytes[ 2 ].first ); // the data byte, sent twice
        cycle.push_back( t );
    }
    ASSERT_GE( cycle.size(), 4u * 63 );
    const U8 addresses[ 4 ] = { 0x40, 0x41, 0x49, 0x49 };
    for( size_t i = 0; i < cycle.size(); ++i )
    {
        EXPECT_EQ( cycle[ i ].bytes[ 0 ].first, addresses[ i % 4 ] ) << i;
        if( i % 4 == 0 ) // the write carries counter + 12, wrapping at 256
        {
            EXPECT_EQ( cycle[ i ].bytes[ 1 ].first, U8( i + 12 ) ) << i;
        }
        if( i % 4 == 2 && i + 1 < cycle.size() ) // the long gap after the third transaction
        {
            // The gap must be 2002 half periods, give or take one.
            EXPECT_NEAR( double( cycle[ i + 1 ].start - cycle[ i ].stop ) / halfPeriod, 2002.0, 1.0 ) << i;
        }
    }
}

TEST( Simulation, EveryByteFollowsTheCounterAndTheRandomCallsInOrder )
{
    const U32 rate = 2000000;
    // Seeding before the generator is built makes its rand draws match the replay below, which
    // reseeds the same way.
    std::srand( 2024 );
    Simulation sim( rate );
    sim.Generate( U64( 40 * 3300 * ( rate / 800000.0 ) ), rate );
    const auto transactions = ReadBus( sim.channels[ 0 ], sim.channels[ 1 ] );

    // Replays the generator: per cycle one draw for the lone byte, then one for each read.
    typedef std::vector<std::pair<U8, bool>> Bytes;
    std::vector<Bytes> expected;
    std::srand( 2024 );
    size_t lone = 0;
    for( int c = 0; expected.size() < transactions.size(); c += 4 )
    {
        if( std::rand() % 20 == 0 )
        {
            expected.push_back( { { 0x24, true } } );
            ++lone;
        }
        // Braced initializers evaluate left to right, so the three reads draw in order. U8 then
        // wraps each sum: with c = 0 and a draw giving 10, 1 + 10 - 43 = -32 is sent as 224.
        const int data[ 4 ] = { c + 12, c + 1 + std::rand() % 100 - 43, c + 2 + std::rand() % 100,
                                c + 3 + std::rand() % 100 + 16 };
        const U8 address[ 4 ] = { 0x40, 0x41, 0x49, 0x49 };
        for( int t = 0; t < 4; ++t )
            expected.push_back( { { address[ t ], false }, { U8( data[ t ] ), false }, { U8( data[ t ] ), true } } );
    }
    // The last replayed cycle may run past what was generated, and trimming aligns both lists.
    expected.resize( transactions.size() );
    ASSERT_GE( transactions.size(), 150u );
    // Without a lone byte, the path where it shifts the cycle would go untested.
    ASSERT_GT( lone, 0u ) << "pick a seed that draws a lone byte";
    for( size_t i = 0; i < transactions.size(); ++i )
        EXPECT_EQ( transactions[ i ].bytes, expected[ i ] ) << "transaction " << i;
}

TEST( Simulation, RequestsInPiecesContinueWhereThePreviousStopped )
{
    const U32 rate = 4000000;
    const U64 target = 2000000;
    std::srand( 7 );
    Simulation whole( rate );
    // Both runs are seeded with 7, so they draw the same numbers. The piecewise run must carry its
    // state across calls and yield identical transitions.
    whole.Generate( target, rate );
    std::srand( 7 );
    Simulation pieces( rate );
    for( U64 upTo : { target / 3, 2 * target / 3, target } )
        pieces.Generate( upTo, rate );
    EXPECT_EQ( pieces.channels[ 0 ].GetTransitions(), whole.channels[ 0 ].GetTransitions() );
    EXPECT_EQ( pieces.channels[ 1 ].GetTransitions(), whole.channels[ 1 ].GetTransitions() );
}

TEST( Simulation, ZeroSampleRateEndsWithoutHanging )
{
    Simulation sim( 0 );
    // A zero rate still yields both channels and returns instead of looping.
    EXPECT_EQ( sim.Generate( 1000000, 0 ), 2u );
}
