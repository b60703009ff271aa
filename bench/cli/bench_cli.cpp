// Whole-process benchmark of i3c-decode, side by side with sigrok-cli's I2C decoder.
//
// Writes one bus capture of SDR transfers (200,000 by default: about 28 M edges, 12.5 MHz SCL
// at 100 MHz) as a sigrok session (.sr), a change-list CSV and a VCD, streaming, then decodes
// each file with i3c-decode writing all four outputs to files, and the .sr with sigrok-cli when
// it is installed; then the plug-in's own HDR-DDR simulation, whose export is the heaviest.
// Prints per run the median wall seconds with their range, M edges/s, the program's peak
// resident memory (MB and bytes per edge) and the export's share of the wall time, the ratios
// against sigrok-cli, and checks that the three formats give identical outputs and that
// sigrok-cli decoded the transfers.
//
//   build/bench/bench_cli                              # the i3c-decode of this build
//   build/bench/bench_cli --program /other/build/i3c-decode --transfers 20000 --runs 3
//   options: --transfers N, --runs N (median time and its range, highest peak), --warmup N (runs
//            before those, not counted: 1 by default), --program PATH, --folder DIR (files written
//            and kept there), --keep (keep the temporary folder), --sigrok PATH, --no-sigrok
#include "BenchSupport.h"
#include "CaptureStream.h"
#include "ChildRun.h"
#include "ExportWatch.h"
#include "OutputCheck.h"
#include "SdrTraffic.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
struct Options
{
    uint64_t transfers = 200000;
    unsigned runs = 1;
    // Runs not counted, before the counted ones of each program: the first run after another
    // program's meets memory and page cache as that one left them.
    unsigned warmup = 1;
    std::string program = I3C_DECODE_PATH;
    std::string folder; // "" for a temporary one
    bool keep = false;
    std::string sigrok = "sigrok-cli"; // "" when not wanted
};

const char* const cUsage = "usage: bench_cli [--transfers N] [--runs N] [--warmup N] [--program PATH] [--folder DIR]\n"
                          "                 [--keep] [--sigrok PATH | --no-sigrok]\n";

[[noreturn]] void Usage( const std::string& problem )
{
    std::fprintf( stderr, "%s\n%s", problem.c_str(), cUsage );
    std::exit( 2 );
}

uint64_t Count( const std::string& option, const char* text )
{
    const uint64_t value = PositiveNumber( text );
    if( value == 0 )
        Usage( option + " needs a whole number above 0" );
    return value;
}

Options Parse( int argc, char** argv )
{
    Options options;
    for( int i = 1; i < argc; ++i )
    {
        const std::string option = argv[ i ];
        auto value = [ & ]() -> const char* {
            if( i + 1 >= argc )
                Usage( option + " needs a value" );
            return argv[ ++i ];
        };
        if( option == "--help" || option == "-h" )
        {
            std::fputs( cUsage, stdout );
            std::exit( 0 );
        }
        if( option == "--transfers" )
            options.transfers = Count( option, value() );
        else if( option == "--runs" )
            options.runs = unsigned( std::min<uint64_t>( Count( option, value() ), 100 ) );
        else if( option == "--warmup" )
        {
            const std::string text = value();
            if( text != "0" && PositiveNumber( text.c_str() ) == 0 )
                Usage( option + " needs a whole number" );
            options.warmup = unsigned( std::min<uint64_t>( PositiveNumber( text.c_str() ), 10 ) );
        }
        else if( option == "--program" )
            options.program = value();
        else if( option == "--folder" )
            options.folder = value();
        else if( option == "--keep" )
            options.keep = true;
        else if( option == "--sigrok" )
            options.sigrok = value();
        else if( option == "--no-sigrok" )
            options.sigrok.clear();
        else
            Usage( "unknown option " + option );
    }
    return options;
}

// The HDR-DDR run: the plug-in's simulation at 2 MHz gives about 1,500 frames per 10^6 samples.
constexpr uint64_t cDdrSimulationRate = 2000000;
constexpr uint64_t cDdrSamplesPerTransfer = 1500;

