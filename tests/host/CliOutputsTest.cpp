// Where the program's outputs go: streams written into where they stand, outputs that cannot
// be written refused early, errors that name the file and the reason, and the progress line.
#include "CliRun.h"
#include <filesystem>
#include <gtest/gtest.h>
#include <csignal>
#include <grp.h>
#include <linux/fs.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace
{
const std::string cExample = std::string( I3C_SOURCE_DIR ) + "/examples/bus-session.csv";

// Runs as an ordinary user, to whom a file of mode 0444 is read-only also when the tests run
// as root.
void AsOrdinaryUser()
{
    if( geteuid() != 0 )
        return;
    if( setgroups( 0, nullptr ) != 0 || setgid( 65534 ) != 0 || setuid( 65534 ) != 0 )
        _exit( 125 );
}

// Regular files stop growing at `Bytes`, as under a shell's `ulimit -f`: a write beyond raises
// SIGXFSZ, whose default ends the process.
template <rlim_t Bytes>
void WithFilesUpTo()
{
    signal( SIGXFSZ, SIG_DFL );
    const rlimit limit = { Bytes, Bytes };
    setrlimit( RLIMIT_FSIZE, &limit );
}
const auto WithSmallFiles = WithFilesUpTo<64 << 10>;

// At most `Count` open descriptors, as under a shell's `ulimit -n`.
template <rlim_t Count>
void WithDescriptorsUpTo()
{
    const rlimit limit = { Count, Count };
    setrlimit( RLIMIT_NOFILE, &limit );
}
// A long run's export fails well after its progress showed.
const auto WithFilesCutShort = WithFilesUpTo<8 << 20>;

struct TerminalRun
{
    int exitCode = -1;
    std::string text; // what the program wrote to its terminal (standard error)
};

// Runs the program with standard error on a pseudo-terminal; standard output goes to a file
// of the folder. With `interrupt`, it is sent SIGINT once its progress line has shown.
TerminalRun RunOnTerminal( const ScratchFolder& folder, std::vector<std::string> arguments, void ( *prepare )(),
                           bool interrupt = false )
{
    arguments.insert( arguments.begin(), I3C_DECODE_PATH );
    std::vector<char*> argv;
    for( std::string& argument : arguments )
        argv.push_back( &argument[ 0 ] );
    argv.push_back( nullptr );
    const std::string out = folder.Path( "stdout" );
    TerminalRun run;
    int terminal = -1;
    const pid_t pid = forkpty( &terminal, nullptr, nullptr, nullptr );
    if( pid == 0 )
    {
        const int o = open( out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666 );
        if( o < 0 || dup2( o, 1 ) < 0 )
            _exit( 126 );
        if( prepare != nullptr )
            prepare();
        execve( argv[ 0 ], argv.data(), environ );
        _exit( 127 );
    }
    if( pid < 0 )
        return run;
    bool interrupted = false;
    for( int waited = 0; waited < 600; )
    {
        pollfd ready = { terminal, POLLIN, 0 };
        const int polled = poll( &ready, 1, 100 );
        if( polled == 0 )
        {
            ++waited;
            continue;
        }
        char buffer[ 4096 ];
        const ssize_t size = read( terminal, buffer, sizeof buffer );
        if( size <= 0 )
            break; // EIO once the program has ended
        run.text.append( buffer, size_t( size ) );
        if( interrupt && !interrupted && run.text.find( "% done" ) != std::string::npos )
        {
            kill( pid, SIGINT );
            interrupted = true;
        }
    }
    int status = 0;
    waitpid( pid, &status, 0 );
    close( terminal );
    run.exitCode = ExitCodeOf( status );
    return run;
}

// Every message of the program starts a line of its own.
void ExpectMessagesOnLinesOfTheirOwn( const std::string& text )
{
    for( size_t at = text.find( "i3c-decode: " ); at != std::string::npos; at = text.find( "i3c-decode: ", at + 1 ) )
        EXPECT_TRUE( at == 0 || text[ at - 1 ] == '\n' || text[ at - 1 ] == '\r' ) << text.substr( 0, at + 40 );
}
}

