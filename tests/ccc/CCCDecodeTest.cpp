// CCCs through the whole plug-in: SDR waveforms at I3C rates, decoded by the stand-in host.
// Reserved and vendor codes run the generic decoder; the HDR entry codes without a decoder
// give no command frame; every command frame names its code as the chosen version does.
#include "../sdr/SdrDecode.h"
#include "CCCNamedCodes.h"
#include <gtest/gtest.h>

namespace
{
const U64 cSampleRate = 200000000; // 200 MS/s
const double cScl = 12500000;      // 12.5 MHz push-pull SDR

// START, the broadcast header and a command code.
SdrWaveform BroadcastCommand( U8 code )
{
    SdrWaveform wave( cSampleRate, cScl );
    wave.Idle();
    wave.Start();
    wave.Address( 0x7E, false );
    wave.Write( code );
    return wave;
}

// A STOP as a controller makes it: from a clock-low phase, whatever the ninth bit left on SDA.
void EndWithStop( SdrWaveform& wave )
{
    if( wave.Level( BusWaveform::SCL ) == BIT_HIGH )
    {
        wave.Set( BusWaveform::SCL, BIT_LOW );
        wave.AdvancePeriods( 0.5 );
    }
    wave.Stop();
    wave.Idle();
}

DecodeResult Decode( const SdrWaveform& wave, ccctest::Version version = ccctest::V1_1_1 )
{
    SdrSettings settings;
    settings.version = version;
    return DecodeSdr( wave, settings );
}

std::vector<std::string> Bubbles( const std::string& value, const std::string& name, const std::string& shortText,
                                  const std::string& longText )
{
    return { value, name, shortText, longText };
}

std::string ExportLine( const DecodeResult& result, size_t index, const std::string& columns )
{
    const U64 start = U64( result.frames.at( index ).mStartingSampleInclusive );
    return std::to_string( index ) + "," + result.table.at( index ).type + "," + TimeText( start, cSampleRate ) +
           "," + columns;
}

// A data byte of the generic decoder: its ninth bit has no known meaning, so no T-bit column.
void ExpectGenericData( const DecodeResult& result, size_t index, U8 value )
{
    SCOPED_TRACE( "frame " + std::to_string( index ) );
    const std::string text = Hex( value );
    const std::string info = "Generic Data [" + text + "]";
    EXPECT_EQ( result.table.at( index ).type, "DATA" );
    EXPECT_EQ( result.bubbles.at( index ), Bubbles( text, "[" + text + "]", "DATA [" + text + "]", info ) );
    const std::vector<std::pair<std::string, std::string>> fields{
        { "Data", text }, { "Clock Freq. (MHz)", "12.500000" }, { "Info", info } };
    EXPECT_EQ( Fields( result.table.at( index ) ), fields );
    EXPECT_EQ( FrameLines( result ).at( index ), ExportLine( result, index, SdrColumns( "", "", "", text, info ) ) );
}

TEST( CCCDecode, ReservedCodeShowsEveryByteAsGenericData )
{
    SdrWaveform wave = BroadcastCommand( 0x2D ); // MLANE from 1.1 on, reserved in 1.0
    wave.Write( 0x12 );
    wave.Write( 0xFD ); // the broadcast address is data here too
    EndWithStop( wave );
    const DecodeResult result = Decode( wave, ccctest::V1_0 );

    const std::vector<std::string> types{ "START", "I3C BC ADDR", "CCC CMD", "DATA", "DATA", "STOP" };
    ASSERT_EQ( TypeNames( result ), types );
    EXPECT_EQ( result.bubbles[ 2 ], Bubbles( Hex( 0x2D ), "MIPI RES", "MIPI SENS WG RES[0x2D]",
                                             "MIPI Sensor WG Reserved CCC [0x2D]" ) );
    ExpectGenericData( result, 3, 0x12 );
    ExpectGenericData( result, 4, 0xFD );
    EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
}

// A repeated START ends the generic command; what follows is the SDR machine's again.
TEST( CCCDecode, RepeatedStartHandsTheBusBackToTheSdrMachine )
{
    for( int genericBytes : { 0, 1 } )
    {
        SCOPED_TRACE( genericBytes );
        SdrWaveform wave = BroadcastCommand( 0xE5 ); // direct vendor code
        if( genericBytes )
            wave.Write( 0x44 );
        wave.Start();
        const U64 restart = wave.LastCondition();
        wave.Address( 0x30, true );
        wave.Read( 0x5A, false );
        EndWithStop( wave );
        const DecodeResult result = Decode( wave );

        std::vector<std::string> types{ "START", "I3C BC ADDR", "CCC CMD" };
        if( genericBytes )
            types.push_back( "DATA" );
        const size_t rStart = types.size();
        types.insert( types.end(), { "R-START", "ADDRESS", "DATA", "STOP" } );
        ASSERT_EQ( TypeNames( result ), types );
        EXPECT_EQ( result.bubbles[ 2 ][ 3 ], "Direct VEN/STD Extension [0xE5]" );
        if( genericBytes )
            ExpectGenericData( result, 3, 0x44 );
        EXPECT_EQ( U64( result.frames[ rStart ].mStartingSampleInclusive ), restart );
        EXPECT_EQ( MarkerSamples( result, AnalyzerResults::Start ).back(), restart );
        EXPECT_EQ( result.bubbles[ rStart + 1 ][ 3 ], "Target Address [" + Hex( 0x30, 7 ) + "] R + ACK" );
        EXPECT_EQ( result.bubbles[ rStart + 2 ][ 3 ], "DATA [" + Hex( 0x5A ) + "] - T-bit: EOD" );
        EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
    }
}

// The pattern ends the command as an error; the SDR machine picks up the next transfer.
TEST( CCCDecode, PatternInsideTheCommandIsMarkedAsAnError )
{
    SdrWaveform wave = BroadcastCommand( 0x1F );
    const U64 afterCode = wave.LastSclRise();
    wave.HdrRestartPattern();
    const U64 patternEnd = wave.LastSclRise();
    wave.Idle();
    wave.Start();
    wave.Address( 0x50, false );
    wave.Write( 0x11 );
    EndWithStop( wave );
    const DecodeResult result = Decode( wave );

    const std::vector<std::string> types{ "START", "I3C BC ADDR", "CCC CMD", "R-START", "ADDRESS", "DATA", "STOP" };
    EXPECT_EQ( TypeNames( result ), types );
    const std::vector<U64> errors = MarkerSamples( result, AnalyzerResults::X );
    ASSERT_EQ( errors.size(), 1u );
    EXPECT_GT( errors[ 0 ], afterCode );
    EXPECT_LT( errors[ 0 ], patternEnd );
}

TEST( CCCDecode, HdrEntryCodesWithoutDecoderGiveNoCommandFrame )
{
    for( U8 code : { 0x21, 0x22, 0x24, 0x25, 0x26, 0x27 } )
    {
        SCOPED_TRACE( int( code ) );
        SdrWaveform wave = BroadcastCommand( code );
        EndWithStop( wave );
        const std::vector<std::string> types{ "START", "I3C BC ADDR", "STOP" };
        EXPECT_EQ( TypeNames( Decode( wave ) ), types );
    }
}

TEST( CCCDecode, CommandFrameNamesTheCodeAsTheVersionDoes )
{
    for( const ccctest::NamedCode& expected : ccctest::cNamedCodes )
    {
        SCOPED_TRACE( "version " + std::to_string( expected.version ) + " code " + Hex( expected.code ) );
        // The STOP right after the code is the SDR machine's: the decoder never runs.
        SdrWaveform wave = BroadcastCommand( expected.code );
        EndWithStop( wave );
        const DecodeResult result = Decode( wave, expected.version );

        ASSERT_GE( result.table.size(), 3u );
        ASSERT_EQ( result.table[ 2 ].type, "CCC CMD" );
        const std::string code = Hex( expected.code );
        EXPECT_EQ( result.bubbles[ 2 ], Bubbles( code, expected.name, expected.shortText, expected.longText ) );
        const std::string tBit = SdrWaveform::OddParityBit( expected.code ) ? "EVEN" : "ODD";
        const std::vector<std::pair<std::string, std::string>> fields{ { "Parity", "OK" },
                                                                       { "T-Bit", tBit },
                                                                       { "Data", code },
                                                                       { "Clock Freq. (MHz)", "12.500000" },
                                                                       { "Info", expected.longText } };
        EXPECT_EQ( Fields( result.table[ 2 ] ), fields );
        EXPECT_EQ( FrameLines( result ).at( 2 ),
                   ExportLine( result, 2, SdrColumns( tBit, "", "OK", code, expected.longText ) ) );
    }
}
}
