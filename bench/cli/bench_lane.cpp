// Peak memory of i3c-decode beside an extra lane it does not read.
//
// Writes the benchmark's SDR traffic (213,000 transfers by default: just over 10^8 samples) twice
// as a sigrok session with a third channel, SDA1: once steady high, once toggling on every
// sample (one lane edge per sample), as a floating input named SDA1 does. i3c-decode takes
// SDA1 as a lane by default, and SDR traffic never reads it. Each session is decoded with the
// export written to a file; the program's peak resident memory (wait4) should be the same for
// both, since nothing behind the point SCL and SDA have reached is kept, and the exports the
// same bytes. Prints per run the wall seconds and peak MB (median of the runs), the toggling
// session's peak against the steady one's, and whether it lies within 10 %.
//
//   build/bench/bench_lane                              # the i3c-decode of this build
//   build/bench/bench_lane --program /other/build/i3c-decode --transfers 50000 --runs 3
//   options: --transfers N, --runs N (medians), --program PATH, --folder DIR (files kept there)
#include "BenchSupport.h"
#include "CaptureStream.h"
#include "ChildRun.h"
#include "OutputCheck.h"
#include "SdrTraffic.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
struct Options
{
    uint64_t transfers = 213000;
    unsigned runs = 3;
    std::string program = I3C_DECODE_PATH;
    std::string folder; // "" for a temporary one
};


struct Measured
{
    double seconds = 0;
    uint64_t peakBytes = 0, lowest = 0, highest = 0;
};

// Runs the program `runs` times; throws when a run fails.
Measured Measure( const std::vector<std::string>& argv, const std::string& errPath, unsigned runs )
{
    std::vector<double> seconds;
    std::vector<uint64_t> peaks;
    for( unsigned run = 0; run < runs; ++run )
    {
        const ChildRun child = RunChild( argv, "", errPath );
        if( !child.Succeeded() )
            throw std::runtime_error( argv[ 1 ] + " failed (exit " + std::to_string( child.exitCode ) + "), see " + errPath );
        seconds.push_back( child.seconds );
        peaks.push_back( child.peakBytes );
    }
    return { Median( seconds ), Median( peaks ), *std::min_element( peaks.begin(), peaks.end() ),
             *std::max_element( peaks.begin(), peaks.end() ) };
}

int Bench( const Options& options, const std::string& folder )
{
    const std::string program = FindProgram( options.program );
    if( program.empty() )
        throw std::runtime_error( "no program at " + options.program + " (build i3c-decode or give --program)" );
    const char* const names[] = { "steady", "toggling" };
    auto capture = [ & ]( int n ) { return folder + "/lane-" + names[ n ] + ".sr"; };
    auto exported = [ & ]( int n ) { return folder + "/export-" + names[ n ] + ".csv"; };

    TrafficSize size;
    {
        const auto steady = OpenSigrokSession( capture( 0 ), ExtraLane::Steady );
        const auto toggling = OpenSigrokSession( capture( 1 ), ExtraLane::Toggling );
        size = WriteSdrTraffic( options.transfers, { steady.get(), toggling.get() } );
    }
    std::printf( "capture: %llu SDR transfers, %llu SCL and SDA edges, %llu samples at 100 MHz; SDA1 steady, or "
                 "toggling: %llu lane edges\n",
                 (unsigned long long)options.transfers, (unsigned long long)size.edges,
                 (unsigned long long)size.endSample, (unsigned long long)( size.endSample - 1 ) );
    for( int n = 0; n < 2; ++n )
        std::printf( "  %s: %.2f MB\n", capture( n ).c_str(), MB( std::filesystem::file_size( capture( n ) ) ) );
    std::printf( "program: %s; %u run(s) each, medians\n\n", program.c_str(), options.runs );

    Measured measured[ 2 ];
    std::printf( "%-14s %8s %9s %20s\n", "SDA1", "seconds", "peak MB", "peaks of the runs" );
    for( int n = 0; n < 2; ++n )
    {
        measured[ n ] = Measure( { program, capture( n ), "-o", exported( n ) }, folder + "/stderr.txt", options.runs );
        std::printf( "%-14s %8.2f %9.1f %9.1f to %7.1f\n", names[ n ], measured[ n ].seconds,
                     MB( measured[ n ].peakBytes ), MB( measured[ n ].lowest ), MB( measured[ n ].highest ) );
    }
    const double ratio = double( measured[ 1 ].peakBytes ) / double( measured[ 0 ].peakBytes );
    const bool flat = ratio <= 1.10;
    const bool same = SameFile( exported( 0 ), exported( 1 ) );
    std::printf( "\ntoggling against steady: %.3f x the peak (%+.1f MB): %s\n", ratio,
                 MB( measured[ 1 ].peakBytes ) - MB( measured[ 0 ].peakBytes ),
                 flat ? "flat, within 10 %" : "NOT within 10 %" );
    std::printf( "exports: %s\n", same ? "identical" : "DIFFER" );
    return flat && same ? 0 : 1;
}
}

int main( int argc, char** argv )
{
    Options options;
    ParseOptions( argc, argv, "usage: bench_lane [--transfers N] [--runs N] [--program PATH] [--folder DIR]\n",
                  { { "--transfers", options.transfers },
                    { "--runs", options.runs, 100 },
                    { "--program", options.program },
                    { "--folder", options.folder } } );
    return RunInFolder( "bench-lane", options.folder, false,
                        [ & ]( const std::string& folder ) { return Bench( options, folder ); } );
}