TEST( CliOutputsTest, StreamsAreWrittenIntoWhereTheyStand )
{
    ScratchFolder folder;
    const Outcome files = RunProgram( folder, { cExample, "-o", folder.Path( "ref.o" ), "--bubbles", folder.Path( "ref.b" ),
                                                "--table", folder.Path( "ref.t" ), "--markers", folder.Path( "ref.m" ) } );
    ASSERT_EQ( files.exitCode, 0 ) << files.err;
    ASSERT_EQ( symlink( "/dev/stdout", folder.Path( "link" ).c_str() ), 0 );
    const struct
    {
        std::string options, descriptor, reference;
    } cases[] = {
        { "-o /dev/stdout", "1", "ref.o" },
        { "-o -", "1", "ref.o" },
        { "-o link", "1", "ref.o" },
        { "-o /dev/null --bubbles /dev/fd/1", "1", "ref.b" },
        { "-o /dev/null --table /proc/self/fd/3", "3", "ref.t" },
        { "-o /dev/null --markers /dev/stderr", "2", "ref.m" },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.options );
        // Appended to, after what the shell wrote before; no copy staged in the temporary folder.
        const std::string to = " >&" + c.descriptor;
        const int exitCode =
            RunShell( folder, "echo old > log && { echo HEAD" + to + "; TMPDIR=/nonexistent \"$DECODE\" '" + cExample +
                                  "' " + c.options + "; echo FOOT" + to + "; } " + c.descriptor + ">> log" );
        EXPECT_EQ( exitCode, 0 );
        const std::string expected = "old\nHEAD\n" + ReadFile( folder.Path( c.reference ) ) + "FOOT\n";
        const std::string log = ReadFile( folder.Path( "log" ) );
        EXPECT_TRUE( log == expected ) << log.substr( 0, 200 );
    }
    // A FIFO is written into.
    EXPECT_EQ( RunShell( folder, "mkfifo fifo && { cat fifo > got & \"$DECODE\" '" + cExample +
                                     "' -o /dev/null --markers fifo; r=$?; wait; exit $r; }" ),
               0 );
    EXPECT_EQ( ReadFile( folder.Path( "got" ) ), ReadFile( folder.Path( "ref.m" ) ) );

    // One stream takes one output; the kernel's sinks take any number.
    const Outcome twice = RunProgram( folder, { cExample, "--bubbles", "/dev/stdout" } );
    EXPECT_EQ( twice.exitCode, 2 );
    ExpectOneLineError( twice, "the export (standard output) and --bubbles name one file '/dev/stdout'" );
    const Outcome sinks = RunProgram( folder, { cExample, "-o", "/dev/null", "--table", "/dev/null", "--markers", "/dev/null" } );
    EXPECT_EQ( sinks.exitCode, 0 ) << sinks.err;
}

TEST( CliOutputsTest, OutputsTheUserMayNotWriteAreRefusedBeforeTheCaptureIsRead )
{
    ScratchFolder folder;
    OpenToAll( folder );
    const std::string program = ProgramForAll( folder );
    const std::string example = folder.Write( "example.csv", ReadFile( cExample ) );
    const std::string ro = folder.Write( "ro.csv", "keep" );
    ASSERT_EQ( chmod( ro.c_str(), 0444 ), 0 );
    ASSERT_EQ( mkdir( folder.Path( "closed" ).c_str(), 0555 ), 0 );
    const std::string shut = folder.Path( "closed/new.csv" );
    const std::string garbage = folder.Write( "garbage.csv", "not a capture\n" );
    // A file taken for a folder.
    const std::string underFile = folder.Write( "notes.txt", "notes" ) + "/out.csv";
    const struct
    {
        std::string option, path, capture;
        void ( *as )();
    } cases[] = {
        { "-o", ro, example, AsOrdinaryUser },
        { "--bubbles", ro, example, AsOrdinaryUser },
        { "--table", ro, example, AsOrdinaryUser },
        { "--markers", ro, example, AsOrdinaryUser },
        { "-o", ro, garbage, AsOrdinaryUser },
        { "--bubbles", shut, garbage, AsOrdinaryUser },
        { "--markers", "/dev/fd/0", example, AsOrdinaryUser },
        { "-o", underFile, example, AsOrdinaryUser },
        { "-o", underFile, example, nullptr },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.option + " " + c.path + " " + c.capture + ( c.as == nullptr ? " as the tests' user" : "" ) );
        const Outcome outcome = RunProgram( folder, { c.capture, c.option, c.path }, c.as, program );
        EXPECT_EQ( outcome.exitCode, 1 );
        // A new file's message names the folder that refuses it.
        ExpectOneLineError( outcome, "cannot write '" + c.path + "': " +
                                         ( c.path == "/dev/fd/0"  ? "Bad file descriptor"
                                           : c.path == underFile ? "Not a directory"
                                           : c.path == shut      ? "the folder '" + folder.Path( "closed" ) +
                                                                  "' is not writable: Permission denied"
                                                                : "Permission denied" ) );
        EXPECT_EQ( ReadFile( ro ), "keep" );
        EXPECT_FALSE( std::filesystem::exists( shut ) );
    }
}

