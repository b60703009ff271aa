// The bundled example session decodes cleanly.
#include "SdrDecode.h"
#include <gtest/gtest.h>

TEST( SdrExample, BundledSessionDecodesEveryTransfer )
{
    const DecodeResult result = RunDecoder( ReadCapture( std::string( I3C_SOURCE_DIR ) + "/examples/bus-session.csv" ) );
    const std::vector<std::string> broadcast = { "START", "I3C BC ADDR", "CCC CMD", "DATA", "STOP" };
    std::vector<std::string> expected = broadcast; // DISEC
    expected.insert( expected.end(), broadcast.begin(), broadcast.end() ); // ENEC
    for( const char* type : { "START", "I3C BC ADDR", "R-START", "ADDRESS", "DATA", "DATA", "DATA", "DATA", "STOP",
                              "START", "I3C BC ADDR", "R-START", "ADDRESS", "DATA", "DATA", "DATA", "STOP",
                              "START", "IBI ADDR", "IBI MDB", "IBI DATA", "STOP",
                              "START", "HOT-JOIN", "STOP",
                              "START", "I3C BC ADDR", "CCC CMD", "R-START", "ADDRESS", "DATA", "STOP" } )
        expected.push_back( type );
    // The CCC section after these transfers is checked with the CCC tests.
    std::vector<std::string> types = TypeNames( result );
    ASSERT_GE( types.size(), expected.size() );
    types.resize( expected.size() );
    EXPECT_EQ( types, expected );
    for( const int kind : { AnalyzerResults::ErrorSquare, AnalyzerResults::X, AnalyzerResults::ErrorX } )
        EXPECT_TRUE( MarkerSamples( result, kind ).empty() ) << kind;
    EXPECT_EQ( result.bubbles[ 37 ].back(), "Direct GETBCR [0x8E]" );
}
