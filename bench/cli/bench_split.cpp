// Peak memory and time of a text capture's first pass split among threads, against one pass.
//
// Writes three captures of the benchmark's SDR traffic: a VCD with 200,000 one-bit wires beside
// SCL and SDA (one of them toggled at every time, in turn), a change-list CSV with a third
// column, unused, toggling on every sample, and a plain CSV of SCL and SDA. Each is read by the
// program's own reader in a child process (both passes, the edges handed to a sink that keeps
// nothing), once in one pass, once split for the cores of this machine, and once split as if
// 32 cores were seen. Prints per run the first pass's wall seconds (median), the child's peak
// resident memory (wait4; highest of the runs), and the split peaks against the one-pass peak:
// the wide VCD's at most 1.3 times it, every capture's at most 32 MB above it.
//
//   build/bench/bench_split                     # default sizes: about 0.3, 1.1 and 0.5 GB
//   build/bench/bench_split --scale 10 --runs 3 # a tenth of each
//   options: --scale N (each capture 1/N of its size), --runs N, --seen N (the cores seen: 32),
//            --folder DIR (files kept there)
#include "BenchSupport.h"
#include "CaptureReader.h"
#include "CaptureStream.h"
#include "SdrTraffic.h"
#include "SplitPass.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
struct Options
{
    uint64_t scale = 1;
    unsigned runs = 1;
    unsigned seen = 32;
    std::string folder;
};


struct Read
{
    double firstPass = 0, secondPass = 0;
    uint64_t peakBytes = 0;
};

struct NullSink : TransitionSink
{
    void Transition( size_t, U64 ) override {}
    void Reached( U64 ) override {}
};

// Both passes over `path` in a child, the first in one piece (`cores` 1) or split as on this
// machine (0) or as if `cores` were seen.
Read ReadInChild( const std::string& path, unsigned cores )
{
    int times[ 2 ];
    if( pipe( times ) != 0 )
        throw std::runtime_error( "no pipe" );
    const pid_t pid = fork();
    if( pid == 0 )
    {
        close( times[ 0 ] );
        SplitFirstPass( cores == 1 ? 1 : 0, 0, cores );
        double seconds[ 2 ] = { -1, -1 };
        try
        {
            std::vector<size_t> used;
            const auto start = std::chrono::steady_clock::now();
            const auto reader = OpenCapture( path, 0, [ & ]( const CaptureSummary& summary ) {
                for( size_t c = 0; c < summary.channels.size(); ++c )
                    if( summary.channels[ c ].name == "SCL" || summary.channels[ c ].name == "SDA" )
                        used.push_back( c );
                return used;
            } );
            const auto counted = std::chrono::steady_clock::now();
            NullSink sink;
            reader->Stream( used, sink );
            seconds[ 0 ] = std::chrono::duration<double>( counted - start ).count();
            seconds[ 1 ] = std::chrono::duration<double>( std::chrono::steady_clock::now() - counted ).count();
        }
        catch( const std::exception& error )
        {
            std::fprintf( stderr, "%s\n", error.what() );
        }
        const bool written = write( times[ 1 ], seconds, sizeof seconds ) == ssize_t( sizeof seconds );
        _exit( written && seconds[ 0 ] >= 0 ? 0 : 1 );
    }
    close( times[ 1 ] );
    double seconds[ 2 ] = { -1, -1 };
    const bool got = pid > 0 && read( times[ 0 ], seconds, sizeof seconds ) == ssize_t( sizeof seconds );
    close( times[ 0 ] );
    int status = 0;
    rusage usage{};
    if( pid <= 0 || wait4( pid, &status, 0, &usage ) != pid || !WIFEXITED( status ) || WEXITSTATUS( status ) != 0 || !got )
        throw std::runtime_error( "reading " + path + " failed" );
    return { seconds[ 0 ], seconds[ 1 ], uint64_t( usage.ru_maxrss ) * 1024 };
}

Read Measure( const std::string& path, unsigned cores, unsigned runs )
{
    std::vector<double> first, second;
    uint64_t peak = 0;
    for( unsigned run = 0; run < runs; ++run )
    {
        const Read read = ReadInChild( path, cores );
        first.push_back( read.firstPass );
        second.push_back( read.secondPass );
        peak = std::max( peak, read.peakBytes );
    }
    return { Median( first ), Median( second ), peak };
}

int Bench( const Options& options, const std::string& folder )
{
    const uint64_t scale = options.scale;
    const std::string wide = folder + "/wide.vcd", toggling = folder + "/toggling.csv", narrow = folder + "/narrow.csv";
    WriteSdrTraffic( 120000 / scale, { OpenVcdStream( wide, std::max<uint64_t>( 1, 200000 / scale ) ).get() } );
    WriteSdrTraffic( 140000 / scale, { OpenChangeListStream( toggling, true ).get() } );
    WriteSdrTraffic( 200000 / scale, { OpenChangeListStream( narrow ).get() } );
    const unsigned cores = unsigned( Cores() );
    std::printf( "%u run(s) each: first pass's median seconds, highest peak; split on the %u cores here and as if "
                 "%u were seen\n\n",
                 options.runs, cores, options.seen );
    std::printf( "%-14s %8s | %-21s | %-21s | %-21s | %s\n", "capture", "MB", "one pass: s, peak MB",
                 ( std::to_string( cores ) + " cores: s, peak MB" ).c_str(),
                 ( std::to_string( options.seen ) + " cores: s, peak MB" ).c_str(), "split peak" );
    bool met = true;
    for( const std::string& path : { wide, toggling, narrow } )
    {
        const Read one = Measure( path, 1, options.runs );
        const Read here = Measure( path, 0, options.runs );
        const Read seen = Measure( path, options.seen, options.runs );
        const uint64_t highest = std::max( here.peakBytes, seen.peakBytes );
        const double ratio = double( highest ) / double( one.peakBytes );
        const double above = MB( highest ) - MB( one.peakBytes );
        const bool fine = above <= 32 && ( path != wide || ratio <= 1.3 );
        met = met && fine;
        std::printf( "%-14s %8.1f | %7.2f s %8.1f MB | %7.2f s %8.1f MB | %7.2f s %8.1f MB | %.2f x, %+.1f MB%s\n",
                     std::filesystem::path( path ).filename().c_str(), MB( std::filesystem::file_size( path ) ),
                     one.firstPass, MB( one.peakBytes ), here.firstPass, MB( here.peakBytes ), seen.firstPass,
                     MB( seen.peakBytes ), ratio, above, fine ? "" : "  OVER" );
    }
    std::printf( "\n%s\n", met ? "every split peak within its bound" : "a split peak is over its bound" );
    return met ? 0 : 1;
}
}

int main( int argc, char** argv )
{
    Options options;
    ParseOptions( argc, argv, "usage: bench_split [--scale N] [--runs N] [--seen N] [--folder DIR]\n",
                  { { "--scale", options.scale },
                    { "--runs", options.runs, 100 },
                    { "--seen", options.seen, 1024 },
                    { "--folder", options.folder } } );
    return RunInFolder( "bench-split", options.folder, false,
                        [ & ]( const std::string& folder ) { return Bench( options, folder ); } );
}
