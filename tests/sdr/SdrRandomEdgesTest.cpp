// Noise instead of traffic: random edges on SCL and SDA, some on one sample, under every
// S+Addr/R handling. Decoding runs to the end, and every frame it makes is whole.
#include "SdrDecode.h"
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

TEST( SdrRandomEdges, DecodeToTheEndWithWholeFrames )
{
    for( unsigned seed = 1; seed <= 12; ++seed )
    {
        std::mt19937 random( seed );
        std::uniform_int_distribution<int> gap( 1, 12 ), line( 0, 2 );
        SdrWaveform wave( 100000000, 12.5e6 );
        wave.Idle();
        for( int edge = 0; edge < 3000; ++edge )
        {
            wave.AdvanceSamples( gap( random ) );
            const int which = line( random ); // 0 SCL, 1 SDA, 2 both on one sample
            if( which != 1 )
                wave.Set( BusWaveform::SCL, wave.Level( BusWaveform::SCL ) == BIT_HIGH ? BIT_LOW : BIT_HIGH );
            if( which != 0 )
                wave.Set( BusWaveform::SDA, wave.Level( BusWaveform::SDA ) == BIT_HIGH ? BIT_LOW : BIT_HIGH );
        }
        wave.Idle();
        SdrSettings settings;
        settings.readHeader = seed % 3;
        const DecodeResult result = DecodeSdr( wave, settings );

        ASSERT_FALSE( result.frames.empty() ) << seed;
        ASSERT_EQ( result.table.size(), result.frames.size() ) << seed;
        const std::vector<std::string> lines = FrameLines( result );
        ASSERT_EQ( lines.size(), result.frames.size() ) << seed;
        for( size_t i = 0; i < lines.size(); ++i )
        {
            EXPECT_FALSE( result.table[ i ].type.empty() ) << seed << " frame " << i;
            EXPECT_LE( result.frames[ i ].mStartingSampleInclusive, result.frames[ i ].mEndingSampleInclusive )
                << seed << " frame " << i;
            EXPECT_EQ( std::count( lines[ i ].begin(), lines[ i ].end(), ',' ), 17 ) << seed << ": " << lines[ i ];
        }
    }
}