// Files that a rename may not replace although they may be written: another user's file in a
// sticky folder (as /tmp is), and files flagged append-only or immutable.
TEST( CliOutputsTest, FilesNoRenameMayReplaceAreRefusedBeforeTheCaptureIsRead )
{
    if( geteuid() != 0 )
        GTEST_SKIP() << "needs root, to make files of other users";
    ScratchFolder folder;
    OpenToAll( folder );
    const std::string program = ProgramForAll( folder );
    const std::string example = folder.Write( "example.csv", ReadFile( cExample ) );
    const std::string garbage = folder.Write( "garbage.csv", "not a capture\n" );
    const std::string shared = folder.Path( "shared" );
    ASSERT_EQ( mkdir( shared.c_str(), 0777 ), 0 );
    ASSERT_EQ( chmod( shared.c_str(), 01777 ), 0 );
    // Another user's file, which the ordinary user may write but not replace; and its own.
    const std::string others = folder.Write( "shared/others.csv", "keep" ), own = folder.Write( "shared/own.csv", "old" );
    ASSERT_EQ( chmod( others.c_str(), 0666 ), 0 );
    ASSERT_EQ( chown( others.c_str(), 65533, 65533 ), 0 );
    ASSERT_EQ( chown( own.c_str(), 65534, 65534 ), 0 );

    const Outcome refused = RunProgram( folder, { garbage, "--table", others }, AsOrdinaryUser, program );
    EXPECT_EQ( refused.exitCode, 1 );
    ExpectOneLineError( refused, "cannot write '" + others + "': it is another user's file in the sticky folder '" +
                                     shared + "': Operation not permitted" );
    EXPECT_EQ( ReadFile( others ), "keep" );
    // The user's own file there is replaced, and so is the other's by root.
    const Outcome ownReplaced = RunProgram( folder, { example, "--table", own }, AsOrdinaryUser, program );
    EXPECT_EQ( ownReplaced.exitCode, 0 ) << ownReplaced.err;
    EXPECT_NE( ReadFile( own ), "old" );
    const Outcome byRoot = RunProgram( folder, { example, "--markers", others } );
    EXPECT_EQ( byRoot.exitCode, 0 ) << byRoot.err;
    EXPECT_NE( ReadFile( others ), "keep" );

    const std::string flagged = folder.Write( "flagged.csv", "keep" );
    for( const auto& [ flag, what ] : { std::pair<int, std::string>( FS_APPEND_FL, "append-only" ),
                                        { FS_IMMUTABLE_FL, "immutable" } } )
    {
        SCOPED_TRACE( what );
        if( !SetFileFlag( flagged, flag, true ) )
        {
            std::printf( "(the %s flag cannot be set here: not tried)\n", what.c_str() );
            continue;
        }
        const Outcome outcome = RunProgram( folder, { garbage, "-o", flagged } );
        EXPECT_TRUE( SetFileFlag( flagged, flag, false ) );
        EXPECT_EQ( outcome.exitCode, 1 );
        ExpectOneLineError( outcome, "cannot write '" + flagged + "': the file is " + what + ": Operation not permitted" );
        EXPECT_EQ( ReadFile( flagged ), "keep" );
    }
}

