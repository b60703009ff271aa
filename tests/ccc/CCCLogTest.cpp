// The debug-log lines of the CCC decoders, verbatim, from a run of i3c-decode over the example
// session in a HOME of its own (the log takes HOME once per process). One-byte arguments are
// written as numbers.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// The log's lines without their number and time stamp.
std::vector<std::string> LogOfExampleRun()
{
    const fs::path home = fs::temp_directory_path() / ( "ccc-log-" + std::to_string( ::getpid() ) );
    const fs::path folder = home / ".config/Logic/logs/I3cAnalyzer";
    fs::remove_all( home );
    fs::create_directories( folder );
    const std::string command = "HOME='" + home.string() + "' '" + I3C_DECODE_PATH + "' '" + I3C_SOURCE_DIR +
                                "/examples/bus-session.csv' -o /dev/null";
    EXPECT_EQ( std::system( command.c_str() ), 0 ) << command;

    std::vector<std::string> lines;
    for( const auto& entry : fs::directory_iterator( folder ) )
    {
        std::ifstream in( entry.path() );
        std::string line;
        while( std::getline( in, line ) )
        {
            const size_t text = line.find( "]: " );
            lines.push_back( text == std::string::npos ? line : line.substr( text + 3 ) );
        }
    }
    fs::remove_all( home );
    return lines;
}

TEST( CCCLog, LinesAreWrittenAsTheyStand )
{
    std::vector<std::string> expected{
        "[InitializeAnalyzer] ENTDA - Init Broadcast ENTDAA state",
        "[CheckEvent] ENTDAA - Idle - Received START",
        "[CheckEvent] ENTDAA - FrameBegin - I3C Broadcast address",
        "[CheckEvent] ENTDA - FrameBegin - Next event is a Full Byte",
    };
    for( int count = 1; count <= 8; ++count )
        expected.push_back( "[CheckEvent] ENTDAA - Reading ID, BCR & DCR - Byte counter: " + std::to_string( count ) );
    expected.insert( expected.end(), {
                                         "[CheckEvent] ENTDAA - Assign 7-bit Dynamic Address to the target.",
                                         "[CheckEvent] ENTDA - FrameBegin - Next event is a STOP condition.",
                                         "[InitializeAnalyzer] Resetting Direct SETNEWDA state.",
                                         "[CheckEvent] SETNEWDA - Idle - Received START.",
                                         "[CheckEvent] SETNEWDA - Idle - Next event is a Full byte different to 0x7E.",
                                         "[CheckEvent] SETNEWDA - DecodingAddr - Received FullByte.",
                                         "[CheckEvent] SETNEWDA - AssigningAddress - Received FullByte.",
                                         "[CheckEvent] SETNEWDA - AssigningAddress - Next event is a STOP condition.",
                                         "[InitializeAnalyzer] D DISEC - Resetting Direct DISEC state.",
                                         "[CheckEvent] D DISEC - DecodingByte - Next event is a START condition.",
                                         "[InitializeAnalyzer] GETDCR - Resetting Direct GETDCR state.",
                                     } );
    const std::vector<std::string> log = LogOfExampleRun();
    // Each expected line in order, other lines between them allowed.
    size_t found = 0;
    for( const std::string& line : log )
        if( found < expected.size() && line == expected[ found ] )
            ++found;
    EXPECT_EQ( found, expected.size() ) << "missing from the log: " << ( found < expected.size() ? expected[ found ] : "" );
}
}