// A program run a few times: median time with its spread, the highest peak and, for
// i3c-decode, the share of each run's wall time from the export's first write to the end.
struct Measured
{
    std::string name;
    std::vector<ChildRun> runs;
    std::vector<double> exportShares; // one per run whose export start was seen
    uint64_t peakBytes = 0;
    bool ok = false;

    double MedianSeconds() const { return Median( runs, &ChildRun::seconds ); }
    double MedianCpu() const { return Median( runs, &ChildRun::cpuSeconds ); }
    double MinSeconds() const { return Extreme( false ); }
    double MaxSeconds() const { return Extreme( true ); }

  private:
    static double Median( const std::vector<ChildRun>& runs, double ChildRun::*field )
    {
        std::vector<double> values;
        for( const ChildRun& run : runs )
            values.push_back( run.*field );
        return ::Median( values );
    }
    double Extreme( bool highest ) const
    {
        double value = runs.empty() ? 0 : runs[ 0 ].seconds;
        for( const ChildRun& run : runs )
            value = highest ? std::max( value, run.seconds ) : std::min( value, run.seconds );
        return value;
    }
};

// `warmup` runs first, not counted; `exportFolder`: the folder of the export file, or empty.
Measured Measure( const std::string& name, const std::vector<std::string>& argv, const std::string& outPath,
                  const std::string& errPath, unsigned warmup, unsigned runs, const std::string& exportFolder = {} )
{
    Measured measured{ name, {}, {}, 0, true };
    for( unsigned run = 0; run < warmup && measured.ok; ++run )
    {
        const ChildRun child = RunChild( argv, outPath, errPath, nullptr );
        measured.ok = child.Succeeded();
        if( !measured.ok )
            measured.runs.push_back( child );
    }
    for( unsigned run = 0; run < runs && measured.ok; ++run )
    {
        std::unique_ptr<ExportWatch> watch;
        if( !exportFolder.empty() )
            watch = std::make_unique<ExportWatch>( exportFolder );
        const auto start = ExportWatch::Clock::now();
        const ChildRun child = RunChild( argv, outPath, errPath, [ &watch ]( pid_t pid ) {
            if( watch )
                watch->Start( pid );
        } );
        const auto end = ExportWatch::Clock::now();
        ExportWatch::Clock::time_point exportStart;
        if( watch && watch->Stop( exportStart ) )
            measured.exportShares.push_back( std::chrono::duration<double>( end - exportStart ).count() /
                                             std::chrono::duration<double>( end - start ).count() );
        measured.ok = child.Succeeded();
        measured.runs.push_back( child );
        measured.peakBytes = std::max( measured.peakBytes, child.peakBytes );
    }
    if( !measured.ok )
    {
        std::printf( "%s failed (exit %d); its standard error (%s):\n", name.c_str(), measured.runs.back().exitCode,
                     errPath.c_str() );
        std::ifstream err( errPath );
        std::string line;
        for( int n = 0; n < 10 && std::getline( err, line ); ++n )
            std::printf( "  %s\n", line.c_str() );
    }
    return measured;
}

// edges: 0 when not known (the simulation's run).
void PrintRow( const Measured& run, uint64_t edges )
{
    if( !run.ok )
    {
        std::printf( "%-22s failed\n", run.name.c_str() );
        return;
    }
    const double seconds = run.MedianSeconds();
    std::printf( "%-22s %8.2f %6.2f-%-6.2f %8.2f", run.name.c_str(), seconds, run.MinSeconds(), run.MaxSeconds(),
                 run.MedianCpu() );
    if( edges != 0 )
        std::printf( " %10.2f", double( edges ) / seconds / 1e6 );
    else
        std::printf( " %10s", "-" );
    std::printf( " %9.1f", MB( run.peakBytes ) );
    if( edges != 0 )
        std::printf( " %11.1f", double( run.peakBytes ) / double( edges ) );
    else
        std::printf( " %11s", "-" );
    if( !run.exportShares.empty() )
        std::printf( " %8.1f %%", 100 * ::Median( run.exportShares ) );
    std::printf( "\n" );
}

