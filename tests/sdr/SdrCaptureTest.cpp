// Real captures from hardware (250 MS/s): every transfer decodes, and nothing is flagged that
// the bus did not do.
#include "SdrDecode.h"
#include <gtest/gtest.h>

namespace
{
void ExpectCleanDecode( const std::string& fileName, size_t transfers )
{
    const std::string path = SharedCapturePath( fileName );
    const DecodeResult result = RunDecoder( ReadCapture( path ) );
    const std::vector<std::string> types = TypeNames( result );

    size_t starts = 0, stops = 0;
    for( size_t i = 0; i < types.size(); ++i )
    {
        const std::string& type = types[ i ];
        starts += type == "START";
        stops += type == "STOP";
        if( type == "START" && i + 1 < types.size() )
        {
            EXPECT_TRUE( types[ i + 1 ] == "I3C BC ADDR" || types[ i + 1 ] == "IBI ADDR" || types[ i + 1 ] == "ADDRESS" )
                << "frame " << i + 1 << " is " << types[ i + 1 ];
        }
        // The controller ends reads that the target would continue: every ABORT follows such a
        // byte and comes right before the STOP.
        if( type == "ABORT" )
        {
            ASSERT_TRUE( i > 0 && i + 1 < types.size() );
            EXPECT_EQ( types[ i + 1 ], "STOP" );
            EXPECT_EQ( result.frames[ i - 1 ].mFlags & 0x07, 0x06 ) << "frame " << i - 1; // EndOfData, T-bit 1
        }
        for( const auto& field : Fields( result.table[ i ] ) )
        {
            EXPECT_NE( field.first, "Undersampling" ) << "frame " << i;
            if( field.first == "Parity" )
            {
                EXPECT_EQ( field.second, "OK" ) << "frame " << i;
            }
            if( field.first == "Info" )
            {
                EXPECT_EQ( field.second.find( "Unknown Byte" ), std::string::npos ) << "frame " << i;
            }
        }
    }
    EXPECT_EQ( starts, transfers );
    EXPECT_EQ( stops, transfers );
    EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::ErrorX ).empty() );
    EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
    // Every START and repeated START has its marker.
    size_t restarts = 0;
    for( const auto& type : types )
        restarts += type == "R-START";
    EXPECT_EQ( MarkerSamples( result, AnalyzerResults::Start ).size(), starts + restarts );
}
}

TEST( SdrCapture, BringUpWithoutIbi )
{
    ExpectCleanDecode( "sdr-no-ibi.csv", 14 );
}

TEST( SdrCapture, BringUpWithIbi )
{
    ExpectCleanDecode( "sdr-with-ibi.csv", 24 );
}
