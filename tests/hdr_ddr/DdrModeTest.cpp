// HDR-DDR between SDR traffic: entry on ENTHDR0, the return to SDR after the STOP, and the
// CCCs cut short by an exit, an abort, an incomplete word or a restart. A pattern always
// closes a word of its own (a CRC word, an abort or an incomplete word), so that is what the
// CCC phases meet first.
#include "DdrTestBus.h"
#include "core/I3cDefinitions.h"
#include <functional>
#include <gtest/gtest.h>

using Strings = std::vector<std::string>;

namespace
{
const U64 cRate = 250000000;
const Strings cSdrWrite = { "START", "ADDRESS", "DATA", "STOP" };

// An I3C private write in SDR: START, address 0x50 W, one data byte, STOP.
void SdrWrite( SdrWaveform& bus )
{
    bus.Idle( 4 );
    bus.Start();
    bus.Address( 0x50, false );
    bus.Write( 0x12 );
    bus.Stop();
    bus.Idle( 4 );
}

// The broadcast ENTHDR0 CCC; the bus is in HDR-DDR once its T-bit clock falls.
void EnterHdrDdr( SdrWaveform& bus, DdrWaveform& ddr )
{
    bus.Idle( 4 );
    bus.Start();
    bus.Address( 0x7E, false );
    bus.Write( 0x20 );
    ddr.Enter();
}

Strings Concat( Strings a, const Strings& b )
{
    a.insert( a.end(), b.begin(), b.end() );
    return a;
}

void ExpectDdrChecksPassed( const DecodeResult& r )
{
    for( const Frame& f : r.frames )
    {
        if( I3C::GetDecodingMode( f.mType ) == I3C::HdrDdr )
        {
            EXPECT_EQ( 0, f.mFlags );
        }
    }
}

// No marker that flags a fault on the lines (error square, X, error X).
void ExpectNoErrorMarkers( const DecodeResult& r )
{
    for( const auto& m : r.markers )
        EXPECT_TRUE( m.kind != AnalyzerResults::ErrorSquare && m.kind != AnalyzerResults::X &&
                     m.kind != AnalyzerResults::ErrorX )
            << "marker " << m.kind << " at " << m.sample;
}
}

TEST( DdrModes, StopReturnsToSdr )
{
    DdrTestBus t( cRate );
    t.ddr.Command( false, 0x20, 0x50 );
    t.ddr.Word( 0x1234 );
    t.ddr.CrcWord();
    t.ddr.Exit();
    t.ddr.Stop();
    SdrWrite( t.bus );
    const DecodeResult r = t.Decode();

    EXPECT_EQ( Concat( { "DDR CMD", "DDR DATA", "DDR CRC", "DDR HDR EXIT", "DDR STOP" }, cSdrWrite ), FrameTypes( r ) );
    ExpectNoErrorMarkers( r );
}

TEST( DdrModes, EnthdrZeroEntersAndEachVisitDecodes )
{
    SdrWaveform bus( cRate, 12.5e6 );
    DdrWaveform ddr( bus );
    bus.Idle( 4 );
    Strings expected;
    for( int visit = 0; visit < 2; ++visit )
    {
        EnterHdrDdr( bus, ddr );
        ddr.Command( visit == 1, 0x20, 0x50 );
        ddr.Word( 0x1234 );
        ddr.CrcWord();
        ddr.Exit();
        ddr.Stop();
        SdrWrite( bus );
        expected = Concat( expected, { "START", "I3C BC ADDR", "CCC CMD", "DDR CMD", "DDR DATA", "DDR CRC",
                                       "DDR HDR EXIT", "DDR STOP" } );
        expected = Concat( expected, cSdrWrite );
    }
    bus.AdvancePeriods( 4 );
    const DecodeResult r = RunDecoder( bus.ToCapture() );

    EXPECT_EQ( expected, FrameTypes( r ) );
    ExpectDdrChecksPassed( r );
    ExpectNoErrorMarkers( r );

    // The SDR transfer after each visit reads as it does on a bus that never left SDR (START
    // and STOP carry the latest byte, so only the address and data frames are compared whole).
    SdrWaveform plain( cRate, 12.5e6 );
    SdrWrite( plain );
    const DecodeResult sdr = RunDecoder( plain.ToCapture() );
    ASSERT_EQ( cSdrWrite, FrameTypes( sdr ) );
    for( size_t at : { size_t( 8 ), size_t( 20 ) } )
        for( size_t k = 0; k < cSdrWrite.size(); ++k )
        {
            EXPECT_EQ( sdr.bubbles[ k ], r.bubbles[ at + k ] ) << at + k;
            if( k == 1 || k == 2 )
            {
                EXPECT_EQ( sdr.frames[ k ].mData1, r.frames[ at + k ].mData1 ) << at + k;
                EXPECT_EQ( sdr.frames[ k ].mFlags, r.frames[ at + k ].mFlags ) << at + k;
            }
        }

    // The same capture delivered in small pieces decodes the same.
    for( U64 chunk : { 1, 13, 64 } )
    {
        SCOPED_TRACE( chunk );
        DecodeOptions options = TestDecodeOptions();
        options.chunkSamples = chunk;
        ExpectSameDecode( r, RunDecoder( bus.ToCapture(), options ) );
    }
}

