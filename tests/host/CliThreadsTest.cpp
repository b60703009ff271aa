// The threads the program starts: as many as the CPUs it may use, started once per pass or
// export and handed the pieces of work, never one per piece, and none for work too small to
// share out.
#include "CliRun.h"
#include "SdrWaveform.h"
#include <gtest/gtest.h>
#include <sched.h>
#include <filesystem>

namespace
{
// The CPUs the child is pinned to (set before the fork).
cpu_set_t gCpus;

void Pin()
{
    if( sched_setaffinity( 0, sizeof gCpus, &gCpus ) != 0 )
        _exit( 125 );
}

struct Counted
{
    Outcome outcome;
    uint64_t threads = 0;
};

// Runs the program on the first `cpus` CPUs this test may use, counting the threads it starts.
Counted RunCounted( const ScratchFolder& folder, const std::vector<std::string>& arguments, int cpus )
{
    cpu_set_t mine;
    CPU_ZERO( &mine );
    sched_getaffinity( 0, sizeof mine, &mine );
    CPU_ZERO( &gCpus );
    for( int cpu = 0, left = cpus; cpu < CPU_SETSIZE && left > 0; ++cpu )
        if( CPU_ISSET( cpu, &mine ) )
        {
            CPU_SET( cpu, &gCpus );
            --left;
        }
    const std::string count = folder.Path( "threads" );
    std::filesystem::remove( count );
    const Preload counter( I3C_THREAD_COUNT_PATH );
    const Variable file( "I3C_THREAD_COUNT", count );
    Counted counted;
    counted.outcome = RunProgram( folder, arguments, Pin );
    std::error_code none;
    const auto size = std::filesystem::file_size( count, none );
    counted.threads = none ? 0 : size;
    return counted;
}
}

// On one CPU the run starts no helpers for its passes or its export; on more, one set of them
// per pass and export. The outputs are the same.
TEST( CliThreadsTest, ARunStartsItsThreadsOnceForTheCpusItMayUse )
{
    ScratchFolder folder;
    const std::string capture = LargeCsv( folder );
    ASSERT_GT( std::filesystem::file_size( capture ), uint64_t( 17 ) << 20 );
    const auto run = [ & ]( const std::string& name, int cpus ) {
        std::vector<std::string> arguments = { capture };
        for( const char* output : { "-o", "--bubbles", "--table", "--markers" } )
            arguments.insert( arguments.end(), { output, folder.Path( name + output ) } );
        return RunCounted( folder, arguments, cpus );
    };
    const Counted one = run( "one", 1 );
    ASSERT_EQ( one.outcome.exitCode, 0 ) << one.outcome.err;
    EXPECT_GT( one.threads, 0u ); // the counter was loaded
    EXPECT_LE( one.threads, 24u );

    cpu_set_t mine;
    CPU_ZERO( &mine );
    sched_getaffinity( 0, sizeof mine, &mine );
    const int cpus = std::min( CPU_COUNT( &mine ), 8 );
    if( cpus < 2 )
        return;
    const Counted more = run( "more", cpus );
    ASSERT_EQ( more.outcome.exitCode, 0 ) << more.outcome.err;
    // The passes' helpers and the export's, beside those of one CPU.
    EXPECT_LE( more.threads, 24 + 2 * uint64_t( cpus ) );
    // Again over those outputs: the large old files are freed side by side, all but one on threads
    // of their own.
    const Counted again = run( "more", cpus );
    ASSERT_EQ( again.outcome.exitCode, 0 ) << again.outcome.err;
    EXPECT_LE( again.threads, 24 + 2 * uint64_t( cpus ) + 3 );
    for( const char* output : { "-o", "--bubbles", "--table", "--markers" } )
        EXPECT_TRUE( ReadFile( folder.Path( std::string( "one" ) + output ) ) ==
                     ReadFile( folder.Path( std::string( "more" ) + output ) ) )
            << output;
    for( const auto& entry : std::filesystem::directory_iterator( folder.Path( "" ) ) )
        EXPECT_EQ( entry.path().filename().string().find( ".i3c-decode-" ), std::string::npos ) << entry.path();
}

// An export of one block of frames is made on the export's own thread, on any number of CPUs.
TEST( CliThreadsTest, AnExportTooSmallToSplitStartsNoThread )
{
    cpu_set_t mine;
    CPU_ZERO( &mine );
    sched_getaffinity( 0, sizeof mine, &mine );
    if( CPU_COUNT( &mine ) < 2 )
        GTEST_SKIP() << "needs two CPUs";
    ScratchFolder folder;
    const std::vector<std::string> arguments = { std::string( I3C_SOURCE_DIR ) + "/examples/bus-session.csv", "-o",
                                                 folder.Path( "out.csv" ) };
    const Counted one = RunCounted( folder, arguments, 1 );
    const Counted all = RunCounted( folder, arguments, CPU_COUNT( &mine ) );
    ASSERT_EQ( one.outcome.exitCode, 0 ) << one.outcome.err;
    ASSERT_EQ( all.outcome.exitCode, 0 ) << all.outcome.err;
    EXPECT_GT( one.threads, 0u ); // the counter was loaded
    EXPECT_EQ( all.threads, one.threads );
}
