/*
 * Runs i3c-decode as a child process on a change-list CSV of the capture and returns the lines of
 * its debug log. Each call gets its own temporary HOME, named from the process id and a call
 * counter.
 */
#include "DecodeLog.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

std::vector<std::string> DecodeLog( const Capture& capture, const std::string& options )
{
    namespace fs = std::filesystem;
    static int run = 0;
    const fs::path home =
        fs::temp_directory_path() / ( "i3c-decode-log-" + std::to_string( ::getpid() ) + "-" + std::to_string( ++run ) );
    const fs::path folder = home / ".config/Logic/logs/I3cAnalyzer";
    // Clears what an earlier process with the same id may have left.
    fs::remove_all( home );
    fs::create_directories( folder );
    const fs::path file = home / "capture.csv";
    WriteChangeListCsv( capture, file.string() );
    // The paths are single-quoted for the shell; options are pasted unquoted.
    const std::string command = "HOME='" + home.string() + "' '" + I3C_DECODE_PATH + "' '" + file.string() + "' " +
                                "--sample-rate " + std::to_string( capture.sampleRate ) + " " + options + " -o /dev/null";
    // A non-zero exit fails the test, but the log is still read.
    EXPECT_EQ( std::system( command.c_str() ), 0 ) << command;

    std::vector<std::string> lines;
    for( const auto& entry : fs::directory_iterator( folder ) )
    {
        std::ifstream in( entry.path() );
        std::string line;
        while( std::getline( in, line ) )
        {
            // Drops everything up to "]: ", keeping lines without it whole.
            const size_t text = line.find( "]: " );
            lines.push_back( text == std::string::npos ? line : line.substr( text + 3 ) );
        }
    }
    fs::remove_all( home );
    return lines;
}
