// i3c-decode: decodes a capture file, or the plug-in's simulated traffic, by loading the
// analyzer plug-in exactly as the host application does.
#include "Capture.h"
#include "CaptureReader.h"
#include "GridReport.h"
#include "HostRun.h"
#include "LineWarning.h"
#include "Options.h"
#include "OutOfMemory.h"
#include "OutputFile.h"
#include "OutputReach.h"
#include "OutputTarget.h"
#include "PluginLoader.h"
#include "RunSignals.h"
#include "SimulationReader.h"
#include <standin/Session.h>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <new>
#include <optional>
#include <unistd.h>

namespace
{
void Say( const std::string& message )
{
    // Never on the same line as the progress.
    RunSignals::WriteError( "i3c-decode: " + PrintableText( message ) + "\n", true, false );
}

[[noreturn]] void Fail( const std::string& message, int exitCode, const char* hint = "" )
{
    OutputFile::RemoveTemporaries();
    Say( message + hint );
    std::fflush( nullptr );
    // A worker that could not be stopped may still run; leave without unwinding under it.
    std::_Exit( exitCode );
}

// Progress of the whole run, only on a terminal that no output is written to, so that
// redirected error output and the outputs stay clean. The line is rewritten in place and
// ended by Done, or by whatever is said next.
class TerminalProgress
{
  public:
    explicit TerminalProgress( U64 sampleRate ) : mShown( std::make_shared<int>( -1 ) ), mRate( RateText( sampleRate ) ) {}

    std::function<void( double )> Callback( const OutputPaths& outputs ) const
    {
        if( !isatty( STDERR_FILENO ) ||
            AnyOutputReaches( { outputs.exportPath.empty() ? "-" : outputs.exportPath, outputs.bubbles, outputs.table,
                                outputs.markers },
                              STDERR_FILENO ) )
            return nullptr;
        return [ shown = mShown, rate = mRate ]( double fraction ) {
            const int percent = int( fraction * 100 );
            if( percent == *shown )
                return;
            *shown = percent;
            RunSignals::WriteError( Line( percent, rate ), false, true );
        };
    }
    void Done() const
    {
        if( *mShown >= 0 && RunSignals::LineOpen() )
            RunSignals::WriteError( Line( 100, mRate ) + "\n", false, false );
    }

  private:
    static std::string Line( int percent, const std::string& rate )
    {
        char number[ 8 ];
        std::snprintf( number, sizeof number, "%3d", percent );
        return "\ri3c-decode: " + std::string( number ) + "% done (capture sampled at " + rate + ")";
    }

    std::shared_ptr<int> mShown;
    std::string mRate;
};

int Run( int argc, char** argv )
{
    const CommandLine line = ParseCommandLine( std::vector<std::string>( argv + 1, argv + argc ) );
    if( line.help )
    {
        WriteStandardOutput( UsageText() );
        return 0;
    }
    if( line.version )
    {
        WriteStandardOutput( "i3c-decode " I3C_VERSION "\n" );
        return 0;
    }
    DecodeOptions options = line.decode;
    if( options.pluginPath.empty() )
        options.pluginPath = DefaultPluginPath();
    OutputPaths outputs{ options.exportPath, line.bubblesPath, line.tablePath, line.markersPath };
    options.exportPath.clear(); // written through `outputs`
    // Before anything is read or written.
    CheckOutputs( line.capturePath, { { "-o", outputs.exportPath },
                                      { "--bubbles", outputs.bubbles },
                                      { "--table", outputs.table },
                                      { "--markers", outputs.markers } } );

    std::unique_ptr<CaptureReader> reader;
    // A text capture's first pass asks for the channels once it knows their names, so that it
    // counts what its grid does to them together.
    std::optional<ChannelPlan> plan;
    const ChannelChooser choose = [ & ]( const CaptureSummary& named ) {
        plan = PlanChannels( named, options );
        return UsedChannels( *plan );
    };
    if( line.simulate )
    {
        reader = OpenSimulation( line.simulateSamples, U32( line.sampleRate ), options );
        options.scl = "SCL";
        options.sda = "SDA";
    }
    else
        reader = OpenCapture( line.capturePath, line.sampleRate, choose );

    const CaptureSummary& summary = reader->Summary();
    if( !plan )
        choose( summary );
    const std::string warning = LevelWarning( summary, *plan );
    if( !warning.empty() )
        Say( warning );
    const std::string unit = TimeUnitWarning( summary, *plan );
    if( !unit.empty() )
        Say( unit );
    const std::string collapsed = CollapseWarning( summary, *plan );
    if( !collapsed.empty() )
        Say( collapsed );
    if( !line.simulate )
        CheckSampleGrid( summary, *plan, line.sampleRate );
    const std::string joined = JoinWarning( summary, *plan );
    if( !joined.empty() )
        Say( joined );
    for( const std::string& gridWarning : GridWarnings( summary, *plan ) )
        Say( gridWarning );
    // Said as soon as its figures are known: a sigrok session's edges are counted as it is fed.
    const bool sayBefore = line.verbose && summary.edgesCounted;
    if( sayBefore )
        Say( DescribeCapture( summary, *plan ) );
    const TerminalProgress progress( summary.sampleRate );
    options.progress = progress.Callback( outputs );

    const RunReport report = DecodeToFiles( *reader, *plan, options, outputs );
    progress.Done();
    if( line.verbose && !sayBefore )
        Say( DescribeCapture( summary, *plan ) );
    if( line.verbose )
    {
        // The string carries the channels, the starting mode and the ML coding: what else the run
        // was given is told beside it, so that the two reproduce the run.
        const std::string beside = OptionsBesideSettings( options );
        Say( "the run's settings string (for --settings): " + report.savedSettings +
             ( beside.empty() ? "" : ", to be given with " + beside + " (options the string does not carry)" ) );
    }
    // Reported here, after the decoding, so that they never interleave with progress.
    for( const std::string& assertion : report.assertions )
        Say( "the plug-in asserted: " + assertion );
    // Times read in the wrong unit decode to nothing, whatever the lines; the simulation's are its own.
    const bool linesTold = unit.empty() && !line.simulate;
    // Swapped lines share samples where SDA changes close to SCL's fall: the swap is the cause told.
    const std::string undersampled =
        linesTold && LinesLookSwapped( report, summary, *plan ) ? "" : UndersampledWarning( report, summary, *plan );
    if( !undersampled.empty() )
        Say( undersampled );
    const std::string lines = linesTold ? LineWarning( report, summary, *plan, !undersampled.empty() ) : "";
    if( !lines.empty() )
        Say( lines );
    std::fflush( nullptr );
    // The results are freed with the process, not one by one.
    std::_Exit( 0 );
}
}

int main( int argc, char** argv )
{
    // One heap for every thread, made before any thread is: the C library otherwise gives each
    // thread that allocates a heap of its own, 64 MB of address space (128 MB while it is made),
    // so that whether a run fits under `ulimit -v` would hang on how many threads touched the
    // heap, and a larger limit could fail where a smaller one passes.
    mallopt( M_ARENA_MAX, 1 );
    RunSignals::Install();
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
        Fail( OutOfMemoryText(), 1 );
    }
    catch( const std::exception& error )
    {
        Fail( error.what(), 1 );
    }
}
