// Malformed HDR-BT traffic decodes to frames, never to a crash or a hang: random edges on all
// lanes, and messages broken off at random points.
#include "BtTestSupport.h"
#include <gtest/gtest.h>
#include <random>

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