TEST( CliOutputsTest, OutputErrorsNameTheFileAndTheReasonAndTheFirstStopsTheRun )
{
    ScratchFolder folder;
    for( const char* option : { "-o", "--bubbles", "--table", "--markers" } )
    {
        SCOPED_TRACE( option );
        const Outcome outcome = RunProgram( folder, { cExample, option, "/dev/full" } );
        EXPECT_EQ( outcome.exitCode, 1 );
        ExpectOneLineError( outcome, "cannot write '/dev/full': No space left on device" );
    }
    // Past the file-size limit. The plug-in writes the export itself and reports nothing: the
    // reason is found all the same. The old file is kept, and nothing is left beside it.
    const std::string out = folder.Path( "out.csv" );
    const std::string kept = folder.Write( "kept.txt", "old" );
    for( const char* option : { "-o", "--bubbles", "--table", "--markers" } )
    {
        SCOPED_TRACE( option );
        std::vector<std::string> arguments = { "--simulate", "20000000", option, kept };
        if( option != std::string( "-o" ) )
            arguments.insert( arguments.end(), { "-o", "/dev/null" } );
        const Outcome big = RunProgram( folder, arguments, WithSmallFiles );
        EXPECT_EQ( big.exitCode, 1 );
        ExpectOneLineError( big, "cannot write '" + kept + "': File too large" );
        EXPECT_EQ( ReadFile( kept ), "old" );
        std::vector<std::string> names;
        for( const auto& entry : std::filesystem::directory_iterator( folder.Path( "" ) ) )
            names.push_back( entry.path().filename().string() );
        std::sort( names.begin(), names.end() );
        EXPECT_EQ( names, std::vector<std::string>( { "kept.txt", "stderr", "stdout" } ) );
    }
    // The table fails while the worker decodes: that is the error, not the export's that would follow.
    const Outcome first = RunProgram( folder, { "--simulate", "200000000", "-o", out, "--table", "/dev/full" }, WithSmallFiles );
    EXPECT_EQ( first.exitCode, 1 );
    ExpectOneLineError( first, "cannot write '/dev/full': No space left on device" );
    EXPECT_FALSE( std::filesystem::exists( out ) );
}

// Too few descriptors (`ulimit -n`): whichever output or file finds none left, the system's
// reason is named, also for the export that the plug-in opens itself.
TEST( CliOutputsTest, TooFewDescriptorsAreNamedWhicheverFileFindsNone )
{
#if defined( __SANITIZE_ADDRESS__ )
    GTEST_SKIP() << "the sanitizers' own checks need descriptors, and report falsely without them";
#endif
    ScratchFolder folder;
    const std::string out = folder.Path( "out.csv" );
    const std::string table = folder.Path( "t.jsonl" ), bubbles = folder.Path( "b.txt" ), markers = folder.Path( "m.txt" );
    bool exportNamed = false;
    for( void ( *limit )() : { WithDescriptorsUpTo<6>, WithDescriptorsUpTo<7>, WithDescriptorsUpTo<8>,
                               WithDescriptorsUpTo<9>, WithDescriptorsUpTo<10>, WithDescriptorsUpTo<11>,
                               WithDescriptorsUpTo<12>, WithDescriptorsUpTo<13>, WithDescriptorsUpTo<14> } )
    {
        const Outcome few =
            RunProgram( folder, { cExample, "-o", out, "--bubbles", bubbles, "--table", table, "--markers", markers }, limit );
        // 127: too few for the dynamic loader, before the program starts.
        if( few.exitCode == 0 || few.exitCode == 127 )
            continue;
        EXPECT_EQ( few.exitCode, 1 );
        ExpectOneLineError( few, "Too many open files" );
        exportNamed = exportNamed || few.err.find( "cannot write '" + out + "': Too many open files" ) != std::string::npos;
    }
    EXPECT_TRUE( exportNamed ) << "no limit that leaves the export without a descriptor";
}

