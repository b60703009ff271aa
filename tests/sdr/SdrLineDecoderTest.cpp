// Line-level conditions: the capture's first sample, edges of both lines on one sample,
// undersampling, clock stretching, SDA moving while SCL is high.
#include "SdrDecode.h"
#include <gtest/gtest.h>

namespace
{
const U64 cRate = 100000000;
const double cScl = 12.5e6;

std::string FieldText( const standin::StoredFrameV2& frame, const std::string& key )
{
    for( const auto& field : Fields( frame ) )
        if( field.first == key )
            return field.second;
    return "<none>";
}
}

TEST( SdrLineDecoder, CaptureStartingWithSdaLowIsAStartAtSampleZero )
{
    SdrWaveform wave( cRate, cScl );
    wave.Set( BusWaveform::SDA, BIT_LOW );
    wave.AdvancePeriods( 0.5 );
    wave.Address( 0x28, false );
    wave.Stop();
    wave.Idle();
    const DecodeResult result = DecodeSdr( wave );
    ASSERT_EQ( TypeNames( result ), ( std::vector<std::string>{ "START", "ADDRESS", "STOP" } ) );
    EXPECT_EQ( result.table[ 0 ].start, 0u );
}

TEST( SdrLineDecoder, CaptureStartingWithBothLinesLowWaitsForAnIdleBus )
{
    SdrWaveform wave( cRate, cScl );
    wave.Set( BusWaveform::SDA, BIT_LOW );
    wave.Set( BusWaveform::SCL, BIT_LOW );
    wave.AdvancePeriods( 0.5 );
    wave.Set( BusWaveform::SCL, BIT_HIGH ); // would be a START, but the bus was never idle
    wave.AdvancePeriods( 0.5 );
    wave.Address( 0x00, false ); // SDA stays low: the bus error lasts until the STOP
    wave.Stop();
    wave.Idle();
    wave.Start();
    wave.Address( 0x29, false );
    wave.Stop();
    wave.Idle();
    const DecodeResult result = DecodeSdr( wave );
    ASSERT_EQ( TypeNames( result ), ( std::vector<std::string>{ "START", "ADDRESS", "STOP" } ) );
    EXPECT_EQ( result.frames[ 1 ].mData1, 0x52u );
}

// Both edges of a START on one sample, from the idle bus: the byte after it must not lose its
// first bit (0 here) nor be shifted.
TEST( SdrLineDecoder, StartWithSdaAndSclOnOneSampleKeepsTheFirstBit )
{
    SdrWaveform wave( cRate, cScl );
    wave.Idle();
    wave.StartOnOneSample();
    const U64 start = wave.LastCondition();
    wave.Address( 0x28, false );
    wave.Write( 0x11 );
    wave.Write( 0x3C );
    wave.Stop();
    wave.Idle();
    const DecodeResult result = DecodeSdr( wave );
    // The coinciding edges give no START event; the bytes meet the idle machine.
    ASSERT_EQ( TypeNames( result ), ( std::vector<std::string>{ "DATA", "DATA", "DATA", "STOP" } ) );
    EXPECT_EQ( result.frames[ 0 ].mData1, 0x50u );
    EXPECT_EQ( result.frames[ 1 ].mData1, 0x11u );
    EXPECT_EQ( result.frames[ 2 ].mData1, 0x3Cu );
    EXPECT_EQ( MarkerSamples( result, AnalyzerResults::ErrorX ), std::vector<U64>{ start } );
}

TEST( SdrLineDecoder, BothLinesRisingTogetherBeforeAByteIsAnUndersampledStop )
{
    SdrWaveform wave( cRate, cScl );
    wave.Idle();
    wave.Start();
    wave.Address( 0x28, false ); // ACK leaves SDA low
    wave.Set( BusWaveform::SCL, BIT_LOW );
    wave.AdvancePeriods( 0.5 );
    wave.Set( BusWaveform::SCL, BIT_HIGH );
    wave.Set( BusWaveform::SDA, BIT_HIGH );
    const U64 stop = wave.Now();
    wave.Idle();
    const DecodeResult result = DecodeSdr( wave );
    ASSERT_EQ( TypeNames( result ), ( std::vector<std::string>{ "START", "ADDRESS", "STOP" } ) );
    EXPECT_EQ( FieldText( result.table[ 2 ], "Undersampling" ), "UNDERSAMPLED" );
    EXPECT_EQ( result.table[ 2 ].start, stop );
    EXPECT_EQ( result.frames[ 2 ].mEndingSampleInclusive, S64( stop + 1 ) );
    EXPECT_EQ( result.frames[ 2 ].mFlags & 0x80, 0 ); // the classic frame never carries it
    EXPECT_EQ( MarkerSamples( result, AnalyzerResults::ErrorX ), std::vector<U64>{ stop } );
    EXPECT_EQ( MarkerSamples( result, AnalyzerResults::Stop ), std::vector<U64>{ stop } );
    ExpectMarkersOnTheirLines( result );
}

