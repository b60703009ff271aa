// Malformed HDR-BT traffic decodes to frames, never to a crash or a hang: random edges on all
// lanes, and messages broken off at random points.
#include "BtTestSupport.h"
#include <gtest/gtest.h>
#include <random>
#include <tuple>

using namespace bttest;

TEST( BtRobustness, RandomEdgesOnEveryLane )
{
    for( unsigned seed = 1; seed <= 4; ++seed )
    {
        std::mt19937 random( seed );
        BtWaveform bus( cSampleRate, cSclHz, 3 );
        const BusWaveform::Line lines[] = { BusWaveform::SCL, BusWaveform::SDA, BusWaveform::SDA1, BusWaveform::SDA2,
                                            BusWaveform::SDA3 };
        for( int i = 0; i < 20000; ++i )
        {
            bus.AdvanceSamples( double( random() % 7 ) );
            const BusWaveform::Line line = lines[ random() % 5 ];
            bus.Set( line, bus.Level( line ) == BIT_HIGH ? BIT_LOW : BIT_HIGH );
        }
        const DecodeResult result = RunBt( bus, 2 ); // the machine may leave for SDR on an exit
        EXPECT_FALSE( result.frames.empty() ) << seed;
        EXPECT_TRUE( result.assertions.empty() ) << seed;
    }
}

TEST( BtRobustness, MessagesBrokenOffAtRandomPoints )
{
    std::mt19937 random( 7 );
    BtWaveform bus( cSampleRate, cSclHz, 1 );
    size_t restarts = 0;
    for( int m = 0; m < 60; ++m )
    {
        const BtMessage message = BtWaveform::Message( U8( 0x08 + random() % 0x70 ), random() % 2, random() % 2,
                                                       std::vector<U8>( 1 + random() % 80, U8( random() ) ) );
        bus.Send( message, 2, random() % 120 );
        bus.Restart();
        ++restarts;
    }
    const DecodeResult result = RunBt( bus, 1 );
    size_t restartFrames = 0, errorFrames = 0;
    for( const Frame& frame : result.frames )
    {
        EXPECT_GE( frame.mType, 0x40 );
        EXPECT_LE( frame.mType, 0x46 );
        restartFrames += frame.mType == 0x44;
        errorFrames += frame.mType == 0x46;
    }
    // Every pattern ends the message it cuts: as a restart, or inside a data block as an error.
    EXPECT_EQ( restartFrames + errorFrames, restarts );
}

TEST( BtRobustness, CaptureDeliveredInPiecesDecodesAlike )
{
    // SDR, ENTHDR3, quad-lane messages with a restart and one cut short, the exit, SDR, and a
    // second visit: the host may hand the capture over in any pieces.
    BtWaveform bus( cSampleRate, cSclHz, 3, BtWaveform::IdleBus );
    std::vector<U8> payload;
    for( int i = 0; i < 70; ++i )
        payload.push_back( U8( i * 7 ) );
    for( int visit = 0; visit < 2; ++visit )
    {
        BroadcastCommand( bus, 0x23 );
        bus.EnterHdr();
        bus.Send( BtWaveform::Message( 0x50, false, true, payload ), 4 );
        bus.Restart();
        bus.Send( BtWaveform::Message( 0x50, true, false, payload ), 4, 20 );
        bus.Restart();
        bus.Send( BtWaveform::Message( 0x7E, true, false, payload ), 1 );
        bus.ExitAndStop();
        bus.Idle();
        bus.Start();
        bus.Address( 0x28, false );
        bus.Write( 0x5A );
        bus.Stop();
    }
    bus.Idle();
    const auto frames = []( const DecodeResult& r ) {
        std::vector<std::tuple<S64, S64, U64, U8, U8>> all;
        for( const Frame& f : r.frames )
            all.emplace_back( f.mStartingSampleInclusive, f.mEndingSampleInclusive, f.mData1, f.mType, f.mFlags );
        return all;
    };
    const auto markers = []( const DecodeResult& r ) {
        std::vector<std::pair<U64, int>> all;
        for( const standin::StoredMarker& m : r.markers )
            all.emplace_back( m.sample, m.kind );
        return all;
    };
    DecodeOptions options = TestDecodeOptions();
    options.mlCoding = 2;
    const DecodeResult whole = RunDecoder( bus.ToCapture(), options );
    // Per visit: ENTHDR3 (3), two messages of 7 + 3 * 33 + 6, 20 bytes, two restarts, exit, STOP, SDR (4).
    ASSERT_EQ( whole.frames.size(), 2u * ( 3 + 2 * ( 7 + 3 * 33 + 6 ) + 20 + 2 + 2 + 4 ) );
    for( U64 piece : { 1, 7, 640 } )
    {
        SCOPED_TRACE( "pieces of " + std::to_string( piece ) + " samples" );
        options.chunkSamples = piece;
        const DecodeResult parts = RunDecoder( bus.ToCapture(), options );
        EXPECT_EQ( Rendered( parts ), Rendered( whole ) );
        EXPECT_EQ( frames( parts ), frames( whole ) );
        EXPECT_EQ( markers( parts ), markers( whole ) );
        EXPECT_EQ( parts.exportText, whole.exportText );
    }
}
