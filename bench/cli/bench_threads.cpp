// The threads i3c-decode starts, its wall time and its CPU time, on 1, 2, 4 and 8 CPUs, and the
// threads of a run too small to split.
//
// Writes the benchmark's SDR traffic (200,000 transfers by default) as a change-list CSV, a VCD
// and a sigrok session, then decodes each with the outputs asked for written to files (all four,
// or with --outputs export the export alone), pinned to the first 1, 2, 4 and 8 CPUs of this
// benchmark's affinity mask (as many of those as it has). The files are there from the run
// before, so each run replaces them, as a user's run again does. The threads each run starts
// are counted by a library preloaded into it (the tests' thread counter). With --baseline, a
// second program (another build) runs in turn with the first, run by run, and the ratios of
// their wall and CPU times are taken pair by pair. Last, each program decodes the bundled
// example, whose export of 287 frames is too small to be split among threads.
//
//   build/bench/bench_threads                         # the i3c-decode of this build
//   build/bench/bench_threads --baseline /old/build/i3c-decode --runs 5 --outputs export
//   options: --transfers N, --runs N (median time and its range), --outputs all|export,
//            --program PATH, --baseline PATH, --folder DIR (files written and kept there)
#include "BenchSupport.h"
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
    std::string outputs = "all";
    std::string program = I3C_DECODE_PATH;
    std::string baseline; // "" for none
    std::string folder;   // "" for a temporary one
};

// One program's runs of one capture on one set of CPUs.
struct Runs
{
    std::vector<double> seconds, cpuSeconds, threads;
    bool ok = true;
};

// Runs the program once on `cpus` (the children inherit this thread's mask), counting the
// threads it starts.
void RunOnce( const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
              const cpu_set_t& cpus, Runs& runs )
{
    cpu_set_t own;
    sched_getaffinity( 0, sizeof own, &own );
    if( sched_setaffinity( 0, sizeof cpus, &cpus ) != 0 )
        throw std::runtime_error( "cannot pin to the CPUs asked for" );
    const std::string count = folder + "/threads";
    std::filesystem::remove( count );
    setenv( "LD_PRELOAD", I3C_THREAD_COUNT_PATH, 1 );
    setenv( "I3C_THREAD_COUNT", count.c_str(), 1 );
    std::vector<std::string> argv = { program };
    argv.insert( argv.end(), arguments.begin(), arguments.end() );
    const ChildRun child = RunChild( argv, "", folder + "/stderr.txt" );
    unsetenv( "LD_PRELOAD" );
    unsetenv( "I3C_THREAD_COUNT" );
    sched_setaffinity( 0, sizeof own, &own );
    std::error_code none;
    const auto threads = std::filesystem::file_size( count, none );
    runs.ok = runs.ok && child.Succeeded();
    runs.seconds.push_back( child.seconds );
    runs.cpuSeconds.push_back( child.cpuSeconds );
    runs.threads.push_back( none ? 0 : double( threads ) );
}

// "median lowest-highest"
std::string Spread( const std::vector<double>& values, const char* format )
{
    char text[ 64 ];
    const std::string f = std::string( format ) + " " + format + "-" + format;
    std::snprintf( text, sizeof text, f.c_str(), Median( values ), *std::min_element( values.begin(), values.end() ),
                   *std::max_element( values.begin(), values.end() ) );
    return text;
}

void Print( const std::string& name, const Runs& runs )
{
    if( !runs.ok )
        std::printf( "  %-10s failed\n", name.c_str() );
    else
        std::printf( "  %-10s %-16s %-22s %-22s\n", name.c_str(), Spread( runs.threads, "%.0f" ).c_str(),
                     Spread( runs.seconds, "%.3f" ).c_str(), Spread( runs.cpuSeconds, "%.3f" ).c_str() );
}

// The first `count` CPUs of this thread's mask.
cpu_set_t FirstCpus( int count )
{
    cpu_set_t all, first;
    CPU_ZERO( &all );
    CPU_ZERO( &first );
    sched_getaffinity( 0, sizeof all, &all );
    for( int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT( &first ) < count; ++cpu )
        if( CPU_ISSET( cpu, &all ) )
            CPU_SET( cpu, &first );
    return first;
}

