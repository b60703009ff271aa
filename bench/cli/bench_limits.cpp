// The machine's limits as a whole run of i3c-decode meets them: its peak virtual size, a limit
// on its address space (`ulimit -v`) and a limit on the user's processes and threads
// (`ulimit -u`, as a container's pids.max).
//
// Writes the benchmark's SDR traffic (20,000 transfers by default: a change-list CSV of 42 MB)
// as a change-list CSV, a VCD and a sigrok session, then decodes each with all four outputs
// written to files, on the CPUs of this benchmark's affinity mask:
//   - its peak virtual size (VmPeak as the program exits; the highest of the runs and their range);
//   - how its runs end with their address space held to --vlimit kB (400,000 by default);
//   - how its runs end with their user's processes and threads held to 1, 2, ... --most-threads
//     (12 by default), and the least limit it succeeds with. The limit binds no root process,
//     so when run as root the child becomes a user of its own (a uid no other process has,
//     with an output folder it may write in).
// With --baseline, a second program (another build) is measured the same way beside it.
// With --vsweep, only how the runs end under each of the address-space limits listed
// (--sweep-runs runs at each, 10 by default, as the process limit's user of its own): whether
// a run fits must not depend on the run, and a limit that every run passes must be passed at
// every larger one.
//
//   build/bench/bench_limits                         # the i3c-decode of this build
//   build/bench/bench_limits --baseline /old/build/i3c-decode
//   build/bench/bench_limits --vsweep 150000,200000,256000,290000,300000,400000
//   options: --transfers N, --runs N (peaks), --vlimit KB, --most-threads N, --program PATH,
//            --baseline PATH, --folder DIR (files written and kept there), --vsweep KB,KB...,
//            --sweep-runs N
#include "BenchSupport.h"
#include "CaptureStream.h"
#include "ChildRun.h"
#include "SdrTraffic.h"
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
struct Options
{
    uint64_t transfers = 20000;
    unsigned runs = 3;
    uint64_t vlimit = 400000;
    unsigned mostThreads = 12;
    std::string program = I3C_DECODE_PATH;
    std::string baseline; // "" for none
    std::string folder;   // "" for a temporary one
    std::string vsweep;   // "" for none: the limits in kB, separated by commas
    unsigned sweepRuns = 10;
};

// A run of `program` on `capture` with all four outputs into `outputs`.
ChildRun RunOnce( const std::string& program, const std::string& capture, const std::string& outputs,
                  const ChildSetup& setup )
{
    std::vector<std::string> argv = { program, capture };
    for( const char* output : { "-o", "--bubbles", "--table", "--markers" } )
        argv.insert( argv.end(), { output, outputs + "/out" + output } );
    return RunChild( argv, "", outputs + "/stderr.txt", nullptr, setup );
}

// "ok", "exit N: <its first line on standard error>" or "signal N".
std::string Ending( const ChildRun& run, const std::string& outputs )
{
    if( run.Succeeded() )
        return "ok";
    if( run.signal != 0 )
        return "SIGNAL " + std::to_string( run.signal );
    std::ifstream err( outputs + "/stderr.txt" );
    std::string line;
    std::getline( err, line );
    return "exit " + std::to_string( run.exitCode ) + ": " + line;
}

// The outputs' folder of a limited run, which a uid of its own may write in. Emptied first: an
// earlier benchmark's outputs belong to another uid, which the sticky folder keeps them for.
std::string LimitedFolder( const std::string& folder )
{
    const std::string outputs = folder + "/limited";
    std::filesystem::remove_all( outputs );
    std::filesystem::create_directories( outputs );
    chmod( folder.c_str(), 0755 );
    chmod( outputs.c_str(), 01777 );
    return outputs;
}

// A uid no other process has (the process limit counts all of that user's), for a root run.
uid_t OwnUid()
{
    return uid_t( 200000 + getpid() % 100000 );
}

