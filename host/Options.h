#pragma once
// The command line of i3c-decode.
#include "HostTypes.h"
#include <stdexcept>
#include <string>
#include <vector>

// A command line that cannot be used; what() is one line for the user (exit code 2).
class UsageError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

struct CommandLine
{
    DecodeOptions decode;       // decode.exportPath is the -o file
    std::string capturePath;    // empty with --simulate
    bool simulate = false;
    U64 simulateSamples = 0;
    U64 sampleRate = 0;         // 0: not given
    std::string bubblesPath, tablePath, markersPath;
    bool help = false;
    bool version = false;       // --version
    bool verbose = false;       // -v: say what was read before decoding
};

// Parses the arguments after the program name. Throws UsageError.
CommandLine ParseCommandLine( const std::vector<std::string>& arguments );
// The options a settings string does not carry (--i3c-version, --address-display,
// --read-header) where `decode` has other than their defaults, as they are typed, space-separated:
// empty where the string alone reproduces them.
std::string OptionsBesideSettings( const DecodeOptions& decode );
const char* UsageText();
