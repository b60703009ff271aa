// The threads i3c-decode starts and its wall time, on all the CPUs this benchmark may use and
// on one.
//
// Writes the benchmark's SDR traffic (200,000 transfers by default) as a change-list CSV, a VCD
// and a sigrok session, then decodes each with all four outputs written to files, pinned to
// the CPUs of this benchmark's affinity mask and to the first of them alone. The threads each
// run starts are counted by a library preloaded into it (the tests' thread counter). With
// --baseline, a second program (another build) runs in turn with the first, run by run, and
// the ratio of their times is taken pair by pair.
//
//   build/bench/bench_threads                         # the i3c-decode of this build
//   build/bench/bench_threads --baseline /old/build/i3c-decode --runs 5
//   options: --transfers N, --runs N (median time and its range), --program PATH,
//            --baseline PATH, --folder DIR (files written and kept there)
#include "BenchSupport.h"
#include "CaptureStream.h"
#include "ChildRun.h"
#include "SdrTraffic.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
struct Options
{
    uint64_t transfers = 200000;
    unsigned runs = 3;
    std::string program = I3C_DECODE_PATH;
    std::string baseline; // "" for none
    std::string folder;   // "" for a temporary one
};


// One program's runs of one capture on one set of CPUs.
struct Runs
{
    std::vector<double> seconds, threads;
    bool ok = true;
};

// Runs the program once on `cpus` (the children inherit this thread's mask), counting the
// threads it starts.
void RunOnce( const std::string& program, const std::string& capture, const std::string& folder, const cpu_set_t& cpus,
              Runs& runs )
{
    cpu_set_t own;
    sched_getaffinity( 0, sizeof own, &own );
    if( sched_setaffinity( 0, sizeof cpus, &cpus ) != 0 )
        throw std::runtime_error( "cannot pin to the CPUs asked for" );
    const std::string count = folder + "/threads";
    std::filesystem::remove( count );
    setenv( "LD_PRELOAD", I3C_THREAD_COUNT_PATH, 1 );
    setenv( "I3C_THREAD_COUNT", count.c_str(), 1 );
    std::vector<std::string> argv = { program, capture };
    for( const char* output : { "-o", "--bubbles", "--table", "--markers" } )
        argv.insert( argv.end(), { output, folder + "/out" + output } );
    const ChildRun child = RunChild( argv, "", folder + "/stderr.txt" );
    unsetenv( "LD_PRELOAD" );
    unsetenv( "I3C_THREAD_COUNT" );
    sched_setaffinity( 0, sizeof own, &own );
    std::error_code none;
    const auto threads = std::filesystem::file_size( count, none );
    runs.ok = runs.ok && child.Succeeded();
    runs.seconds.push_back( child.seconds );
    runs.threads.push_back( none ? 0 : double( threads ) );
}

void Print( const std::string& name, const Runs& runs )
{
    if( !runs.ok )
    {
        std::printf( "  %-10s failed\n", name.c_str() );
        return;
    }
    std::printf( "  %-10s %8.0f %6.0f-%-6.0f %8.2f %6.2f-%-6.2f\n", name.c_str(), Median( runs.threads ),
                 *std::min_element( runs.threads.begin(), runs.threads.end() ),
                 *std::max_element( runs.threads.begin(), runs.threads.end() ), Median( runs.seconds ),
                 *std::min_element( runs.seconds.begin(), runs.seconds.end() ),
                 *std::max_element( runs.seconds.begin(), runs.seconds.end() ) );
}

int Bench( const Options& options, const std::string& folder )
{
    std::vector<std::string> programs = { FindProgram( options.program ) };
    if( !options.baseline.empty() )
        programs.push_back( FindProgram( options.baseline ) );
    for( const std::string& program : programs )
        if( program.empty() )
            throw std::runtime_error( "no program at " + options.program + " or " + options.baseline );
    const std::vector<std::string> formats = { "csv", "vcd", "sr" };
    const auto capturePath = [ & ]( const std::string& format ) { return folder + "/capture." + format; };
    {
        const auto sr = OpenSigrokSession( capturePath( "sr" ) );
        const auto csv = OpenChangeListStream( capturePath( "csv" ) );
        const auto vcd = OpenVcdStream( capturePath( "vcd" ) );
        WriteSdrTraffic( options.transfers, { sr.get(), csv.get(), vcd.get() } );
    }
    cpu_set_t all, first;
    CPU_ZERO( &all );
    CPU_ZERO( &first );
    sched_getaffinity( 0, sizeof all, &all );
    for( int cpu = 0; cpu < CPU_SETSIZE; ++cpu )
        if( CPU_ISSET( cpu, &all ) )
        {
            CPU_SET( cpu, &first );
            break;
        }
    std::printf( "capture: %llu SDR transfers; all four outputs to files; %u run(s) after one warm-up\n",
                 (unsigned long long)options.transfers, options.runs );
    std::printf( "program: %s\n", programs[ 0 ].c_str() );
    if( programs.size() > 1 )
        std::printf( "baseline: %s\n", programs[ 1 ].c_str() );
    std::printf( "\n  %-10s %8s %13s %8s %13s\n", "", "threads", "range", "seconds", "range" );
    bool sound = true;
    for( const std::string& format : formats )
        for( const cpu_set_t* cpus : { &all, &first } )
        {
            std::printf( "capture.%s on %d CPU(s)\n", format.c_str(), CPU_COUNT( cpus ) );
            std::vector<Runs> runs( programs.size() ), warmup( programs.size() );
            for( size_t p = 0; p < programs.size(); ++p )
                RunOnce( programs[ p ], capturePath( format ), folder, *cpus, warmup[ p ] );
            std::vector<double> ratios;
            for( unsigned run = 0; run < options.runs; ++run )
            {
                for( size_t p = 0; p < programs.size(); ++p )
                    RunOnce( programs[ p ], capturePath( format ), folder, *cpus, runs[ p ] );
                if( programs.size() > 1 )
                    ratios.push_back( runs[ 0 ].seconds.back() / runs[ 1 ].seconds.back() );
            }
            for( size_t p = 0; p < programs.size(); ++p )
            {
                Print( p == 0 ? "program" : "baseline", runs[ p ] );
                sound = sound && runs[ p ].ok && warmup[ p ].ok;
            }
            if( !ratios.empty() )
                std::printf( "  time program/baseline: %.3f (median of the pairs; %.3f-%.3f)\n", Median( ratios ),
                             *std::min_element( ratios.begin(), ratios.end() ),
                             *std::max_element( ratios.begin(), ratios.end() ) );
        }
    std::printf( "%s\n", sound ? "all runs succeeded" : "SOME RUNS FAILED" );
    return sound ? 0 : 1;
}
}

int main( int argc, char** argv )
{
    Options options;
    ParseOptions( argc, argv,
                  "usage: bench_threads [--transfers N] [--runs N] [--program PATH] [--baseline PATH] [--folder DIR]\n",
                  { { "--transfers", options.transfers },
                    { "--runs", options.runs, 100 },
                    { "--program", options.program },
                    { "--baseline", options.baseline },
                    { "--folder", options.folder } } );
    return RunInFolder( "bench-threads", options.folder, false,
                        [ & ]( const std::string& folder ) { return Bench( options, folder ); } );
}