// Run as `uid` (when root) under `resource` held to `value`; exits 126 where that cannot be.
ChildSetup Limited( int resource, rlim_t value, uid_t uid )
{
    ChildSetup setup;
    setup.beforeExec = [ resource, value, uid ] {
        const rlimit limit{ value, value };
        if( setrlimit( resource, &limit ) != 0 || ( geteuid() == 0 && ( setgid( uid ) != 0 || setuid( uid ) != 0 ) ) )
            _exit( 126 );
    };
    return setup;
}

// Counts a program's runs that succeed, and keeps how the first other one ended.
struct Endings
{
    unsigned ok = 0, runs = 0;
    std::string failure;

    void Add( const ChildRun& run, const std::string& outputs )
    {
        ++runs;
        if( run.Succeeded() )
            ++ok;
        else if( failure.empty() )
            failure = Ending( run, outputs );
    }
    std::string Text() const
    {
        return std::to_string( ok ) + " of " + std::to_string( runs ) + " ok" + ( failure.empty() ? "" : "; " + failure );
    }
};

void MeasureFormat( const Options& options, const std::vector<std::string>& programs, const std::string& capture,
                    const std::string& folder )
{
    const std::string own = folder + "/own";
    std::filesystem::create_directories( own );
    const std::string limited = LimitedFolder( folder );
    std::printf( "%s\n", capture.c_str() );
    std::vector<uint64_t> peaks;
    for( const std::string& program : programs )
    {
        const std::string name = program == programs[ 0 ] ? "program" : "baseline";
        uint64_t lowest = 0, highest = 0;
        Endings traced, space;
        ChildSetup peak;
        peak.virtualPeak = true;
        const rlim_t bytes = rlim_t( options.vlimit ) * 1024;
        ChildSetup spaceLimit;
        spaceLimit.beforeExec = [ bytes ] {
            const rlimit limit{ bytes, bytes };
            setrlimit( RLIMIT_AS, &limit );
        };
        for( unsigned run = 0; run < options.runs; ++run )
        {
            const ChildRun child = RunOnce( program, capture, own, peak );
            traced.Add( child, own );
            lowest = run == 0 ? child.peakVirtualBytes : std::min( lowest, child.peakVirtualBytes );
            highest = std::max( highest, child.peakVirtualBytes );
            space.Add( RunOnce( program, capture, own, spaceLimit ), own );
        }
        peaks.push_back( highest );
        std::printf( "  %-9s peak virtual size %8.1f MB (%.1f-%.1f; %s)\n", name.c_str(), MB( highest ), MB( lowest ),
                     MB( highest ), traced.Text().c_str() );
        std::printf( "  %-9s under ulimit -v %llu: %s\n", name.c_str(), (unsigned long long)options.vlimit,
                     space.Text().c_str() );

        unsigned least = 0;
        std::printf( "  %-9s under ulimit -u N (processes and threads of its user):\n", name.c_str() );
        for( unsigned threads = 1; threads <= options.mostThreads; ++threads )
        {
            const ChildSetup processes = Limited( RLIMIT_NPROC, threads, OwnUid() );
            Endings endings;
            for( unsigned run = 0; run < options.runs; ++run )
                endings.Add( RunOnce( program, capture, limited, processes ), limited );
            if( endings.ok == endings.runs && least == 0 )
                least = threads;
            std::printf( "    %2u: %s\n", threads, endings.Text().c_str() );
        }
        std::printf( "  %-9s least process limit that every run succeeds with: %s\n", name.c_str(),
                     least != 0 ? std::to_string( least ).c_str() : "none tried" );
    }
    if( peaks.size() > 1 && peaks[ 1 ] != 0 )
        std::printf( "  highest peak virtual size program/baseline: %.3f\n", double( peaks[ 0 ] ) / double( peaks[ 1 ] ) );
}