TEST( SdrLineDecoder, SclRisingWithSdaFallingBeforeAByteIsARepeatedStart )
{
    SdrWaveform wave( cRate, cScl );
    wave.Idle();
    wave.Start();
    wave.Address( 0x28, false, false ); // NACK leaves SDA high
    wave.Set( BusWaveform::SCL, BIT_LOW );
    wave.AdvancePeriods( 0.5 );
    wave.Set( BusWaveform::SCL, BIT_HIGH );
    wave.Set( BusWaveform::SDA, BIT_LOW );
    wave.AdvancePeriods( 0.5 );
    wave.Address( 0x29, false );
    wave.Stop();
    wave.Idle();
    const DecodeResult result = DecodeSdr( wave );
    ASSERT_EQ( TypeNames( result ), ( std::vector<std::string>{ "START", "ADDRESS", "R-START", "ADDRESS", "STOP" } ) );
    EXPECT_EQ( FieldText( result.table[ 2 ], "Undersampling" ), "UNDERSAMPLED" );
    EXPECT_EQ( result.frames[ 3 ].mData1, 0x52u );
}

TEST( SdrLineDecoder, SdaChangingOnSclFallsMarksTheByteUndersampled )
{
    SdrWaveform wave( cRate, cScl );
    wave.Idle();
    wave.Start();
    wave.Address( 0x28, false );
    wave.SetSdaDelay( 0 );
    wave.Write( 0x5A );
    wave.SetSdaDelay( 0.5 );
    wave.Write( 0x5B );
    wave.Stop();
    wave.Idle();
    const DecodeResult result = DecodeSdr( wave );
    ASSERT_EQ( TypeNames( result ), ( std::vector<std::string>{ "START", "ADDRESS", "DATA", "DATA", "STOP" } ) );
    EXPECT_EQ( result.frames[ 2 ].mData1, 0x5Au );
    EXPECT_EQ( FieldText( result.table[ 2 ], "Undersampling" ), "UNDERSAMPLED" );
    EXPECT_EQ( result.frames[ 2 ].mFlags & 0x80, 0x80 ); // a data frame keeps the bit
    // Reported once: the next frame is clean.
    EXPECT_EQ( FieldText( result.table[ 3 ], "Undersampling" ), "<none>" );
    EXPECT_EQ( result.frames[ 3 ].mFlags & 0x80, 0 );
    EXPECT_FALSE( MarkerSamples( result, AnalyzerResults::ErrorX ).empty() );
}

TEST( SdrLineDecoder, SdaRisingWhileSclHighAfterTheNinthBitIsNoStop )
{
    SdrWaveform wave( cRate, cScl );
    wave.Idle();
    wave.Start();
    wave.Address( 0x28, false );
    wave.AdvancePeriods( 0.1 );
    wave.Set( BusWaveform::SDA, BIT_HIGH ); // the target lets go of its ACK early
    wave.Write( 0x5A );
    wave.Stop();
    wave.Idle();
    const DecodeResult result = DecodeSdr( wave );
    EXPECT_EQ( TypeNames( result ), ( std::vector<std::string>{ "START", "ADDRESS", "DATA", "STOP" } ) );
}

TEST( SdrLineDecoder, StretchedClockKeepsDataAndFrequency )
{
    SdrWaveform wave( cRate, cScl );
    wave.Idle();
    wave.Start();
    wave.Bits( 0x50, -1 ); // no ninth bit yet, so that the stretch falls inside the byte
    wave.StretchNextLow( 5 );
    wave.Bits( 0, -1 );
    wave.Stop();
    wave.Idle();
    // Eight bits of 0x50, then a stretched ninth bit (ACK) and the rest of a byte of zeros
    // that the STOP breaks off.
    const DecodeResult result = DecodeSdr( wave );
    ASSERT_GE( result.table.size(), 2u );
    EXPECT_EQ( result.table[ 1 ].type, "ADDRESS" );
    EXPECT_EQ( result.frames[ 1 ].mData1, 0x50u );
    // One long period is the smallest rate of the byte and is left out of the mean.
    EXPECT_EQ( FieldText( result.table[ 1 ], "Clock Freq. (MHz)" ), "12.500000" );
}

