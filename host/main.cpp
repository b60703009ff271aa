// i3c-decode: decodes a capture file, or the plug-in's simulated traffic, by loading the
// analyzer plug-in exactly as the host application does.
#include "Capture.h"
#include "CaptureReader.h"
#include "GridReport.h"
#include "HostRun.h"
#include "Options.h"
#include "OutputFile.h"
#include "PluginLoader.h"
#include <standin/Session.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <unistd.h>

namespace
{
constexpr U32 cDefaultSimulationRate = 10000000;

void Say( const std::string& message )
{
    const std::string line = "i3c-decode: " + PrintableText( message ) + "\n";
    std::fwrite( line.data(), 1, line.size(), stderr );
}

[[noreturn]] void Fail( const std::string& message, int exitCode, const char* hint = "" )
{
    OutputFile::RemoveTemporaries();
    Say( message + hint );
    std::fflush( nullptr );
    // A worker that could not be stopped may still run; leave without unwinding under it.
    std::_Exit( exitCode );
}

// Progress on a terminal only, so that redirected error output stays clean.
std::function<void( double )> TerminalProgress( U64 sampleRate )
{
    if( !isatty( STDERR_FILENO ) )
        return nullptr;
    auto shown = std::make_shared<int>( -1 );
    const std::string rate = RateText( sampleRate );
    return [ shown, rate ]( double fraction ) {
        const int percent = int( fraction * 100 );
        if( percent == *shown )
            return;
        *shown = percent;
        std::fprintf( stderr, "\ri3c-decode: fed %3d%% of the capture (sampled at %s)%s", percent, rate.c_str(),
                      percent >= 100 ? "\n" : "" );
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
    OutputPaths outputs{ options.exportPath, line.bubblesPath, line.tablePath, line.markersPath };
    options.exportPath.clear(); // written through `outputs`
    // Before anything is read or written.
    CheckOutputsAreDistinct( line.capturePath, { { "-o", outputs.exportPath },
                                                 { "--bubbles", outputs.bubbles },
                                                 { "--table", outputs.table },
                                                 { "--markers", outputs.markers } } );

    Capture simulated;
    std::unique_ptr<CaptureReader> reader;
    if( line.simulate )
    {
        simulated = SimulateCapture( line.simulateSamples,
                                     line.sampleRate ? U32( line.sampleRate ) : cDefaultSimulationRate, options );
        options.scl = "SCL";
        options.sda = "SDA";
        reader = MemoryCapture( simulated );
    }
    else
        reader = OpenCapture( line.capturePath, line.sampleRate );

    const CaptureSummary& summary = reader->Summary();
    const ChannelPlan plan = PlanChannels( summary, options );
    const std::string warning = LevelWarning( summary, plan );
    if( !warning.empty() )
        Say( warning );
    if( !line.simulate )
        CheckSampleGrid( summary, plan, line.sampleRate );
    if( line.verbose )
    {
        reader->CountEdges();
        Say( DescribeCapture( summary, plan ) );
    }
    options.progress = TerminalProgress( summary.sampleRate );

    const std::vector<std::string> assertions = DecodeToFiles( *reader, plan, options, outputs );
    // Reported here, after the decoding, so that they never interleave with progress.
    for( const std::string& assertion : assertions )
        Say( "the plug-in asserted: " + assertion );
    std::fflush( nullptr );
    // The results are freed with the process, not one by one.
    std::_Exit( 0 );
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
        Fail( error.what(), 2, " (see i3c-decode --help)" );
    }
    catch( const HostError& error )
    {
        Fail( error.what(), error.ExitCode(), error.ExitCode() == 2 ? " (see i3c-decode --help)" : "" );
    }
    catch( const CaptureError& error )
    {
        Fail( error.what(), 1 );
    }
    catch( const std::bad_alloc& )
    {
        Fail( "out of memory", 1 );
    }
    catch( const std::exception& error )
    {
        Fail( error.what(), 1 );
    }
}
