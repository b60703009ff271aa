// The line decoder at the edges of its rules: SDA changing on the SCL edge's own sample, SDA
// toggles that do or do not form a pattern, a capture that starts inside a word, and noise.
#include "DdrTestBus.h"
#include <functional>
#include <gtest/gtest.h>
#include <random>

using Strings = std::vector<std::string>;

namespace
{
const U64 cRate = 100000000;

// Drives a 20-bit value bit by bit (SDA half-way between the SCL edges), calling `afterEdge`
// with the bit's index and level right after the SCL edge that samples it.
void DriveWord( BusWaveform& bus, U32 value, const std::function<void( int, int )>& afterEdge )
{
    for( int i = 0; i < 20; ++i )
    {
        const int bit = ( value >> ( 19 - i ) ) & 1;
        bus.AdvancePeriods( 0.25 );
        bus.Set( BusWaveform::SDA, bit );
        bus.AdvancePeriods( 0.25 );
        bus.Set( BusWaveform::SCL, i % 2 == 0 ? BIT_HIGH : BIT_LOW );
        afterEdge( i, bit );
    }
}
}

TEST( DdrLine, SdaChangesOffTheBitSamplesLeaveTheWordIntact )
{
    // SDA changing on the very sample of an SCL edge: the bit is the level before. SDA pulses
    // while SCL is high (a STOP and a START to an SDR decoder): nothing inside a word.
    const U16 data = 0x20A0;
    const U32 value = DdrWaveform::WordValue( data, DdrWaveform::ParityBits( data ), 0x1 );
    struct Case
    {
        const char* name;
        std::function<void( BusWaveform&, int, int )> afterEdge;
    };
    const auto changeOnEdge = []( int edge ) {
        return [edge]( BusWaveform& bus, int i, int bit ) {
            if( i == edge )
                bus.Set( BusWaveform::SDA, 1 - bit );
        };
    };
    const Case cases[] = { { "SDA changes on a rising edge's sample", changeOnEdge( 4 ) },
                           { "SDA changes on a falling edge's sample", changeOnEdge( 7 ) },
                           { "SDA pulses while SCL is high", []( BusWaveform& bus, int i, int bit ) {
                                if( i % 2 != 0 )
                                    return;
                                bus.AdvancePeriods( 0.05 );
                                bus.Set( BusWaveform::SDA, 1 - bit );
                                bus.AdvancePeriods( 0.05 );
                                bus.Set( BusWaveform::SDA, bit );
                            } } };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.name );
        DdrTestBus t( cRate );
        DriveWord( t.bus, value, [&]( int i, int bit ) { c.afterEdge( t.bus, i, bit ); } );
        t.ddr.CrcWord( DdrWaveform::cCrcToken, DdrWaveform::Crc5( { data } ) );
        t.ddr.Restart();
        const DecodeResult r = t.Decode();
        ASSERT_EQ( ( Strings{ "DDR CMD", "DDR CRC", "DDR HDR R-START" } ), FrameTypes( r ) );
        EXPECT_EQ( value, r.frames[ 0 ].mData1 );
        EXPECT_EQ( 0, r.frames[ 0 ].mFlags );
        EXPECT_EQ( 0, r.frames[ 1 ].mFlags );
        for( const auto& m : r.markers )
            EXPECT_NE( AnalyzerResults::Stop, m.kind );
    }
}

TEST( DdrLine, SdaTogglesWhileSclLowAfterACrcWord )
{
    struct Case
    {
        int toggles;
        Strings frames;
    };
    // SDA is low after the CRC word, so n toggles make n / 2 falls. Four or five toggles are
    // a restart, four or five falls an exit, anything else data.
    const Strings restart = { "DDR CMD", "DDR CRC", "DDR HDR R-START" };
    const Strings exit = { "DDR CMD", "DDR CRC", "DDR HDR EXIT" };
    const Strings none = { "DDR CMD" };
    const Case cases[] = { { 2, none },    { 3, none }, { 4, restart }, { 5, restart }, { 6, none },
                           { 8, exit },    { 9, exit }, { 10, exit },   { 11, exit },   { 12, none },
                           { 260, none },  { 520, none } }; // counts past 255 must not wrap into a pattern
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.toggles );
        DdrTestBus t( cRate );
        t.ddr.Command( false, 0x20, 0x50 );
        t.ddr.CrcWord();
        ASSERT_EQ( BIT_LOW, t.bus.Level( BusWaveform::SDA ) );
        t.ddr.SdaToggles( c.toggles );
        t.bus.AdvancePeriods( 0.5 );
        t.bus.Set( BusWaveform::SCL, BIT_LOW );
        const DecodeResult r = t.Decode();
        EXPECT_EQ( c.frames, FrameTypes( r ) );
    }
}

TEST( DdrLine, CaptureStartingInsideAWordResynchronisesAtAPattern )
{
    DdrTestBus t( cRate );
    t.ddr.Bits( 0x2, 2 );      // the tail of a word the capture missed
    t.ddr.Word( 0x1234 );      // read two bits out of step
    t.ddr.CrcWord();           // the pattern after it ends the odd word
    t.ddr.Restart();
    t.ddr.Command( false, 0x20, 0x50 );
    t.ddr.Word( 0xABCD );
    t.ddr.CrcWord();
    t.ddr.Exit();
    t.ddr.Stop();
    const DecodeResult r = t.Decode();

    const Strings types = FrameTypes( r );
    ASSERT_GE( types.size(), 6u );
    EXPECT_EQ( ( Strings{ "DDR HDR R-START", "DDR CMD", "DDR DATA", "DDR CRC", "DDR HDR EXIT", "DDR STOP" } ),
               Strings( types.end() - 6, types.end() ) );
    EXPECT_EQ( 0, r.frames[ r.frames.size() - 3 ].mFlags );
}

TEST( DdrLine, NoiseNeverStopsTheDecoder )
{
    for( unsigned seed = 1; seed <= 4; ++seed )
    {
        SCOPED_TRACE( seed );
        std::mt19937 random( seed );
        DdrTestBus t( cRate );
        for( int i = 0; i < 20000; ++i )
        {
            t.bus.AdvanceSamples( 1 + random() % 6 );
            const int line = random() % 3 ? BusWaveform::SDA : BusWaveform::SCL;
            t.bus.Set( BusWaveform::Line( line ), t.bus.Level( BusWaveform::Line( line ) ) == BIT_HIGH ? 0 : 1 );
        }
        const DecodeResult r = t.Decode();
        for( const Frame& f : r.frames )
            EXPECT_LE( f.mStartingSampleInclusive, f.mEndingSampleInclusive );
        EXPECT_EQ( r.frames.size(), r.table.size() );
    }
}

TEST( DdrLine, ExitPatternRightAfterAWholeWordIsNotAnExit )
{
    // Right after a 20-bit word no bit of the next word has been taken, so SDA toggles are not
    // counted: the closing SCL rise takes the next word's first bit (SDA low: 0).
    DdrTestBus t( cRate );
    t.ddr.Command( false, 0x20, 0x50 );
    t.ddr.Word( 0x1234 );
    t.ddr.Exit();
    t.ddr.Bits( 0x5A5A5, 19 );
    const DecodeResult r = t.Decode();

    ASSERT_EQ( ( Strings{ "DDR CMD", "DDR DATA", "DDR DATA" } ), FrameTypes( r ) );
    EXPECT_EQ( 0x5A5A5u, r.frames[ 2 ].mData1 );
    for( const auto& m : r.markers )
        EXPECT_NE( AnalyzerResults::Stop, m.kind );
}