TEST( DdrModes, CccCutShortLeavesHdrDdr )
{
    using Build = std::function<void( DdrWaveform& )>;
    const auto indicator = []( DdrWaveform& d ) { d.Command( false, 0x00, 0x7E ); };
    const auto broadcast = [&]( DdrWaveform& d ) {
        indicator( d );
        d.CccCommand( 0x01, 0x00 );
    };
    const auto direct = [&]( DdrWaveform& d ) {
        indicator( d );
        d.CccCommand( 0x8D, 0x00 );
    };
    const auto exitStop = []( DdrWaveform& d ) {
        d.Exit();
        d.Stop();
    };
    struct Case
    {
        const char* name;
        Build build;
        Strings frames;
    };
    const Case cases[] = {
        { "exit after a CRC word right after the CCC indicator",
          [&]( DdrWaveform& d ) {
              indicator( d );
              d.CrcWord(); // not shown: the CCC command word is awaited
              exitStop( d );
          },
          { "DDR CCC IND", "DDR HDR EXIT", "DDR STOP" } },
        { "abort after the CCC indicator",
          [&]( DdrWaveform& d ) {
              indicator( d );
              d.Abort( 0x2 );
              exitStop( d );
          },
          { "DDR CCC IND", "DDR ABORT", "DDR HDR EXIT", "DDR STOP" } },
        { "incomplete word right after the CCC indicator",
          [&]( DdrWaveform& d ) {
              indicator( d );
              d.Bits( 0x2D, 6 );
              exitStop( d );
          },
          { "DDR CCC IND", "DDR ERROR", "DDR HDR EXIT", "DDR STOP" } },
        { "incomplete word in the direct CCC phase",
          [&]( DdrWaveform& d ) {
              direct( d );
              d.Bits( 0x2D, 8 );
              exitStop( d );
          },
          { "DDR CCC IND", "DDR CCC CMD", "DDR ERROR", "DDR HDR EXIT", "DDR STOP" } },
        { "incomplete word in the CCC data phase",
          [&]( DdrWaveform& d ) {
              broadcast( d );
              d.Word( 0x0F00 );
              d.Bits( 0x2D, 6 );
              exitStop( d );
          },
          { "DDR CCC IND", "DDR CCC CMD", "DDR CCC DATA", "DDR ERROR", "DDR HDR EXIT", "DDR STOP" } },
        { "abort in the direct CCC phase",
          [&]( DdrWaveform& d ) {
              direct( d );
              d.Abort( 0x2 );
              exitStop( d );
          },
          { "DDR CCC IND", "DDR CCC CMD", "DDR ABORT", "DDR HDR EXIT", "DDR STOP" } },
        { "exit after a direct CCC's CRC word",
          [&]( DdrWaveform& d ) {
              direct( d );
              d.CrcWord();
              exitStop( d );
          },
          { "DDR CCC IND", "DDR CCC CMD", "DDR CRC", "DDR HDR EXIT", "DDR STOP" } },
        { "restart after a CRC word right after the CCC indicator",
          [&]( DdrWaveform& d ) {
              indicator( d );
              d.CrcWord(); // not shown: the CCC command word is awaited
              d.Restart();
              d.Command( false, 0x20, 0x50 );
              d.CrcWord();
              exitStop( d );
          },
          { "DDR CCC IND", "DDR HDR R-START", "DDR CMD", "DDR CRC", "DDR HDR EXIT", "DDR STOP" } },
    };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.name );
        DdrTestBus t( cRate );
        c.build( t.ddr );
        SdrWrite( t.bus );
        const DecodeResult r = t.Decode();
        EXPECT_EQ( Concat( c.frames, cSdrWrite ), FrameTypes( r ) );
        ExpectDdrChecksPassed( r );
        ExpectNoErrorMarkers( r );
    }
}
