// Broadcast CCCs as the SDR machine runs them: the command frame named in the words of the
// selected version, the data through the generic decoder, and how a CCC ends.
#include "SdrDecode.h"
#include <gtest/gtest.h>

namespace
{
// Builds an idle bus at 12.5 MHz SCL sampled at 100 MHz, then a START, the broadcast address 0x7E
// with write, and the CCC code byte; callers append data and call Finish, or leave the transfer
// open to see what the decoder does at the end of the capture.
SdrWaveform Broadcast( U8 code )
{
    SdrWaveform wave( 100000000, 12.5e6 );
    wave.Idle();
    wave.Start();
    wave.Address( 0x7E, false );
    wave.Write( code );
    return wave;
}

// Ends with a STOP and then idle time, so the bus is released before the capture ends.
void Finish( SdrWaveform& wave )
{
    wave.Stop();
    wave.Idle();
}

// One reserved code decoded under one version setting, with its bubble texts from shortest to
// longest; name is the same in every case, while shortText and longText change with code and
// version.
struct VersionCase
{
    double version;
    U8 code;
    std::string name, shortText, longText;
};
}

TEST( SdrCcc, ReservedCodeNamedByVersionAndItsBytesAsGenericData )
{
    // The same byte is named by the selected version: 0x1F reads differently at versions 0 and 2,
    // and 0x4A at versions 0 and 3.
    for( const VersionCase& c :
         { VersionCase{ 0, 0x1F, "MIPI RES", "MIPI RES[0x1F]", "MIPI Reserved CCC [0x1F]" },
           VersionCase{ 2, 0x1F, "MIPI RES", "MIPI RES HDR [0x1F]", "MIPI Reserved for HDR Modes CCC [0x1F]" },
           VersionCase{ 0, 0x4A, "MIPI RES", "MIPI OTHER WG RES[0x4A]", "MIPI Other WG Reserved CCC [0x4A]" },
           VersionCase{ 3, 0x4A, "MIPI RES", "MIPI CAM RES[0x4A]", "MIPI CAM WG Reserved CCC [0x4A]" } } )
    {
        SdrWaveform wave = Broadcast( c.code );
        wave.Write( 0x11 );
        wave.Write( 0x22 );
        Finish( wave );
        SdrSettings settings;
        settings.version = c.version;
        const DecodeResult result = DecodeSdr( wave, settings );
        ASSERT_EQ( TypeNames( result ),
                   ( std::vector<std::string>{ "START", "I3C BC ADDR", "CCC CMD", "DATA", "DATA", "STOP" } ) )
            << c.longText;
        // Index 2 is the CCC CMD frame; its bubbles run from the bare byte to the long name.
        EXPECT_EQ( result.bubbles[ 2 ], ( std::vector<std::string>{ Hex( c.code ), c.name, c.shortText, c.longText } ) );
        const auto command = Fields( result.table[ 2 ] );
        // Of the five command fields, Parity, the code byte as Data, and Info with the long text
        // are checked by position; fields 1 and 3 are not checked.
        ASSERT_EQ( command.size(), 5u );
        EXPECT_EQ( command[ 0 ], std::make_pair( std::string( "Parity" ), std::string( "OK" ) ) );
        EXPECT_EQ( command[ 2 ], std::make_pair( std::string( "Data" ), Hex( c.code ) ) );
        EXPECT_EQ( command[ 4 ], std::make_pair( std::string( "Info" ), c.longText ) );
        // The generic decoder cannot tell what the ninth bit means: no T-bit keys.
        const auto data = Fields( result.table[ 3 ] );
        // Three fields, Data first and the generic text last, with no T-bit field between them.
        ASSERT_EQ( data.size(), 3u );
        EXPECT_EQ( data[ 0 ].first, "Data" );
        EXPECT_EQ( data[ 2 ].second, "Generic Data [" + Hex( 0x11 ) + "]" );
        // Compared from the first run of four commas: the empty columns before Data, then the
        // byte, the generic text and ten empty trailing columns.
        EXPECT_EQ( FrameLines( result )[ 3 ].substr( FrameLines( result )[ 3 ].find( ",,,," ) ),
                   ",,,," + Hex( 0x11 ) + ",Generic Data [" + Hex( 0x11 ) + "],,,,,,,,,," );
    }
}