const char* const cOutputs[] = { "export", "bubbles", "table", "markers" };

std::string OutputPath( const std::string& folder, const char* output, const std::string& format )
{
    return folder + "/" + output + "-" + format + ".txt";
}

int Bench( const Options& options, const std::string& folder )
{
    const std::string program = FindProgram( options.program );
    if( program.empty() )
        throw std::runtime_error( "no program at " + options.program + " (build i3c-decode or give --program)" );
    const std::vector<std::string> formats = { "sr", "csv", "vcd" };
    auto capturePath = [ & ]( const std::string& format ) { return folder + "/capture." + format; };

    // The captures, all three from one pass over the traffic.
    const auto start = std::chrono::steady_clock::now();
    TrafficSize size;
    {
        const auto sr = OpenSigrokSession( capturePath( "sr" ) );
        const auto csv = OpenChangeListStream( capturePath( "csv" ) );
        const auto vcd = OpenVcdStream( capturePath( "vcd" ) );
        size = WriteSdrTraffic( options.transfers, { sr.get(), csv.get(), vcd.get() } );
    }
    const double written = std::chrono::duration<double>( std::chrono::steady_clock::now() - start ).count();
    std::printf( "capture: %llu SDR transfers, %llu edges, %.3f s of bus (12.5 MHz SCL at 100 MHz), written in %.1f s to %s\n",
                 (unsigned long long)options.transfers, (unsigned long long)size.edges,
                 double( size.endSample ) / double( cSampleRate ), written, folder.c_str() );
    for( const std::string& format : formats )
        std::printf( "  capture.%s: %.2f MB\n", format.c_str(), MB( std::filesystem::file_size( capturePath( format ) ) ) );
    std::printf( "program: %s; %u run(s) each after %u warm-up run(s): median time, the range of times, highest "
                 "peak\n",
                 program.c_str(), options.runs, options.warmup );
    std::printf( "(a child's peak may count up to %.1f MB of this benchmark's own memory, copied at the fork)\n\n",
                 MB( OwnResidentBytes() ) );

    // i3c-decode on `input` with all four outputs to files named after `format`.
    auto decode = [ & ]( const std::string& name, std::vector<std::string> argv, const std::string& format ) {
        const char* const flags[] = { "-o", "--bubbles", "--table", "--markers" };
        for( size_t n = 0; n < 4; ++n )
        {
            argv.push_back( flags[ n ] );
            argv.push_back( OutputPath( folder, cOutputs[ n ], format ) );
        }
        return Measure( name, argv, "", folder + "/stderr-" + format + ".txt", options.warmup, options.runs, folder );
    };
    std::vector<Measured> runs;
    for( const std::string& format : formats )
        runs.push_back( decode( "i3c-decode ." + format, { program, capturePath( format ) }, format ) );
    const std::string sigrok = options.sigrok.empty() ? "" : FindProgram( options.sigrok );
    const std::string annotations = folder + "/sigrok-i2c.txt";
    if( !sigrok.empty() )
        runs.push_back( Measure( "sigrok-cli i2c .sr",
                                 { sigrok, "-i", capturePath( "sr" ), "-P", "i2c:scl=SCL:sda=SDA", "-A", "i2c" },
                                 annotations, folder + "/stderr-sigrok.txt", options.warmup, options.runs ) );

    // HDR-DDR traffic, whose export lines are the longest: the plug-in's own simulation.
    // The program simulates at most 10^9 samples.
    const uint64_t ddrSamples = std::min<uint64_t>( options.transfers * cDdrSamplesPerTransfer, 1000000000 );
    const Measured ddr = decode( "i3c-decode HDR-DDR sim",
                                 { program, "--simulate", std::to_string( ddrSamples ), "--sample-rate",
                                   std::to_string( cDdrSimulationRate ), "--start-mode", "hdr-ddr" },
                                 "ddr" );

    std::printf( "%-22s %8s %13s %8s %10s %9s %11s %10s\n", "run", "seconds", "range", "CPU s", "M edges/s", "peak MB",
                 "bytes/edge", "export" );
    for( const Measured& run : runs )
        PrintRow( run, size.edges );
    PrintRow( ddr, 0 );
    std::printf( "(medians; export: the share of wall time from the plug-in's opening of the export to the run's end)\n" );
    if( ddr.ok )
        std::printf( "HDR-DDR sim: %llu samples at %llu Hz, %llu frames exported\n", (unsigned long long)ddrSamples,
                     (unsigned long long)cDdrSimulationRate,
                     (unsigned long long)SummarizeExport( OutputPath( folder, "export", "ddr" ) ).frames );

    std::printf( "\n" );
    if( sigrok.empty() )
        std::printf( "note: sigrok-cli %s; no comparison\n", options.sigrok.empty() ? "not asked for" : "is not installed" );
    else if( runs[ 3 ].ok )
        for( size_t n = 0; n < 3; ++n )
            if( runs[ n ].ok )
                std::printf( "%-22s %6.2f x sigrok-cli's speed on the .sr, %8.2f x its peak memory\n", runs[ n ].name.c_str(),
                             runs[ 3 ].MedianSeconds() / runs[ n ].MedianSeconds(),
                             double( runs[ n ].peakBytes ) / double( runs[ 3 ].peakBytes ) );

    // Checks: the .sr export, the other formats against it, sigrok-cli's annotations.
    bool sound = ddr.ok && std::all_of( runs.begin(), runs.end(), []( const Measured& run ) { return run.ok; } );
    std::printf( "\nchecks:\n" );
    if( runs[ 0 ].ok )
    {
        const ExportSummary summary = SummarizeExport( OutputPath( folder, "export", "sr" ) );
        std::printf( "  .sr export: %llu frames (%.2f per transfer), rows mentioning an error: %llu\n   ",
                     (unsigned long long)summary.frames, double( summary.frames ) / double( options.transfers ),
                     (unsigned long long)summary.errorRows );
        for( const auto& [ type, count ] : summary.frameTypes )
            std::printf( " %s: %llu;", type.c_str(), (unsigned long long)count );
        std::printf( "\n" );
        sound = sound && summary.errorRows == 0 && summary.frames >= options.transfers * 8;
    }
    for( size_t n = 1; n < 3; ++n )
        if( runs[ 0 ].ok && runs[ n ].ok )
        {
            std::string differing;
            for( const char* output : cOutputs )
                if( !SameFile( OutputPath( folder, output, formats[ 0 ] ), OutputPath( folder, output, formats[ n ] ) ) )
                    differing += std::string( " " ) + output;
            std::printf( "  .%s outputs against the .sr ones: %s\n", formats[ n ].c_str(),
                         differing.empty() ? "identical (export, bubbles, table, markers)" : ( "differ:" + differing ).c_str() );
            sound = sound && differing.empty();
        }
    if( !sigrok.empty() && runs[ 3 ].ok )
    {
        const AnnotationSummary summary = SummarizeI2cAnnotations( annotations );
        const bool decoded = summary.addresses == 2 * options.transfers && summary.data == 4 * options.transfers;
        std::printf( "  sigrok-cli: %llu annotation lines, %llu addresses (expected %llu), %llu data bytes (expected %llu)%s\n",
                     (unsigned long long)summary.lines, (unsigned long long)summary.addresses,
                     (unsigned long long)( 2 * options.transfers ), (unsigned long long)summary.data,
                     (unsigned long long)( 4 * options.transfers ), decoded ? "" : ": NOT the transfers" );
        sound = sound && decoded;
    }
    std::printf( "%s\n", sound ? "all checks passed" : "SOME CHECKS FAILED" );
    return sound ? 0 : 1;
}
}

int main( int argc, char** argv )
{
    const Options options = Parse( argc, argv );
    return RunInFolder( "bench-cli", options.folder, options.keep,
                        [ & ]( const std::string& folder ) { return Bench( options, folder ); } );
}
