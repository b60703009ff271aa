// libFuzzer target: the input becomes a capture and settings (FuzzInput.h), decoded in-process
// through the stand-in host with the plug-in linked in, export and bubble texts included.
// Anything but a finished decode (a worker exception, a stuck worker, an incomplete export) is
// reported as a crash.
#include "FuzzInput.h"
#include "core/I3cAnalyzer.h"
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <standin/Session.h>

namespace
{
const LinkedPlugin cPlugin = { GetAnalyzerName, CreateAnalyzer, DestroyAnalyzer };
// Longer than libFuzzer's -timeout, so that a hang is reported as a timeout with its input.
const unsigned cWatchdogSeconds = 60;
}

extern "C" int LLVMFuzzerInitialize( int*, char*** )
{
    // No home folder: the debug log formats every line but writes none to disk.
    setenv( "HOME", "", 1 );
    standin::EchoAssertions( false );
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t* data, size_t size )
{
    FuzzCase fuzz = DecodeFuzzInput( data, size );
    fuzz.options.linkedPlugin = &cPlugin;
    fuzz.options.watchdogSeconds = cWatchdogSeconds;
    try
    {
        DecodeCapture( fuzz.capture, fuzz.options );
    }
    catch( const std::exception& error )
    {
        std::fprintf( stderr, "decode failed: %s\n", error.what() );
        std::abort();
    }
    return 0;
}
