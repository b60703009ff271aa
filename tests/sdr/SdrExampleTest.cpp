// The bundled example session decodes cleanly, and the file is what its generator writes.
#include "SdrDecode.h"
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>

namespace
{
const std::string cExample = std::string( I3C_SOURCE_DIR ) + "/examples/bus-session.csv";

std::string Contents( const std::string& path )
{
    std::ifstream in( path, std::ios::binary );
    return std::string( std::istreambuf_iterator<char>( in ), std::istreambuf_iterator<char>() );
}
}

TEST( SdrExample, BundledSessionDecodesEveryTransfer )
{
    const DecodeResult result = RunDecoder( ReadCapture( cExample ) );
    const std::vector<std::string> broadcast = { "START", "I3C BC ADDR", "CCC CMD", "DATA", "STOP" };
    std::vector<std::string> expected = broadcast; // DISEC
    expected.insert( expected.end(), broadcast.begin(), broadcast.end() ); // ENEC
    for( const char* type : { "START", "I3C BC ADDR", "R-START", "ADDRESS", "DATA", "DATA", "DATA", "DATA", "STOP",
                              "START", "I3C BC ADDR", "R-START", "ADDRESS", "DATA", "DATA", "DATA", "STOP",
                              "START", "IBI ADDR", "IBI MDB", "IBI DATA", "STOP",
                              "START", "HOT-JOIN", "STOP",
                              "START", "I3C BC ADDR", "CCC CMD", "R-START", "ADDRESS", "DATA", "STOP" } )
        expected.push_back( type );
    // The CCC and HDR sections after these transfers are checked with the CCC and HDR tests.
    std::vector<std::string> types = TypeNames( result );
    ASSERT_GE( types.size(), expected.size() );
    types.resize( expected.size() );
    EXPECT_EQ( types, expected );
    for( const int kind : { AnalyzerResults::ErrorSquare, AnalyzerResults::X, AnalyzerResults::ErrorX } )
        EXPECT_TRUE( MarkerSamples( result, kind ).empty() ) << kind;
    EXPECT_EQ( result.bubbles[ 37 ].back(), "Direct GETBCR [0x8E]" );
}

// No frame of any section, SDR, CCC, HDR-DDR or HDR-BT, shows a fault (the markers of the whole
// session are checked above).
TEST( SdrExample, NoFrameShowsAFault )
{
    const DecodeResult result = RunDecoder( ReadCapture( cExample ) );
    for( size_t i = 0; i < result.table.size(); ++i )
    {
        const standin::StoredFrameV2& record = result.table[ i ];
        EXPECT_EQ( record.type.find( "ERROR" ), std::string::npos ) << i;
        for( const auto& field : Fields( record ) )
        {
            if( field.first == "Parity" )
            {
                EXPECT_EQ( field.second, "OK" ) << i;
            }
            if( field.first == "DDR Error" || field.first == "BT Error" )
            {
                EXPECT_EQ( field.second, "" ) << i << " " << record.type;
            }
        }
    }
}

TEST( SdrExample, BundledFileIsWhatTheGeneratorWrites )
{
    const std::string fresh = testing::TempDir() + "bus-session-" + std::to_string( ::getpid() ) + ".csv";
    const std::string command = std::string( "'" ) + I3C_MAKE_EXAMPLE_PATH + "' '" + fresh + "' > /dev/null";
    ASSERT_EQ( std::system( command.c_str() ), 0 ) << command;
    const std::string written = Contents( fresh );
    std::remove( fresh.c_str() );
    // Not EXPECT_EQ: a failure would print both files.
    EXPECT_TRUE( written == Contents( cExample ) ) << "examples/bus-session.csv is stale: run make_example to rewrite it";
}