// The limits of --vsweep, in kB; throws on a malformed list.
std::vector<uint64_t> SweepLimits( const std::string& list )
{
    std::vector<uint64_t> limits;
    for( size_t start = 0; start <= list.size(); )
    {
        const size_t comma = std::min( list.find( ',', start ), list.size() );
        const uint64_t kb = PositiveNumber( list.substr( start, comma - start ).c_str() );
        if( kb == 0 )
            throw std::runtime_error( "bad --vsweep list: " + list );
        limits.push_back( kb );
        start = comma + 1;
    }
    std::sort( limits.begin(), limits.end() );
    return limits;
}

// How the runs end under each limit of the sweep, a program after the other; a limit passed
// in full below one that is not is marked.
void SweepFormat( const Options& options, const std::vector<uint64_t>& limits, const std::vector<std::string>& programs,
                  const std::string& capture, const std::string& folder )
{
    std::printf( "%s\n", capture.c_str() );
    for( const std::string& program : programs )
    {
        const std::string name = program == programs[ 0 ] ? "program" : "baseline";
        std::printf( "  %-9s under ulimit -v KB, %u runs each:\n", name.c_str(), options.sweepRuns );
        bool passedBelow = false;
        for( const uint64_t kb : limits )
        {
            const std::string limited = LimitedFolder( folder );
            const ChildSetup space = Limited( RLIMIT_AS, rlim_t( kb ) * 1024, OwnUid() );
            Endings endings;
            for( unsigned run = 0; run < options.sweepRuns; ++run )
                endings.Add( RunOnce( program, capture, limited, space ), limited );
            const bool all = endings.ok == endings.runs;
            std::printf( "    %7llu: %s%s\n", (unsigned long long)kb, endings.Text().c_str(),
                         passedBelow && !all ? "  (NOT MONOTONIC: a lower limit passed every run)" : "" );
            passedBelow = passedBelow || all;
        }
    }
}

int Bench( const Options& options, const std::string& folder )
{
    const std::vector<std::string> programs = FindPrograms( options.program, options.baseline );
    const auto capturePath = [ & ]( const std::string& format ) { return folder + "/capture." + format; };
    const std::vector<uint64_t> limits = options.vsweep.empty() ? std::vector<uint64_t>() : SweepLimits( options.vsweep );
    WriteSdrCaptures( options.transfers, folder );
    cpu_set_t cpus;
    CPU_ZERO( &cpus );
    sched_getaffinity( 0, sizeof cpus, &cpus );
    std::printf( "capture: %llu SDR transfers; all four outputs to files; on %d CPUs\n",
                 (unsigned long long)options.transfers, CPU_COUNT( &cpus ) );
    std::printf( "program: %s\n", programs[ 0 ].c_str() );
    if( programs.size() > 1 )
        std::printf( "baseline: %s\n", programs[ 1 ].c_str() );
    for( const char* format : { "csv", "vcd", "sr" } )
        if( options.vsweep.empty() )
            MeasureFormat( options, programs, capturePath( format ), folder );
        else
            SweepFormat( options, limits, programs, capturePath( format ), folder );
    return 0;
}
}

int main( int argc, char** argv )
{
    Options options;
    ParseOptions( argc, argv,
                  "usage: bench_limits [--transfers N] [--runs N] [--vlimit KB] [--most-threads N] [--program PATH]\n"
                  "                    [--baseline PATH] [--folder DIR] [--vsweep KB,KB...] [--sweep-runs N]\n",
                  { { "--transfers", options.transfers },
                    { "--runs", options.runs, 100 },
                    { "--vlimit", options.vlimit },
                    { "--most-threads", options.mostThreads, 1000 },
                    { "--program", options.program },
                    { "--baseline", options.baseline },
                    { "--folder", options.folder },
                    { "--vsweep", options.vsweep },
                    { "--sweep-runs", options.sweepRuns, 1000 } } );
    return RunInFolder( "bench-limits", options.folder, false,
                        [ & ]( const std::string& folder ) { return Bench( options, folder ); } );
}