TEST( CliOutputsTest, TheProgressLineCoversTheRunAndEndsBeforeAnythingElseIsSaid )
{
    ScratchFolder folder;
    const std::string out = folder.Path( "out.csv" );
    // Runs long enough for the progress line's first showing whatever the machine's load.
    const TerminalRun done = RunOnTerminal( folder, { "--simulate", "1000000000", "-o", out }, nullptr );
    EXPECT_EQ( done.exitCode, 0 ) << done.text;
    const std::string last = "\ri3c-decode: 100% done (capture sampled at 10 MHz)\r\n";
    ASSERT_GE( done.text.size(), last.size() );
    EXPECT_EQ( done.text.substr( done.text.size() - last.size() ), last ) << done.text;
    // 100 % only once everything is written.
    EXPECT_EQ( done.text.find( "100%" ), done.text.size() - last.size() + 13 ) << done.text;
    EXPECT_NE( done.text.find( "% done" ), done.text.size() - last.size() + 16 ) << "no progress before the end";

    // An error while the export is written, after progress has shown.
    const TerminalRun failed = RunOnTerminal( folder, { "--simulate", "1000000000", "-o", out }, WithFilesCutShort );
    EXPECT_EQ( failed.exitCode, 1 );
    EXPECT_NE( failed.text.find( "% done" ), std::string::npos ) << failed.text;
    EXPECT_NE( failed.text.find( "\ni3c-decode: cannot write '" + out + "': File too large\r\n" ), std::string::npos )
        << failed.text;
    ExpectMessagesOnLinesOfTheirOwn( failed.text );

    // Ctrl-C leaves the terminal on a fresh line.
    const std::string never = folder.Path( "never.csv" );
    const TerminalRun stopped = RunOnTerminal( folder, { "--simulate", "1000000000", "-o", never }, nullptr, true );
    EXPECT_EQ( stopped.exitCode, 128 + SIGINT );
    ASSERT_FALSE( stopped.text.empty() );
    EXPECT_EQ( stopped.text.back(), '\n' ) << stopped.text;
    EXPECT_FALSE( std::filesystem::exists( never ) );
}

// The progress line is measured from the results until the outputs are written, never while the
// plug-in destroys its analyzer, however long that takes it.
TEST( CliOutputsTest, ARunOnATerminalWithAPluginSlowToBeDestroyedEndsWell )
{
    ScratchFolder folder;
    const char* const outputs[] = { "-o", "--bubbles", "--table", "--markers" };
    std::vector<std::string> plain = { cExample }, slow = { "--plugin", I3C_SLOW_DESTROY_PATH, cExample };
    for( const char* output : outputs )
    {
        plain.insert( plain.end(), { output, folder.Path( std::string( "plain" ) + output ) } );
        slow.insert( slow.end(), { output, folder.Path( std::string( "slow" ) + output ) } );
    }
    ASSERT_EQ( RunProgram( folder, plain ).exitCode, 0 );
    const TerminalRun run = RunOnTerminal( folder, slow, nullptr );
    EXPECT_EQ( run.exitCode, 0 ) << run.text;
    for( const char* output : outputs )
        EXPECT_EQ( ReadFile( folder.Path( std::string( "slow" ) + output ) ),
                   ReadFile( folder.Path( std::string( "plain" ) + output ) ) )
            << output;
}

// The progress line would land among an output's lines: it is not drawn on a terminal that an
// output is written to, by whatever name.
TEST( CliOutputsTest, NoProgressLineOnATerminalThatAnOutputIsWrittenTo )
{
    ScratchFolder folder;
    const std::string out = folder.Path( "out.csv" );
    ASSERT_EQ( symlink( "/dev/fd/2", folder.Path( "link" ).c_str() ), 0 );
    const auto OnTheTerminal = [] { dup2( STDERR_FILENO, STDOUT_FILENO ); };
    const struct
    {
        std::vector<std::string> options;
        void ( *prepare )();
    } cases[] = {
        { {}, OnTheTerminal },
        { { "-o", "-" }, OnTheTerminal },
        { { "-o", "/dev/null", "--bubbles", "/dev/stderr" }, nullptr },
        { { "-o", out, "--bubbles", "/dev/tty" }, nullptr },
        { { "-o", out, "--table", folder.Path( "link" ) }, nullptr },
    };
    for( const auto& c : cases )
    {
        std::vector<std::string> arguments = { "--simulate", "200000000" };
        arguments.insert( arguments.end(), c.options.begin(), c.options.end() );
        SCOPED_TRACE( ( c.prepare != nullptr ? "standard output on the terminal, " : "" ) + arguments.back() );
        const TerminalRun run = RunOnTerminal( folder, arguments, c.prepare );
        EXPECT_EQ( run.exitCode, 0 );
        EXPECT_GT( run.text.size(), size_t( 1 ) << 20 ) << "the output is on the terminal";
        const size_t drawn = run.text.find( "% done" );
        EXPECT_EQ( drawn, std::string::npos ) << run.text.substr( drawn - std::min<size_t>( drawn, 100 ), 200 );
    }
}