TEST( SdrCcc, RepeatedStartEndsAGenericCccAndTheAddressOpensATransfer )
{
    // 0xE5 is a direct code, so the repeated START ends it; Read( 0x44, false ) gives the last
    // byte a T-bit of 0, which is shown as EOD.
    SdrWaveform wave = Broadcast( 0xE5 );
    wave.Start();
    wave.Address( 0x30, true );
    wave.Read( 0x44, false );
    Finish( wave );
    // Default settings decode with version 2.
    const DecodeResult result = DecodeSdr( wave );
    EXPECT_EQ( TypeNames( result ), ( std::vector<std::string>{ "START", "I3C BC ADDR", "CCC CMD", "R-START", "ADDRESS",
                                                                "DATA", "STOP" } ) );
    EXPECT_EQ( result.bubbles[ 2 ].back(), "Direct VEN/STD Extension [0xE5]" );
    EXPECT_EQ( result.table[ 5 ].frame.Fields().back().text, "DATA [" + Hex( 0x44 ) + "] - T-bit: EOD" );
}

TEST( SdrCcc, PatternAfterCccDataGoesToTheDecoderAndIsMarked )
{
    // 0x1F goes to the generic decoder, as in the reserved-code test above.
    SdrWaveform wave = Broadcast( 0x1F );
    wave.Write( 0x11 );
    wave.HdrRestartPattern();
    wave.Stop();
    wave.Idle();
    wave.Start();
    wave.Address( 0x28, false );
    Finish( wave );
    const DecodeResult result = DecodeSdr( wave );
    // The generic decoder refuses the pattern: an X marker, no pattern frame, back to idle. The
    // next START follows a DATA frame, not a STOP, so it is a repeated one.
    EXPECT_EQ( TypeNames( result ), ( std::vector<std::string>{ "START", "I3C BC ADDR", "CCC CMD", "DATA", "R-START",
                                                                "ADDRESS", "STOP" } ) );
    // Exactly one X marker, placed after the DATA frame at index 3 ends and before the R-START at
    // index 4 begins.
    ASSERT_EQ( MarkerSamples( result, AnalyzerResults::X ).size(), 1u );
    EXPECT_LT( MarkerSamples( result, AnalyzerResults::X )[ 0 ], result.table[ 4 ].start );
    EXPECT_GT( MarkerSamples( result, AnalyzerResults::X )[ 0 ], result.table[ 3 ].end );
    ExpectMarkersOnTheirLines( result );
}

// A refused event that nothing follows: the X marker has no frame to travel with, so it must
// reach the host on its own.
TEST( SdrCcc, ErrorAtTheEndOfTheCaptureStillShowsItsMarker )
{
    // The capture stops right after the pattern, with no STOP and no idle time.
    SdrWaveform wave = Broadcast( 0x1F );
    wave.Write( 0x11 );
    wave.HdrRestartPattern();
    const DecodeResult result = DecodeSdr( wave );
    EXPECT_EQ( TypeNames( result ), ( std::vector<std::string>{ "START", "I3C BC ADDR", "CCC CMD", "DATA" } ) );
    ASSERT_EQ( MarkerSamples( result, AnalyzerResults::X ).size(), 1u );
    EXPECT_GT( MarkerSamples( result, AnalyzerResults::X )[ 0 ], result.table[ 3 ].end );
}

TEST( SdrCcc, UnhandledHdrEntryCodeGivesNoCommandFrame )
{
    // 0x21 gives no CCC CMD frame, and the byte after it is reported as an unknown byte with a
    // NACK.
    SdrWaveform wave = Broadcast( 0x21 );
    wave.Write( 0x33 );
    Finish( wave );
    const DecodeResult result = DecodeSdr( wave );
    EXPECT_EQ( TypeNames( result ), ( std::vector<std::string>{ "START", "I3C BC ADDR", "DATA", "STOP" } ) );
    EXPECT_EQ( result.table[ 2 ].frame.Fields().back().text, "Unknown Byte - [" + Hex( 0x33 ) + "] + NACK" );
}

TEST( SdrCcc, EnthdrZeroCommitsItsCommandBeforeHdrDdr )
{
    // ENTHDR0 followed only by idle time: the command frame must still be committed even though
    // the decoder moves on to HDR-DDR; ASSERT_GE guards the index 2 lookups.
    SdrWaveform wave = Broadcast( 0x20 );
    wave.Idle();
    const DecodeResult result = DecodeSdr( wave );
    ASSERT_GE( result.table.size(), 3u );
    EXPECT_EQ( result.table[ 2 ].type, "CCC CMD" );
    EXPECT_EQ( result.bubbles[ 2 ].back(), "Broadcast ENTHDR0 [0x20]" );
}