// Runs each program once as a warm-up and then `runs` times in turn on `cpus`; prints each one's
// figures and, with a baseline, the ratios pair by pair. False if a run failed.
bool Compare( const std::vector<std::string>& programs, const std::vector<std::string>& arguments,
              const std::string& folder, const cpu_set_t& cpus, unsigned runs )
{
    std::vector<Runs> measured( programs.size() ), warmup( programs.size() );
    for( size_t p = 0; p < programs.size(); ++p )
        RunOnce( programs[ p ], arguments, folder, cpus, warmup[ p ] );
    std::vector<double> times, cpu;
    for( unsigned run = 0; run < runs; ++run )
    {
        for( size_t p = 0; p < programs.size(); ++p )
            RunOnce( programs[ p ], arguments, folder, cpus, measured[ p ] );
        if( programs.size() > 1 )
        {
            times.push_back( measured[ 0 ].seconds.back() / measured[ 1 ].seconds.back() );
            cpu.push_back( measured[ 0 ].cpuSeconds.back() / measured[ 1 ].cpuSeconds.back() );
        }
    }
    bool sound = true;
    for( size_t p = 0; p < programs.size(); ++p )
    {
        Print( p == 0 ? "program" : "baseline", measured[ p ] );
        sound = sound && measured[ p ].ok && warmup[ p ].ok;
    }
    if( !times.empty() )
        std::printf( "  program/baseline (median of the pairs, range): time %s, CPU time %s\n",
                     Spread( times, "%.3f" ).c_str(), Spread( cpu, "%.3f" ).c_str() );
    return sound;
}

int Bench( const Options& options, const std::string& folder )
{
    if( options.outputs != "all" && options.outputs != "export" )
        throw std::runtime_error( "--outputs takes all or export" );
    const std::vector<std::string> programs = FindPrograms( options.program, options.baseline );
    WriteSdrCaptures( options.transfers, folder );
    std::vector<const char*> outputs = { "-o" };
    if( options.outputs == "all" )
        outputs.insert( outputs.end(), { "--bubbles", "--table", "--markers" } );
    const auto arguments = [ & ]( const std::string& capture ) {
        std::vector<std::string> list = { capture };
        for( const char* output : outputs )
            list.insert( list.end(), { output, folder + "/out" + output } );
        return list;
    };
    const cpu_set_t all = FirstCpus( CPU_SETSIZE );
    const int cpus = CPU_COUNT( &all );
    std::printf( "capture: %llu SDR transfers; %s to files that are there before; %u run(s) after one warm-up\n",
                 (unsigned long long)options.transfers, options.outputs == "all" ? "all four outputs" : "the export",
                 options.runs );
    std::printf( "program: %s\n", programs[ 0 ].c_str() );
    if( programs.size() > 1 )
        std::printf( "baseline: %s\n", programs[ 1 ].c_str() );
    std::printf( "\n  %-10s %-16s %-22s %-22s\n", "", "threads", "seconds", "CPU seconds" );
    bool sound = true;
    for( const char* format : { "csv", "vcd", "sr" } )
        for( int count : { 1, 2, 4, 8 } )
            if( count <= cpus )
            {
                std::printf( "capture.%s on %d CPU(s)\n", format, count );
                sound = Compare( programs, arguments( folder + "/capture." + format ), folder, FirstCpus( count ),
                                 options.runs ) &&
                        sound;
            }
    std::printf( "examples/bus-session.csv (287 frames) on %d CPU(s)\n", std::min( cpus, 8 ) );
    sound = Compare( programs, arguments( std::string( I3C_SOURCE_DIR ) + "/examples/bus-session.csv" ), folder,
                     FirstCpus( 8 ), options.runs ) &&
            sound;
    std::printf( "%s\n", sound ? "all runs succeeded" : "SOME RUNS FAILED" );
    return sound ? 0 : 1;
}
}

int main( int argc, char** argv )
{
    Options options;
    ParseOptions( argc, argv,
                  "usage: bench_threads [--transfers N] [--runs N] [--outputs all|export] [--program PATH]\n"
                  "                     [--baseline PATH] [--folder DIR]\n",
                  { { "--transfers", options.transfers },
                    { "--runs", options.runs, 100 },
                    { "--outputs", options.outputs },
                    { "--program", options.program },
                    { "--baseline", options.baseline },
                    { "--folder", options.folder } } );
    return RunInFolder( "bench-threads", options.folder, false,
                        [ & ]( const std::string& folder ) { return Bench( options, folder ); } );
}
