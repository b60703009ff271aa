#pragma once
// The debug log of one decode: the waveform written as a change-list capture and decoded by
// i3c-decode in a HOME of its own (the log takes HOME once per process), its lines returned
// without their number and time stamp.
#include "CCCExpect.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace ccctest
{
inline std::vector<std::string> DecodeLog( const SdrWaveform& wave, const char* version )
{
    namespace fs = std::filesystem;
    static int run = 0;
    const fs::path home =
        fs::temp_directory_path() / ( "ccc-decode-log-" + std::to_string( ::getpid() ) + "-" + std::to_string( ++run ) );
    const fs::path folder = home / ".config/Logic/logs/I3cAnalyzer";
    fs::remove_all( home );
    fs::create_directories( folder );
    const fs::path capture = home / "capture.csv";
    WriteChangeListCsv( wave.ToCapture(), capture.string() );
    const std::string command = "HOME='" + home.string() + "' '" + I3C_DECODE_PATH + "' '" + capture.string() +
                                "' --sample-rate " + std::to_string( wave.SampleRate() ) + " --i3c-version " +
                                version + " -o /dev/null";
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

// The log lines of the CCC decoders only: those of their two entry points.
inline std::vector<std::string> DecoderLines( const std::vector<std::string>& log )
{
    std::vector<std::string> lines;
    for( const std::string& line : log )
        if( line.rfind( "[InitializeAnalyzer] ", 0 ) == 0 || line.rfind( "[CheckEvent] ", 0 ) == 0 )
            lines.push_back( line );
    return lines;
}
}