TEST( SdrLineDecoder, FourSamplesPerClockStillDecodes )
{
    SdrWaveform wave( 4000000, 1e6 );
    wave.Idle();
    wave.Start();
    wave.Address( 0x28, false );
    wave.Write( 0xC3 );
    wave.Stop();
    wave.Idle();
    const DecodeResult result = DecodeSdr( wave );
    ASSERT_EQ( TypeNames( result ), ( std::vector<std::string>{ "START", "ADDRESS", "DATA", "STOP" } ) );
    EXPECT_EQ( result.frames[ 2 ].mData1, 0xC3u );
    EXPECT_EQ( FieldText( result.table[ 1 ], "Clock Freq. (MHz)" ), "1.000000" );
}

// Inside a byte an SCL rise that SDA changes with samples the new level; only the mark of the
// missed edge tells.
TEST( SdrLineDecoder, SdaChangingOnSclRisesInsideAByteSamplesTheNewLevel )
{
    SdrWaveform wave( cRate, cScl );
    wave.Idle();
    wave.Start();
    wave.SetSdaDelay( 1 );
    wave.Address( 0x28, false ); // 0x50: SDA changes at the rises of bits 2, 3, 4 and 5
    wave.SetSdaDelay( 0.5 );
    wave.Write( 0x11 );
    wave.Stop();
    wave.Idle();
    const DecodeResult result = DecodeSdr( wave );
    ASSERT_EQ( TypeNames( result ), ( std::vector<std::string>{ "START", "ADDRESS", "DATA", "STOP" } ) );
    EXPECT_EQ( result.frames[ 1 ].mData1, 0x50u );
    EXPECT_EQ( FieldText( result.table[ 1 ], "Undersampling" ), "UNDERSAMPLED" );
    EXPECT_EQ( result.frames[ 2 ].mData1, 0x11u );
    const std::vector<U64> missed = MarkerSamples( result, AnalyzerResults::ErrorX );
    ASSERT_EQ( missed.size(), 4u );
    EXPECT_GT( missed.front(), result.table[ 1 ].start );
    EXPECT_LT( missed.back(), result.table[ 1 ].end );
    ExpectMarkersOnTheirLines( result );
}

// The clock of a byte: one rate per period between its nine SCL rises, the slowest and the
// fastest left out, the rest averaged in whole hertz.
TEST( SdrLineDecoder, ClockFrequencyIsTheTrimmedMeanOfTheBytesPeriods )
{
    struct FrequencyCase
    {
        std::vector<int> stretched; // SCL-low phases made three times as long; phase k ends at bit k + 1
        const char* text;
    };
    for( const FrequencyCase& c : { FrequencyCase{ {}, "12.500000" },
                                    FrequencyCase{ { 4 }, "12.500000" },
                                    // Two periods of 16 samples: one stays in the mean,
                                    // 68750000 / 6 Hz.
                                    FrequencyCase{ { 2, 5 }, "11.458000" },
                                    // The ninth bit's period counts like the others.
                                    FrequencyCase{ { 3, 8 }, "11.458000" } } )
    {
        SdrWaveform wave( cRate, cScl );
        wave.Idle();
        wave.Start();
        const U16 bits = 0x50 << 1; // address 0x28, write, ACK
        for( int phase = 0; phase < 9; ++phase )
        {
            for( const int stretched : c.stretched )
                if( stretched == phase )
                    wave.StretchNextLow( 3 );
            wave.Bit( ( bits >> ( 8 - phase ) ) & 1 );
        }
        wave.Stop();
        wave.Idle();
        const DecodeResult result = DecodeSdr( wave );
        ASSERT_EQ( TypeNames( result ), ( std::vector<std::string>{ "START", "ADDRESS", "STOP" } ) );
        EXPECT_EQ( result.frames[ 1 ].mData1, 0x50u );
        EXPECT_EQ( FieldText( result.table[ 1 ], "Clock Freq. (MHz)" ), c.text ) << c.stretched.size();
    }
}
