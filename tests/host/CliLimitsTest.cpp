// The machine's limits as a shell or a container sets them: a run within a limit on its address
// space (`ulimit -v`) or on its user's processes and threads (`ulimit -u`, pids.max) decodes
// with fewer helper threads, or ends with one line naming the limit; never by a signal.
#include "CliRun.h"
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
// Set before the fork, for the child.
rlim_t gLimit = 0;
uid_t gUser = 0;

void LimitAddressSpace()
{
    const rlimit limit{ gLimit, gLimit };
    if( setrlimit( RLIMIT_AS, &limit ) != 0 )
        _exit( 125 );
}

// The limit binds no root process: the child becomes a user of its own, which no other
// process has, so that only its own threads count.
void LimitThreads()
{
    const rlimit limit{ gLimit, gLimit };
    if( setrlimit( RLIMIT_NPROC, &limit ) != 0 || setgid( gUser ) != 0 || setuid( gUser ) != 0 )
        _exit( 125 );
}

std::vector<std::string> AllOutputs( const std::string& capture, const ScratchFolder& folder )
{
    std::vector<std::string> arguments = { capture };
    for( const char* output : { "-o", "--bubbles", "--table", "--markers" } )
        arguments.insert( arguments.end(), { output, folder.Path( std::string( "out" ) + output ) } );
    return arguments;
}
}

// A thread's stack and each thread's heap reserve address space: a run of a large capture with
// every output, its passes and its export split among the CPUs, stays within 250 MB of it.
TEST( CliLimitsTest, ARunStaysWithinAnAddressSpaceLimit )
{
#if defined( __SANITIZE_ADDRESS__ ) || defined( __SANITIZE_THREAD__ )
    GTEST_SKIP() << "a sanitizer's runtime reserves terabytes of address space";
#endif
    ScratchFolder folder;
    const std::string capture = LargeCsv( folder );
    gLimit = rlim_t( 250 ) << 20;
    for( int run = 0; run < 3; ++run )
    {
        const Outcome outcome = RunProgram( folder, AllOutputs( capture, folder ), LimitAddressSpace );
        ASSERT_EQ( outcome.exitCode, 0 ) << outcome.err;
    }
    EXPECT_EQ( ReadFile( folder.Path( "out-o" ) ).substr( 0, cExportHeader.size() ), cExportHeader );
}

// Whether a run fits under a limit hangs on what it needs, not on how many of its threads touched
// the heap: a limit that a run fits under holds for every larger one. (With a heap per thread,
// 64 MB of address space each, a limit that let some of them be made then left too little for
// the rest of the run, where a smaller one had refused them.)
TEST( CliLimitsTest, ALimitARunFitsUnderHoldsForEveryLargerOne )
{
#if defined( __SANITIZE_ADDRESS__ ) || defined( __SANITIZE_THREAD__ )
    GTEST_SKIP() << "a sanitizer's runtime reserves terabytes of address space";
#endif
    ScratchFolder folder;
    const std::string capture = LargeCsv( folder );
    for( rlim_t megabytes : { 150, 180, 200, 220, 240, 260, 280, 300, 350, 400 } )
    {
        SCOPED_TRACE( megabytes );
        gLimit = megabytes << 20;
        const Outcome outcome = RunProgram( folder, AllOutputs( capture, folder ), LimitAddressSpace );
        EXPECT_EQ( outcome.exitCode, 0 ) << outcome.err;
    }
}

