// Whole-process benchmark of i3c-decode, side by side with sigrok-cli's I2C decoder.
//
// Writes one bus capture of SDR transfers (200,000 by default: about 28 M edges, 12.5 MHz SCL
// at 100 MHz) as a sigrok session (.sr), a change-list CSV and a VCD, streaming, then decodes
// each file with i3c-decode writing all four outputs to files, and the .sr with sigrok-cli when
// it is installed. Prints per run the wall seconds, M edges/s and the program's peak resident
// memory (MB and bytes per edge), the ratios against sigrok-cli, and checks that the three
// formats give identical outputs and that sigrok-cli decoded the transfers.
//
//   build/bench/bench_cli                              # the i3c-decode of this build
//   build/bench/bench_cli --program /other/build/i3c-decode --transfers 20000 --runs 3
//   options: --transfers N, --runs N (best time, highest peak), --program PATH,
//            --folder DIR (files written and kept there), --keep (keep the temporary folder),
//            --sigrok PATH, --no-sigrok
#include "BenchSupport.h"
#include "CaptureStream.h"
#include "ChildRun.h"
#include "OutputCheck.h"
#include "SdrTraffic.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
struct Options
{
    uint64_t transfers = 200000;
    unsigned runs = 1;
    std::string program = I3C_DECODE_PATH;
    std::string folder; // "" for a temporary one
    bool keep = false;
    std::string sigrok = "sigrok-cli"; // "" when not wanted
};

[[noreturn]] void Usage( const std::string& problem )
{
    std::fprintf( stderr,
                  "%s\nusage: bench_cli [--transfers N] [--runs N] [--program PATH] [--folder DIR] [--keep]\n"
                  "                 [--sigrok PATH | --no-sigrok]\n",
                  problem.c_str() );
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
        if( option == "--transfers" )
            options.transfers = Count( option, value() );
        else if( option == "--runs" )
            options.runs = unsigned( std::min<uint64_t>( Count( option, value() ), 100 ) );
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

// A program run a few times: the best time and the highest peak.
struct Measured
{
    std::string name;
    ChildRun best;
    uint64_t peakBytes = 0;
    bool ok = false;
};

Measured Measure( const std::string& name, const std::vector<std::string>& argv, const std::string& outPath,
                  const std::string& errPath, unsigned runs )
{
    Measured measured{ name, {}, 0, true };
    for( unsigned run = 0; run < runs && measured.ok; ++run )
    {
        const ChildRun child = RunChild( argv, outPath, errPath );
        measured.ok = child.Succeeded();
        if( run == 0 || child.seconds < measured.best.seconds )
            measured.best = child;
        measured.peakBytes = std::max( measured.peakBytes, child.peakBytes );
    }
    if( !measured.ok )
    {
        std::printf( "%s failed (exit %d); its standard error (%s):\n", name.c_str(), measured.best.exitCode, errPath.c_str() );
        std::ifstream err( errPath );
        std::string line;
        for( int n = 0; n < 10 && std::getline( err, line ); ++n )
            std::printf( "  %s\n", line.c_str() );
    }
    return measured;
}

void PrintRow( const Measured& run, uint64_t edges )
{
    if( !run.ok )
    {
        std::printf( "%-22s failed\n", run.name.c_str() );
        return;
    }
    std::printf( "%-22s %8.2f %8.2f %10.2f %9.1f %11.1f\n", run.name.c_str(), run.best.seconds, run.best.cpuSeconds,
                 double( edges ) / run.best.seconds / 1e6, MB( run.peakBytes ), double( run.peakBytes ) / double( edges ) );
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
        const auto csv = OpenChangeListCsv( capturePath( "csv" ) );
        const auto vcd = OpenVcd( capturePath( "vcd" ) );
        size = WriteSdrTraffic( options.transfers, { sr.get(), csv.get(), vcd.get() } );
    }
    const double written = std::chrono::duration<double>( std::chrono::steady_clock::now() - start ).count();
    std::printf( "capture: %llu SDR transfers, %llu edges, %.3f s of bus (12.5 MHz SCL at 100 MHz), written in %.1f s to %s\n",
                 (unsigned long long)options.transfers, (unsigned long long)size.edges,
                 double( size.endSample ) / double( cSampleRate ), written, folder.c_str() );
    for( const std::string& format : formats )
        std::printf( "  capture.%s: %.2f MB\n", format.c_str(), MB( std::filesystem::file_size( capturePath( format ) ) ) );
    std::printf( "program: %s; %u run(s) each: best time, highest peak\n", program.c_str(), options.runs );
    std::printf( "(a child's peak may count up to %.1f MB of this benchmark's own memory, copied at the fork)\n\n",
                 MB( OwnResidentBytes() ) );

    std::vector<Measured> runs;
    for( const std::string& format : formats )
    {
        std::vector<std::string> argv = { program, capturePath( format ) };
        const char* const flags[] = { "-o", "--bubbles", "--table", "--markers" };
        for( size_t n = 0; n < 4; ++n )
        {
            argv.push_back( flags[ n ] );
            argv.push_back( OutputPath( folder, cOutputs[ n ], format ) );
        }
        runs.push_back( Measure( "i3c-decode ." + format, argv, "", folder + "/stderr-" + format + ".txt", options.runs ) );
    }
    const std::string sigrok = options.sigrok.empty() ? "" : FindProgram( options.sigrok );
    const std::string annotations = folder + "/sigrok-i2c.txt";
    if( !sigrok.empty() )
        runs.push_back( Measure( "sigrok-cli i2c .sr",
                                 { sigrok, "-i", capturePath( "sr" ), "-P", "i2c:scl=SCL:sda=SDA", "-A", "i2c" },
                                 annotations, folder + "/stderr-sigrok.txt", options.runs ) );

    std::printf( "%-22s %8s %8s %10s %9s %11s\n", "run", "seconds", "CPU s", "M edges/s", "peak MB", "bytes/edge" );
    for( const Measured& run : runs )
        PrintRow( run, size.edges );

    std::printf( "\n" );
    if( sigrok.empty() )
        std::printf( "note: sigrok-cli %s; no comparison\n", options.sigrok.empty() ? "not asked for" : "is not installed" );
    else if( runs[ 3 ].ok )
        for( size_t n = 0; n < 3; ++n )
            if( runs[ n ].ok )
                std::printf( "%-22s %6.2f x sigrok-cli's speed on the .sr, %8.2f x its peak memory\n", runs[ n ].name.c_str(),
                             runs[ 3 ].best.seconds / runs[ n ].best.seconds,
                             double( runs[ n ].peakBytes ) / double( runs[ 3 ].peakBytes ) );

    // Checks: the .sr export, the other formats against it, sigrok-cli's annotations.
    bool sound = std::all_of( runs.begin(), runs.end(), []( const Measured& run ) { return run.ok; } );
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
