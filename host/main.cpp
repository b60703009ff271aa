// i3c-decode: decodes a capture file, or the plug-in's simulated traffic, by loading the
// analyzer plug-in exactly as the host application does.
#include "Capture.h"
#include "HostRun.h"
#include "Options.h"
#include "OutputFile.h"
#include "ResultText.h"
#include <standin/Session.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <unistd.h>

namespace
{
constexpr U32 cDefaultSimulationRate = 10000000;

int Fail( const std::string& message, int exitCode, const char* hint = "" )
{
    std::fprintf( stderr, "i3c-decode: %s%s\n", message.c_str(), hint );
    std::fflush( nullptr );
    // A worker that could not be stopped may still run; leave without unwinding under it.
    std::_Exit( exitCode );
}

// Progress on a terminal only, so that redirected error output stays clean.
std::function<void( double )> TerminalProgress()
{
    if( !isatty( STDERR_FILENO ) )
        return nullptr;
    auto shown = std::make_shared<int>( -1 );
    return [ shown ]( double fraction ) {
        const int percent = int( fraction * 100 );
        if( percent == *shown )
            return;
        *shown = percent;
        std::fprintf( stderr, "\ri3c-decode: fed %3d%% of the capture%s", percent, percent >= 100 ? "\n" : "" );
    };
}

int Run( int argc, char** argv )
{
    const CommandLine line = ParseCommandLine( std::vector<std::string>( argv + 1, argv + argc ) );
    if( line.help )
    {
        WriteStandardOutput( UsageText() );
        return 0;
    }
    DecodeOptions options = line.decode;
    if( options.pluginPath.empty() )
        options.pluginPath = DefaultPluginPath();
    options.progress = TerminalProgress();

    Capture capture;
    if( !line.simulate )
        capture = ReadCapture( line.capturePath, line.sampleRate );

    // Opened before the decoding, so that a path that cannot be written fails at once (but after
    // the capture is read, in case one of them names it).
    std::unique_ptr<OutputFile> bubbles, table, markers;
    if( !line.bubblesPath.empty() )
        bubbles = std::make_unique<OutputFile>( line.bubblesPath );
    if( !line.tablePath.empty() )
        table = std::make_unique<OutputFile>( line.tablePath );
    if( !line.markersPath.empty() )
        markers = std::make_unique<OutputFile>( line.markersPath );

    const DecodeResult result =
        line.simulate
            ? DecodeSimulation( line.simulateSamples, line.sampleRate ? U32( line.sampleRate ) : cDefaultSimulationRate,
                                options )
            : DecodeCapture( capture, options );

    // Reported here, after the decoding, so that they never interleave with progress.
    for( const std::string& assertion : result.assertions )
        std::fprintf( stderr, "i3c-decode: the plug-in asserted: %s\n", assertion.c_str() );
    if( options.exportPath.empty() )
        WriteStandardOutput( result.exportText );
    if( bubbles )
        bubbles->WriteAndClose( BubbleText( result ) );
    if( table )
        table->WriteAndClose( TableText( result ) );
    if( markers )
        markers->WriteAndClose( MarkerText( result ) );
    return 0;
}
}

int main( int argc, char** argv )
{
    // Assertions become messages of this program (see Run), or errors.
    standin::EchoAssertions( false );
    try
    {
        return Run( argc, argv );
    }
    catch( const UsageError& error )
    {
        return Fail( error.what(), 2, " (see i3c-decode --help)" );
    }
    catch( const HostError& error )
    {
        return Fail( error.what(), error.ExitCode(), error.ExitCode() == 2 ? " (see i3c-decode --help)" : "" );
    }
    catch( const CaptureError& error )
    {
        return Fail( error.what(), 1 );
    }
    catch( const std::bad_alloc& )
    {
        return Fail( "out of memory", 1 );
    }
    catch( const std::exception& error )
    {
        return Fail( error.what(), 1 );
    }
}