// With 8 threads allowed the run succeeds, its helpers done without; with fewer it ends with
// one line that names the limit, never by a signal.
TEST( CliLimitsTest, AProcessLimitLeavesTheRunItsNeededThreadsOrOneLine )
{
    if( geteuid() != 0 )
        GTEST_SKIP() << "needs root, to run the program as a user with no other process";
    ScratchFolder folder;
    const std::string capture = LargeCsv( folder );
    OpenToAll( folder );
    const std::string program = ProgramForAll( folder );
    gUser = uid_t( 200000 + getpid() % 100000 );
    for( rlim_t threads = 1; threads <= 8; ++threads )
    {
        SCOPED_TRACE( threads );
        gLimit = threads;
        const Outcome outcome = RunProgram( folder, AllOutputs( capture, folder ), LimitThreads, program );
        if( threads == 8 )
            EXPECT_EQ( outcome.exitCode, 0 ) << outcome.err;
        else if( outcome.exitCode != 0 )
        {
            EXPECT_EQ( outcome.exitCode, 1 ) << outcome.err;
            ExpectOneLineError( outcome, "cannot start a thread: Resource temporarily unavailable (the system's limit "
                                         "on processes and threads, ulimit -u or the container's pids.max, is "
                                         "reached)" );
        }
    }
}

// Under an address-space limit too small for the run, it ends with one line, never by a signal;
// a thread refused for want of room for its stack is not blamed on the process limit.
TEST( CliLimitsTest, TooLittleAddressSpaceEndsWithOneLineThatNamesIt )
{
#if defined( __SANITIZE_ADDRESS__ ) || defined( __SANITIZE_THREAD__ )
    GTEST_SKIP() << "a sanitizer's runtime reserves terabytes of address space";
#endif
    ScratchFolder folder;
    const std::string capture = folder.Path( "small.csv" );
    WriteChangeListCsv( OneByteWrite( 50000000 ), capture );
    bool refusedThread = false;
    for( rlim_t megabytes : { 20, 30, 40, 60, 100 } )
    {
        SCOPED_TRACE( megabytes );
        gLimit = megabytes << 20;
        const Outcome outcome = RunProgram( folder, AllOutputs( capture, folder ), LimitAddressSpace );
        if( outcome.exitCode == 0 )
            continue;
        ASSERT_EQ( outcome.exitCode, 1 ) << outcome.err;
        if( outcome.err.find( "cannot start a thread" ) == std::string::npos )
            continue;
        refusedThread = true;
        ExpectOneLineError( outcome, "cannot start a thread: Resource temporarily unavailable (no room for its stack: "
                                     "the limit on the process's address space, ulimit -v, is reached)" );
    }
    EXPECT_TRUE( refusedThread ) << "no limit tried left the program without room for a thread";
}

// Running out of memory is said so, on the decoder's thread as elsewhere, with the limit that
// caused it; at some limit of those tried it is the decoder's thread that runs out.
TEST( CliLimitsTest, RunningOutOfMemoryNamesTheLimitOnEveryThread )
{
#if defined( __SANITIZE_ADDRESS__ ) || defined( __SANITIZE_THREAD__ )
    GTEST_SKIP() << "a sanitizer's runtime reserves terabytes of address space";
#endif
    ScratchFolder folder;
    bool decoderRanOut = false;
    // Up to the least limit the run fits under: half a million frames, kept by the decoder's thread.
    for( rlim_t megabytes = 20; megabytes <= 150; megabytes += 2 )
    {
        SCOPED_TRACE( megabytes );
        gLimit = megabytes << 20;
        const Outcome outcome =
            RunProgram( folder, { "--simulate", "1000000000", "-o", folder.Path( "out.exp" ) }, LimitAddressSpace );
        EXPECT_EQ( outcome.err.find( "bad_alloc" ), std::string::npos ) << outcome.err;
        if( outcome.exitCode == 0 )
            break;
        if( outcome.err.find( "out of memory" ) == std::string::npos )
            continue;
        EXPECT_EQ( outcome.exitCode, 1 ) << outcome.err;
        const std::string limit =
            "out of memory (the limit on the process's address space, ulimit -v, is " + std::to_string( megabytes << 10 ) + " kB)";
        const bool decoder = outcome.err.rfind( "i3c-decode: the decoder failed: ", 0 ) == 0;
        ExpectOneLineError( outcome, ( decoder ? "the decoder failed: " : "" ) + limit );
        decoderRanOut = decoderRanOut || decoder;
    }
    EXPECT_TRUE( decoderRanOut ) << "at no limit tried did the decoder's thread run out of memory";
}
