// The SCL-low SDA patterns: HDR restart, HDR exit and target reset, and the counts that are
// none of them.
#include "SdrDecode.h"
#include <algorithm>
#include <gtest/gtest.h>

namespace
{
struct PatternCase
{
    int falls;
    std::vector<std::string> types; // after START, ADDRESS, DATA
};

class SdrPattern : public ::testing::TestWithParam<PatternCase>
{
};
}

TEST_P( SdrPattern, FallCountDecidesThePattern )
{
    const PatternCase& c = GetParam();
    SdrWaveform wave( 100000000, 12.5e6 );
    wave.Idle();
    wave.Start();
    wave.Address( 0x28, false );
    wave.Write( 0x5A );
    wave.SdaPattern( c.falls );
    if( c.falls == 7 )
        wave.Start(); // a target reset is followed by a repeated START and a STOP
    wave.Stop();
    wave.Idle();

    const DecodeResult result = DecodeSdr( wave );
    std::vector<std::string> types = TypeNames( result );
    ASSERT_GE( types.size(), 3u );
    EXPECT_EQ( std::vector<std::string>( types.begin() + 3, types.end() ), c.types ) << c.falls << " falls";
}

INSTANTIATE_TEST_SUITE_P(
    Falls, SdrPattern,
    ::testing::Values(
        // No pattern: the SCL rise samples a data bit of a byte that the STOP breaks off.
        PatternCase{ 1, { "STOP" } }, PatternCase{ 3, { "STOP" } }, PatternCase{ 5, { "STOP" } },
        PatternCase{ 6, { "STOP" } }, PatternCase{ 8, { "STOP" } },
        // After an HDR restart the line decoder waits for an idle bus: no STOP follows.
        PatternCase{ 2, { "HDR R-START" } }, PatternCase{ 4, { "HDR EXIT", "STOP" } },
        PatternCase{ 7, { "TARGET RESET", "R-START", "STOP" } } ),
    []( const ::testing::TestParamInfo<PatternCase>& info ) { return std::to_string( info.param.falls ) + "Falls"; } );

TEST( SdrPatternOutput, TextsFieldsExportAndSamples )
{
    SdrWaveform wave( 100000000, 12.5e6 );
    wave.Idle();
    wave.Start();
    wave.Address( 0x28, false );
    wave.Write( 0x5A );
    wave.SetSdaDelay( 0.25 );
    wave.Start();
    wave.TargetResetPattern();
    const U64 resetEnd = wave.LastSclRise();
    wave.Start();
    wave.Stop();
    wave.Start();
    wave.Address( 0x28, false );
    wave.HdrExitPattern();
    const U64 exitEnd = wave.LastSclRise();
    wave.Stop();
    wave.Idle();

    const DecodeResult result = DecodeSdr( wave );
    ASSERT_EQ( TypeNames( result ), ( std::vector<std::string>{ "START", "ADDRESS", "DATA", "R-START", "TARGET RESET",
                                                                "R-START", "STOP", "START", "ADDRESS", "HDR EXIT",
                                                                "STOP" } ) );
    EXPECT_EQ( result.bubbles[ 4 ], ( std::vector<std::string>{ "T.R.", "Target Reset", "Target Reset Pattern" } ) );
    EXPECT_EQ( result.bubbles[ 9 ], ( std::vector<std::string>{ "HDREXIT", "HDR Exit", "HDR Exit Pattern" } ) );
    EXPECT_EQ( result.table[ 4 ].end, resetEnd );
    EXPECT_EQ( result.table[ 9 ].end, exitEnd );
    EXPECT_LT( result.table[ 9 ].start, exitEnd );
    ASSERT_EQ( result.table[ 9 ].frame.Fields().size(), 1u );
    EXPECT_EQ( result.table[ 9 ].frame.Fields()[ 0 ].key, "Info" );
    EXPECT_EQ( result.table[ 9 ].frame.Fields()[ 0 ].text, "HDR Exit Pattern" );
    const std::vector<std::string> lines = FrameLines( result );
    EXPECT_EQ( lines[ 9 ], "9,HDR EXIT," + TimeText( result.table[ 9 ].start, 100000000 ) + "," +
                               SdrColumns( "", "", "", "", "HDR Exit Pattern" ) );
    EXPECT_EQ( lines[ 4 ].substr( lines[ 4 ].find( ',', lines[ 4 ].find( "RESET," ) + 6 ) ),
               "," + SdrColumns( "", "", "", "", "Target Reset Pattern" ) );
}

// Noise while SCL is low: SDA changes far more often than any pattern needs. The fall count
// must not come round to 2, 4 or 7; the byte after the noise decodes as sent.
TEST( SdrPatternNoise, LongRunOfSdaFallsBeforeADataByteIsNoPattern )
{
    // SDA is low after the ACK, so n changes make n / 2 falls: 258, 260 and 263 falls.
    for( int changes : { 516, 520, 526 } )
    {
        SCOPED_TRACE( std::to_string( changes ) + " changes" );
        SdrWaveform wave( 100000000, 12.5e6 );
        wave.Idle();
        wave.Start();
        wave.Address( 0x28, false );
        wave.Set( BusWaveform::SCL, BIT_LOW );
        wave.ToggleSda( changes );
        wave.Write( 0x5A );
        wave.Stop();
        wave.Idle();

        const DecodeResult result = DecodeSdr( wave );
        ASSERT_EQ( TypeNames( result ), ( std::vector<std::string>{ "START", "ADDRESS", "DATA", "STOP" } ) );
        const auto data = Fields( result.table[ 2 ] );
        EXPECT_NE( std::find( data.begin(), data.end(), std::make_pair( std::string( "Data" ), Hex( 0x5A ) ) ), data.end() );
        EXPECT_NE( std::find( data.begin(), data.end(), std::make_pair( std::string( "Parity" ), std::string( "OK" ) ) ),
                   data.end() );
    }
}
