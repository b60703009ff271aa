// The test waveform builder against values worked out by hand, before any test trusts it.
#include "DdrWaveform.h"
#include <gtest/gtest.h>

TEST( DdrWaveform, Crc5MatchesKnownValues )
{
    EXPECT_EQ( 0x01, DdrWaveform::Crc5( { 0x0000 } ) );
    EXPECT_EQ( 0x0A, DdrWaveform::Crc5( { 0xFFFF } ) );
    EXPECT_EQ( 0x1F, DdrWaveform::Crc5( {} ) );
}

TEST( DdrWaveform, ParityBitsMatchKnownValues )
{
    EXPECT_EQ( 0x1, DdrWaveform::ParityBits( 0x0000 ) );
    EXPECT_EQ( 0x1, DdrWaveform::ParityBits( 0xFFFF ) );
    EXPECT_EQ( 0x0, DdrWaveform::ParityBits( 0x0001 ) );
    EXPECT_EQ( 0x3, DdrWaveform::ParityBits( 0x8000 ) );
}

TEST( DdrWaveform, WordIsTwentyBitsOnAlternatingEdges )
{
    BusWaveform bus( 100000000, 12.5e6 );
    bus.Set( BusWaveform::SCL, BIT_LOW );
    DdrWaveform ddr( bus );
    const DdrWaveform::Span word = ddr.Word( 0x1234, 0x3 );
    ASSERT_EQ( 20u, word.edges.size() );
    EXPECT_EQ( 0x3u << 18 | 0x1234u << 2 | 0x0u, DdrWaveform::WordValue( 0x1234, 0x0, 0x3 ) );
    // Half an SCL period (4 samples at 100 MHz) between edges; SCL ends low.
    for( size_t i = 1; i < word.edges.size(); ++i )
        EXPECT_EQ( 4u, word.edges[ i ] - word.edges[ i - 1 ] );
    EXPECT_EQ( BIT_LOW, bus.Level( BusWaveform::SCL ) );
    // The CRC covers the words since the last CRC word only.
    EXPECT_EQ( DdrWaveform::Crc5( { 0x1234 } ), ddr.PendingCrc() );
    ddr.CrcWord();
    EXPECT_EQ( 0x1F, ddr.PendingCrc() );
}
