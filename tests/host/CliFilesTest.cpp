// The program with the files users give it: outputs that replace files only on success,
// captures as other tools write them, and what it says about them.
#include "CliRun.h"
#include "RunDecoder.h"
#include "SdrWaveform.h"
#include <filesystem>
#include <gtest/gtest.h>
#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <tuple>
#include <unistd.h>

namespace
{
// A write and a read on a 1 MHz bus sampled at 50 MHz: a dozen frames.
Capture Transfer( int extraLanes = 0 )
{
    SdrWaveform wave( 50000000, 1e6, extraLanes );
    wave.Idle();
    wave.Start();
    wave.Address( 0x52, false );
    wave.Write( 0x42 );
    wave.Start();
    wave.Address( 0x52, true );
    wave.Read( 0xA5, false );
    wave.Stop();
    wave.Idle();
    return wave.ToCapture();
}

// `count` one-byte writes on a 1 MHz bus sampled at 50 MHz, each in a transfer of its own.
Capture Writes( int count )
{
    SdrWaveform wave( 50000000, 1e6 );
    wave.Idle();
    for( int i = 0; i < count; ++i )
    {
        wave.Start();
        wave.Address( 0x52, false );
        wave.Write( U8( i ) );
        wave.Stop();
        wave.Idle();
    }
    return wave.ToCapture();
}

// The capture as a change-list under the time column's header, its times in the header's unit
// with that many decimals (each sample step 20 ns, written as exact decimals).
std::string CsvText( const Capture& capture, const std::string& timeColumn, int decimals )
{
    std::string text = timeColumn;
    for( const CaptureChannel& channel : capture.channels )
        text += "," + channel.name;
    text += "\n";
    std::vector<size_t> next( capture.channels.size(), 0 );
    std::vector<int> level;
    for( const CaptureChannel& channel : capture.channels )
        level.push_back( channel.initial == BIT_HIGH ? 1 : 0 );
    for( U64 sample = 0;; )
    {
        for( size_t c = 0; c < capture.channels.size(); ++c )
            if( next[ c ] < capture.channels[ c ].transitions.size() && capture.channels[ c ].transitions[ next[ c ] ] == sample )
            {
                level[ c ] ^= 1;
                ++next[ c ];
            }
        // 20 ns per sample, in steps of 10^-decimals of the unit.
        std::string digits = std::to_string( sample * 20 );
        digits = std::string( size_t( std::max( 0, decimals + 1 - int( digits.size() ) ) ), '0' ) + digits;
        text += decimals == 0 ? digits
                              : digits.substr( 0, digits.size() - size_t( decimals ) ) + "." +
                                    digits.substr( digits.size() - size_t( decimals ) );
        for( int l : level )
            text += l ? ",1" : ",0";
        text += "\n";
        U64 following = ~U64( 0 );
        for( size_t c = 0; c < capture.channels.size(); ++c )
            if( next[ c ] < capture.channels[ c ].transitions.size() )
                following = std::min( following, capture.channels[ c ].transitions[ next[ c ] ] );
        if( following == ~U64( 0 ) )
            break;
        sample = following;
    }
    return text;
}

// A POSIX ACL as the system keeps it in system.posix_acl_access or _default: a version, then
// each entry's tag, permissions and id, little-endian.
constexpr uint32_t cNoId = 0xFFFFFFFF;
std::string AclBytes( std::initializer_list<std::tuple<uint16_t, uint16_t, uint32_t>> entries )
{
    std::string bytes( "\x02\0\0\0", 4 );
    const auto put = [ &bytes ]( uint32_t value, int size ) {
        for( int i = 0; i < size; ++i )
            bytes += char( ( value >> ( 8 * i ) ) & 0xFF );
    };
    for( const auto& [ tag, permissions, id ] : entries )
    {
        put( tag, 2 );
        put( permissions, 2 );
        put( id, 4 );
    }
    return bytes;
}

// A file's extended attribute, or "" where it has none.
std::string Attribute( const std::string& path, const char* name )
{
    char value[ 256 ];
    const ssize_t size = getxattr( path.c_str(), name, value, sizeof value );
    return size > 0 ? std::string( value, size_t( size ) ) : "";
}

bool SetAttribute( const std::string& path, const char* name, const std::string& value )
{
    return setxattr( path.c_str(), name, value.data(), value.size(), 0 ) == 0;
}

// What the child mounts before the program starts: a file over another, as a container's
// single-file volume (`docker run -v host.csv:/out.csv`), in a mount namespace of its own.
std::string gBindFrom, gBindOnto;
void WithFileBindMounted()
{
    if( unshare( CLONE_NEWNS ) != 0 || mount( nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr ) != 0 ||
        mount( gBindFrom.c_str(), gBindOnto.c_str(), nullptr, MS_BIND, nullptr ) != 0 )
        _exit( 125 );
}

// Runs the shell script in the folder in a mount namespace of its own, where it may mount and
// run the program as `decode ARGUMENTS`, its errors caught, with the troubles the variables
// `trouble` sets give its writes (tests/preload/WriteTrouble.cpp: "I3C_NO_FALLOCATE=1" or the
// like). Answers the script's exit code and the program's errors.
Outcome RunMounting( const ScratchFolder& folder, const std::string& script, const std::string& trouble = "" )
{
    const char* asan = std::getenv( "ASAN_OPTIONS" );
    // A sanitized program would want its runtime loaded before the preloaded library.
    folder.Write( "mounting.sh", "mount --make-rprivate /\n"
                                 "decode() { env LD_PRELOAD=" I3C_WRITE_TROUBLE_PATH " ASAN_OPTIONS=" +
                                     std::string( asan != nullptr ? asan : "" ) + ":verify_asan_link_order=0 " +
                                     trouble + " \"$DECODE\" \"$@\" 2> err; }\n" + script );
    Outcome outcome;
    outcome.exitCode = RunShell( folder, "DECODE=\"$DECODE\" unshare -m sh -e mounting.sh" );
    outcome.err = ReadFile( folder.Path( "err" ) );
    return outcome;
}

std::vector<std::string> FolderEntries( const ScratchFolder& folder )
{
    std::vector<std::string> names;
    for( const auto& entry : std::filesystem::directory_iterator( folder.Path( "" ) ) )
        names.push_back( entry.path().filename().string() );
    std::sort( names.begin(), names.end() );
    return names;
}

// A long clock on SCL, as a session in the folder: long enough to be acted on while it is
// decoded. Answers its path.
std::string LongCapture( const ScratchFolder& folder )
{
    Capture capture;
    capture.sampleRate = 100000000;
    capture.channels = { { "SCL", BIT_HIGH, {} }, { "SDA", BIT_HIGH, {} } };
    for( U64 sample = 4; sample < 16000000; sample += 4 )
        capture.channels[ 0 ].transitions.push_back( sample );
    capture.endSample = 16000000;
    WriteSigrokSession( capture, folder.Path( "cap.sr" ), 1, 1 << 20 );
    return folder.Path( "cap.sr" );
}

// Starts the program on the capture (the first argument) and answers its process once it holds
// a file of the folder open other than the capture: its outputs' temporaries, made before
// anything is decoded. 0 where the run ended first.
pid_t StartedWriting( const ScratchFolder& folder, std::vector<std::string> arguments )
{
    const std::string capture = arguments[ 0 ];
    arguments.insert( arguments.begin(), I3C_DECODE_PATH );
    std::vector<char*> argv;
    for( std::string& argument : arguments )
        argv.push_back( &argument[ 0 ] );
    argv.push_back( nullptr );
    pid_t pid = 0;
    if( posix_spawn( &pid, argv[ 0 ], nullptr, nullptr, argv.data(), environ ) != 0 )
        return 0;
    const std::string fds = "/proc/" + std::to_string( pid ) + "/fd";
    const auto writing = [ & ] {
        std::error_code error;
        for( const auto& entry : std::filesystem::directory_iterator( fds, error ) )
        {
            const std::string target = std::filesystem::read_symlink( entry.path(), error ).string();
            if( !error && target.rfind( folder.Path( "" ), 0 ) == 0 && target != capture )
                return true;
        }
        return false;
    };
    int status = 0;
    for( int i = 0; i < 20000; ++i )
    {
        if( waitpid( pid, &status, WNOHANG ) != 0 )
            return 0;
        if( writing() )
            return pid;
        usleep( 500 );
    }
    kill( pid, SIGKILL );
    waitpid( pid, &status, 0 );
    return 0;
}
}

TEST( CliFilesTest, AFailedRunLeavesEveryFileAsItWas )
{
    ScratchFolder folder;
    WriteChangeListCsv( Transfer(), folder.Path( "cap.csv" ) );
    const std::string capture = ReadFile( folder.Path( "cap.csv" ) );
    const std::string out = folder.Write( "out.csv", "keep out" ), bubbles = folder.Write( "b.txt", "keep b" );
    const std::string cap = folder.Path( "cap.csv" );
    const struct
    {
        std::vector<std::string> arguments;
        int exitCode;
    } cases[] = {
        { { cap, "--scl", "XX", "--bubbles", cap }, 2 },
        { { cap, "--scl", "XX", "-o", out, "--bubbles", bubbles }, 2 },
        { { cap, "--plugin", folder.Path( "none.so" ), "-o", out, "--bubbles", bubbles }, 1 },
        { { cap, "--settings", "not ours", "-o", out, "--bubbles", bubbles }, 2 },
        { { cap, "--sda", "SCL", "-o", out, "--bubbles", bubbles }, 2 },
        { { cap, "-o", out, "--bubbles", "/dev/full" }, 1 },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.arguments[ 1 ] + " " + c.arguments[ 2 ] );
        const Outcome outcome = RunProgram( folder, c.arguments );
        EXPECT_EQ( outcome.exitCode, c.exitCode );
        ExpectOneLineError( outcome, "" );
        EXPECT_EQ( ReadFile( cap ), capture );
        EXPECT_EQ( ReadFile( out ), "keep out" );
        EXPECT_EQ( ReadFile( bubbles ), "keep b" );
        // No temporary file is left behind.
        EXPECT_EQ( FolderEntries( folder ),
                   std::vector<std::string>( { "b.txt", "cap.csv", "out.csv", "stderr", "stdout" } ) );
    }
    // Only a run that succeeds replaces them.
    const Outcome outcome = RunProgram( folder, { cap, "-o", out, "--bubbles", bubbles } );
    ASSERT_EQ( outcome.exitCode, 0 ) << outcome.err;
    EXPECT_EQ( FirstLine( ReadFile( out ) ), cExportHeader );
    EXPECT_EQ( FirstLine( ReadFile( bubbles ) ), "0" );
    // The old files' hidden links go with the commit.
    EXPECT_EQ( FolderEntries( folder ),
               std::vector<std::string>( { "b.txt", "cap.csv", "out.csv", "stderr", "stdout" } ) );
}

TEST( CliFilesTest, AStoppedOrKilledRunLeavesTheFolderAsItWas )
{
    ScratchFolder folder;
    const std::string cap = LongCapture( folder );
    const std::string out = folder.Write( "out.csv", "keep" );
    const std::vector<std::string> before = FolderEntries( folder );

    for( int signal : { SIGTERM, SIGKILL } )
    {
        SCOPED_TRACE( signal );
        const pid_t pid = StartedWriting( folder, { cap, "-o", out, "--table", folder.Path( "t.jsonl" ) } );
        ASSERT_NE( pid, 0 ) << "the run ended before it could be stopped";
        kill( pid, signal );
        int status = 0;
        waitpid( pid, &status, 0 );
        EXPECT_TRUE( WIFSIGNALED( status ) && WTERMSIG( status ) == signal );
        EXPECT_EQ( FolderEntries( folder ), before );
        EXPECT_EQ( ReadFile( out ), "keep" );
    }
}

TEST( CliFilesTest, AnOutputNameOfUpToNameMaxCharactersIsWritten )
{
    ScratchFolder folder;
    WriteChangeListCsv( Transfer(), folder.Path( "cap.csv" ) );
    for( size_t length : { size_t( 250 ), size_t( 255 ) } )
    {
        SCOPED_TRACE( length );
        const std::string name = folder.Path( std::string( length - 4, 'n' ) + ".csv" );
        const std::string bubbles = folder.Path( std::string( length, 'b' ) );
        const Outcome outcome = RunProgram( folder, { folder.Path( "cap.csv" ), "-o", name, "--bubbles", bubbles } );
        ASSERT_EQ( outcome.exitCode, 0 ) << outcome.err;
        EXPECT_EQ( FirstLine( ReadFile( name ) ), cExportHeader );
        EXPECT_EQ( FirstLine( ReadFile( bubbles ) ), "0" );
    }
}

TEST( CliFilesTest, OutputsThatNameTheCaptureOrOneFileAreRefused )
{
    ScratchFolder folder;
    WriteChangeListCsv( Transfer(), folder.Path( "cap.csv" ) );
    const std::string cap = folder.Path( "cap.csv" ), capture = ReadFile( cap );
    ASSERT_EQ( link( cap.c_str(), folder.Path( "hard.csv" ).c_str() ), 0 );
    ASSERT_EQ( symlink( cap.c_str(), folder.Path( "soft.csv" ).c_str() ), 0 );
    const std::string other = folder.Path( "x.txt" );
    const struct
    {
        std::vector<std::string> arguments;
        std::string fragment;
    } cases[] = {
        { { cap, "-o", cap }, "-o '" + cap + "' names the capture file" },
        { { cap, "--markers", folder.Path( "hard.csv" ) }, "names the capture file" },
        { { cap, "--table", folder.Path( "soft.csv" ) }, "names the capture file" },
        { { cap, "--table", other, "--markers", other }, "--table and --markers name one file" },
        { { cap, "-o", other, "--bubbles", folder.Path( "./x.txt" ) }, "-o and --bubbles name one file" },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.fragment );
        const Outcome outcome = RunProgram( folder, c.arguments );
        EXPECT_EQ( outcome.exitCode, 2 );
        ExpectOneLineError( outcome, c.fragment );
        EXPECT_EQ( ReadFile( cap ), capture );
        EXPECT_FALSE( std::filesystem::exists( other ) );
    }
    // Devices may take several outputs.
    const Outcome outcome = RunProgram( folder, { cap, "-o", "/dev/null", "--bubbles", "/dev/null" } );
    EXPECT_EQ( outcome.exitCode, 0 ) << outcome.err;
}

TEST( CliFilesTest, AnOutputReachedThroughALinkIsWrittenThroughIt )
{
    ScratchFolder folder;
    WriteChangeListCsv( Transfer(), folder.Path( "cap.csv" ) );
    const std::string target = folder.Write( "target.csv", "old" );
    ASSERT_EQ( chmod( target.c_str(), 0640 ), 0 );
    ASSERT_EQ( symlink( target.c_str(), folder.Path( "link.csv" ).c_str() ), 0 );
    const Outcome outcome = RunProgram( folder, { folder.Path( "cap.csv" ), "-o", folder.Path( "link.csv" ) } );
    ASSERT_EQ( outcome.exitCode, 0 ) << outcome.err;
    EXPECT_TRUE( std::filesystem::is_symlink( folder.Path( "link.csv" ) ) );
    EXPECT_EQ( FirstLine( ReadFile( target ) ), cExportHeader );
    struct stat info;
    ASSERT_EQ( stat( target.c_str(), &info ), 0 );
    EXPECT_EQ( info.st_mode & 0777, 0640u );

    // A link that leads nowhere yet gets its file made where it leads, as a shell's `>` would;
    // relative links lead from their own folder, not from where the program runs.
    ASSERT_EQ( mkdir( folder.Path( "sub" ).c_str(), 0755 ), 0 );
    const struct
    {
        std::vector<std::pair<std::string, std::string>> links; // link, what it holds
        std::string made;
    } dangling[] = {
        { { { "dang", "missing.exp" } }, "missing.exp" },
        { { { "chain", "sub/next" }, { "sub/next", "../end.csv" } }, "end.csv" },
        { { { "sub/abs", folder.Path( "sub/made.csv" ) } }, "sub/made.csv" },
    };
    for( const auto& c : dangling )
    {
        SCOPED_TRACE( c.made );
        for( const auto& [ link, leads ] : c.links )
            ASSERT_EQ( symlink( leads.c_str(), folder.Path( link ).c_str() ), 0 );
        const std::string given = folder.Path( c.links[ 0 ].first );
        const Outcome made = RunProgram( folder, { folder.Path( "cap.csv" ), "--markers", given } );
        ASSERT_EQ( made.exitCode, 0 ) << made.err;
        for( const auto& link : c.links )
            EXPECT_TRUE( std::filesystem::is_symlink( folder.Path( link.first ) ) );
        EXPECT_EQ( ReadFile( folder.Path( c.made ) ), ReadFile( given ) );
        EXPECT_FALSE( ReadFile( given ).empty() );
    }
    // A loop, or a link into a missing folder, is refused with the system's reason before the
    // capture is read.
    ASSERT_EQ( symlink( "loop", folder.Path( "loop" ).c_str() ), 0 );
    ASSERT_EQ( symlink( "none/x.csv", folder.Path( "into-none" ).c_str() ), 0 );
    const std::string garbage = folder.Write( "garbage.csv", "not a capture\n" );
    for( const auto& [ link, reason ] : { std::pair<std::string, std::string>( "loop", "Too many levels of symbolic links" ),
                                          { "into-none", "No such file or directory" } } )
    {
        SCOPED_TRACE( link );
        const Outcome refused = RunProgram( folder, { garbage, "-o", folder.Path( link ) } );
        EXPECT_EQ( refused.exitCode, 1 );
        ExpectOneLineError( refused, "cannot write '" + folder.Path( link ) + "': " + reason );
        EXPECT_FALSE( std::filesystem::exists( folder.Path( "none" ) ) );
    }
}

// As `cp -p` and editors that save by rename: the new file keeps the replaced one's mode, owner
// (for root) and group, ACL and other extended attributes, and takes no ACL from its folder.
TEST( CliFilesTest, AReplacedFileKeepsItsModeOwnerGroupAclAndAttributes )
{
    ScratchFolder folder;
    const std::string cap = folder.Path( "cap.csv" ), out = folder.Path( "out.csv" );
    WriteChangeListCsv( Transfer(), cap );
    // New files here give a shared group write access.
    const std::string groupWrites = AclBytes(
        { { 0x01, 7, cNoId }, { 0x04, 7, cNoId }, { 0x08, 6, 100 }, { 0x10, 7, cNoId }, { 0x20, 5, cNoId } } );
    if( !SetAttribute( folder.Path( "" ), "system.posix_acl_default", groupWrites ) )
        GTEST_SKIP() << "no ACLs on this file system";
    // An extra user's entry.
    const std::string userReads =
        AclBytes( { { 0x01, 6, cNoId }, { 0x02, 6, 65533 }, { 0x04, 4, cNoId }, { 0x10, 6, cNoId }, { 0x20, 0, cNoId } } );
    const bool root = geteuid() == 0;
    for( const bool acl : { true, false } )
    {
        SCOPED_TRACE( acl ? "with an ACL" : "without" );
        std::filesystem::remove( out );
        folder.Write( "out.csv", "old" );
        ASSERT_EQ( chmod( out.c_str(), 0640 ), 0 );
        // Without, the file is not left with the ACL it took from the folder.
        const std::string plain = AclBytes( { { 0x01, 6, cNoId }, { 0x04, 4, cNoId }, { 0x20, 0, cNoId } } );
        ASSERT_TRUE( SetAttribute( out, "system.posix_acl_access", acl ? userReads : plain ) );
        ASSERT_EQ( chown( out.c_str(), root ? 65534 : uid_t( -1 ), root ? 100 : getgid() ), 0 );
        const bool attributes = SetAttribute( out, "user.note", "kept" );
        struct stat before, after;
        ASSERT_EQ( stat( out.c_str(), &before ), 0 );
        const Outcome outcome = RunProgram( folder, { cap, "-o", out } );
        ASSERT_EQ( outcome.exitCode, 0 ) << outcome.err;
        EXPECT_EQ( FirstLine( ReadFile( out ) ), cExportHeader );
        ASSERT_EQ( stat( out.c_str(), &after ), 0 );
        EXPECT_NE( after.st_ino, before.st_ino );
        EXPECT_EQ( after.st_mode, before.st_mode );
        EXPECT_EQ( after.st_uid, before.st_uid );
        EXPECT_EQ( after.st_gid, before.st_gid );
        EXPECT_EQ( Attribute( out, "system.posix_acl_access" ), acl ? userReads : "" );
        if( attributes )
        {
            EXPECT_EQ( Attribute( out, "user.note" ), "kept" );
        }
    }
}

// An export is no program: it keeps no set-user-ID or set-group-ID bit of the file it replaces.
// The sticky bit, which means nothing on a file, is kept.
TEST( CliFilesTest, AReplacedFileKeepsNoSetIdBit )
{
    ScratchFolder folder;
    const std::string cap = folder.Path( "cap.csv" ), out = folder.Path( "out.csv" );
    WriteChangeListCsv( Transfer(), cap );
    const struct
    {
        mode_t before, after;
    } cases[] = { { 04755, 0755 }, { 02775, 0775 }, { 06711, 0711 }, { 01644, 01644 } };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.before );
        folder.Write( "out.csv", "old" );
        ASSERT_EQ( chmod( out.c_str(), c.before ), 0 );
        const Outcome outcome = RunProgram( folder, { cap, "-o", out } );
        ASSERT_EQ( outcome.exitCode, 0 ) << outcome.err;
        struct stat after;
        ASSERT_EQ( stat( out.c_str(), &after ), 0 );
        EXPECT_EQ( after.st_mode & 07777, c.after );
    }
}

// Whoever may make names in the output's folder (anyone, in a sticky shared folder) may put a
// link at the output's name while the program runs, as a rename would. The new file takes
// nothing from where the link leads, nor from the file the link took the place of: it is the
// user's own, with the mode a new file gets.
TEST( CliFilesTest, AnOutputTakesNothingFromALinkPutAtItsNameDuringTheRun )
{
    if( geteuid() != 0 )
        GTEST_SKIP() << "needs root, to give files to another user";
    ScratchFolder folder;
    const std::string cap = LongCapture( folder ), out = folder.Path( "out.exp" );
    // Where the other user's link leads: a file of its own that anyone may write, or root's
    // set-user-ID program.
    const std::string theirs = folder.Write( "theirs", "theirs" ), program = folder.Write( "program", "#!/bin/sh\n" );
    ASSERT_EQ( chown( theirs.c_str(), 65534, 65534 ), 0 );
    ASSERT_EQ( chmod( theirs.c_str(), 0666 ), 0 );
    ASSERT_EQ( chmod( program.c_str(), 04755 ), 0 );
    for( const bool before : { false, true } )
    {
        SCOPED_TRACE( before ? "over the other user's file" : "no file before" );
        const std::string leads = before ? program : theirs;
        std::filesystem::remove( out );
        if( before )
        {
            folder.Write( "out.exp", "old" );
            ASSERT_EQ( chown( out.c_str(), 65534, 65534 ), 0 );
        }
        const mode_t mask = umask( 077 );
        const pid_t pid = StartedWriting( folder, { cap, "-o", out } );
        umask( mask );
        ASSERT_NE( pid, 0 ) << "the run ended before the link could be put";
        kill( pid, SIGSTOP );
        const std::string planted = folder.Path( "planted" );
        const bool put = symlink( leads.c_str(), planted.c_str() ) == 0 && rename( planted.c_str(), out.c_str() ) == 0;
        kill( pid, SIGCONT );
        int status = 0;
        waitpid( pid, &status, 0 );
        ASSERT_TRUE( put );
        ASSERT_EQ( ExitCodeOf( status ), 0 );
        struct stat made, led;
        ASSERT_EQ( lstat( out.c_str(), &made ), 0 );
        EXPECT_TRUE( S_ISREG( made.st_mode ) );
        EXPECT_EQ( made.st_mode & 07777, 0600u );
        EXPECT_EQ( made.st_uid, 0u );
        EXPECT_EQ( made.st_gid, getegid() );
        EXPECT_EQ( FirstLine( ReadFile( out ) ), cExportHeader );
        ASSERT_EQ( stat( leads.c_str(), &led ), 0 );
        EXPECT_EQ( led.st_mode & 07777, before ? 04755u : 0666u );
        EXPECT_EQ( ReadFile( theirs ), "theirs" );
    }
}

// Where the file system has no unnamed files (FUSE, NFS), the temporary is named beside the
// output: it is the user's alone until the commit gives it the replaced file's attributes.
TEST( CliFilesTest, ANamedTemporaryIsTheUsersAloneUntilTheCommit )
{
    ScratchFolder folder;
    const std::string cap = LongCapture( folder ), out = folder.Path( "out.exp" );
    const bool root = geteuid() == 0;
    for( const bool before : { true, false } )
    {
        SCOPED_TRACE( before ? "over another's file 04777" : "no file before" );
        std::filesystem::remove( out );
        if( before )
        {
            folder.Write( "out.exp", "old" );
            ASSERT_EQ( chown( out.c_str(), root ? 65534 : uid_t( -1 ), uid_t( -1 ) ), 0 );
            ASSERT_EQ( chmod( out.c_str(), 04777 ), 0 );
        }
        const mode_t mask = umask( 022 );
        pid_t pid = 0;
        {
            const Preload named( I3C_NO_TMPFILE_PATH );
            pid = StartedWriting( folder, { cap, "-o", out } );
        }
        umask( mask );
        ASSERT_NE( pid, 0 ) << "the run ended before its temporary could be seen";
        // The replaced file is held open just before the temporary is made.
        std::string temporary;
        for( int i = 0; i < 20000 && temporary.empty(); ++i )
        {
            for( const std::string& name : FolderEntries( folder ) )
                if( name.rfind( ".out.exp.i3c-decode-", 0 ) == 0 )
                    temporary = folder.Path( name );
            if( temporary.empty() )
                usleep( 500 );
        }
        kill( pid, SIGSTOP );
        struct stat held{};
        const bool seen = !temporary.empty() && stat( temporary.c_str(), &held ) == 0;
        kill( pid, SIGCONT );
        int status = 0;
        waitpid( pid, &status, 0 );
        ASSERT_TRUE( seen );
        EXPECT_EQ( held.st_mode & 07777, 0600u );
        EXPECT_EQ( held.st_uid, geteuid() );
        ASSERT_EQ( ExitCodeOf( status ), 0 );
        struct stat made;
        ASSERT_EQ( stat( out.c_str(), &made ), 0 );
        EXPECT_EQ( made.st_ino, held.st_ino );
        EXPECT_EQ( made.st_mode & 07777, before ? 0777u : 0644u );
        EXPECT_EQ( made.st_uid, before && root ? 65534u : geteuid() );
    }
}

// A new output is made as a shell's `>` makes a file: 0666 less the umask, or, in a folder with
// a default ACL, with that ACL's entries and mask as `>` gives them (the umask not counted),
// whether its temporary had a name or not.
TEST( CliFilesTest, ANewOutputGetsTheModeAndAclAShellsRedirectionGives )
{
    ScratchFolder folder;
    const std::string cap = folder.Path( "cap.csv" );
    WriteChangeListCsv( Transfer(), cap );
    ASSERT_EQ( mkdir( folder.Path( "plain" ).c_str(), 0755 ), 0 );
    ASSERT_EQ( mkdir( folder.Path( "shared" ).c_str(), 0755 ), 0 );
    // As `setfacl -d -m u:nobody:rw shared` leaves it.
    const std::string nobodyWrites = AclBytes(
        { { 0x01, 7, cNoId }, { 0x02, 6, 65534 }, { 0x04, 5, cNoId }, { 0x10, 7, cNoId }, { 0x20, 5, cNoId } } );
    if( !SetAttribute( folder.Path( "shared" ), "system.posix_acl_default", nobodyWrites ) )
        GTEST_SKIP() << "no ACLs on this file system";
    for( const std::string sub : { "plain", "shared" } )
        for( const bool named : { false, true } )
        {
            SCOPED_TRACE( sub + ( named ? ", named temporary" : "" ) );
            const std::string shell = folder.Path( sub + "/shell" ), made = folder.Path( sub + "/new.exp" );
            ASSERT_EQ( RunShell( folder, "umask 077 && echo > " + sub + "/shell" ), 0 );
            std::optional<Preload> preload;
            if( named )
                preload.emplace( I3C_NO_TMPFILE_PATH );
            const Outcome outcome = RunProgram( folder, { cap, "-o", made }, [] { umask( 077 ); } );
            preload.reset();
            ASSERT_EQ( outcome.exitCode, 0 ) << outcome.err;
            struct stat byShell, byProgram;
            ASSERT_EQ( stat( shell.c_str(), &byShell ), 0 );
            ASSERT_EQ( stat( made.c_str(), &byProgram ), 0 );
            EXPECT_EQ( byProgram.st_mode, byShell.st_mode );
            EXPECT_EQ( Attribute( made, "system.posix_acl_access" ), Attribute( shell, "system.posix_acl_access" ) );
            if( sub == "shared" )
            {
                EXPECT_NE( Attribute( made, "system.posix_acl_access" ), "" );
            }
            std::filesystem::remove( shell );
            std::filesystem::remove( made );
        }
}

// A file mounted over another (a container's single-file volume) can be neither renamed over
// nor kept by a link: it is found before the capture is read, and written into in place, last,
// as a shell's `>` would.
TEST( CliFilesTest, AFileBindMountedAsAnOutputIsWrittenIntoInPlace )
{
    ScratchFolder folder;
    const std::string cap = folder.Path( "cap.csv" );
    WriteChangeListCsv( Transfer(), cap );
    ASSERT_EQ( RunProgram( folder, { cap, "-o", folder.Path( "plain.csv" ) } ).exitCode, 0 );
    const std::string exported = ReadFile( folder.Path( "plain.csv" ) );
    // Longer than the export: nothing of it may stay.
    gBindFrom = folder.Write( "host.csv", std::string( 100000, 'x' ) );
    gBindOnto = folder.Write( "mounted.csv", "under" );
    if( RunProgram( folder, {}, WithFileBindMounted, "/bin/true" ).exitCode != 0 )
        GTEST_SKIP() << "no mount namespace to be had here (needs root)";
    struct stat before, after;
    ASSERT_EQ( stat( gBindFrom.c_str(), &before ), 0 );
    const Outcome outcome =
        RunProgram( folder, { cap, "-o", gBindOnto, "--table", folder.Path( "table.jsonl" ) }, WithFileBindMounted );
    ASSERT_EQ( outcome.exitCode, 0 ) << outcome.err;
    EXPECT_TRUE( ReadFile( gBindFrom ) == exported );
    ASSERT_EQ( stat( gBindFrom.c_str(), &after ), 0 );
    EXPECT_EQ( after.st_ino, before.st_ino );
    EXPECT_EQ( ReadFile( gBindOnto ), "under" );
    EXPECT_EQ( FolderEntries( folder ), std::vector<std::string>( { "cap.csv", "host.csv", "mounted.csv", "plain.csv",
                                                                    "stderr", "stdout", "table.jsonl" } ) );
}

// Mounted outputs are all or none: the room of each is taken before the first is written, or,
// where the file system takes no room ahead, checked against the blocks it needs beyond those
// the file holds. The export's mounted file is on a full disk of two pages; the table's has room.
TEST( CliFilesTest, MountedOutputsWithoutRoomForOneAreAllLeftAsTheyWere )
{
    ScratchFolder folder;
    if( RunShell( folder, "unshare -m true" ) != 0 )
        GTEST_SKIP() << "no mount namespace to be had here (needs root)";
    WriteChangeListCsv( Writes( 20 ), folder.Path( "cap.csv" ) );
    ASSERT_EQ( RunProgram( folder, { folder.Path( "cap.csv" ), "-o", folder.Path( "plain.csv" ) } ).exitCode, 0 );
    const std::string exported = ReadFile( folder.Path( "plain.csv" ) );
    ASSERT_GT( exported.size(), 4096u ); // more than the page the old export holds
    ASSERT_LE( exported.size(), 8192u ); // within the two pages of the disk
    const struct
    {
        const char* trouble;
        bool fits; // the old export holds the blocks the new one needs, the disk full all the same
    } cases[] = {
        { "", false },
        { "I3C_NO_FALLOCATE=1", false },
        { "I3C_NO_FALLOCATE=1", true },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( std::string( c.trouble ) + ( c.fits ? " fits" : " no room" ) );
        const std::string old = c.fits ? std::string( 8000, 'x' ) : "old";
        for( const char* name : { "out.csv", "out.jsonl" } )
            folder.Write( name, "under" );
        folder.Write( "table.host", "old table" );
        folder.Write( "b.txt", "old bubbles" );
        const Outcome outcome = RunMounting( folder,
                                             "mkdir -p disk && mount -t tmpfs -o size=8k tmpfs disk\n"
                                             "printf %s '" + old + "' > disk/export\n" +
                                                 ( c.fits ? "" : "head -c 4096 /dev/zero > disk/filler\n" ) +
                                                 "mount --bind disk/export out.csv && mount --bind table.host out.jsonl\n"
                                                 "code=0; decode cap.csv -o out.csv --table out.jsonl --bubbles b.txt || code=$?\n"
                                                 "cat disk/export > export.after\n"
                                                 "exit $code\n",
                                             c.trouble );
        const bool exportNew = ReadFile( folder.Path( "export.after" ) ) == exported;
        const bool tableOld = ReadFile( folder.Path( "table.host" ) ) == "old table";
        const bool bubblesOld = ReadFile( folder.Path( "b.txt" ) ) == "old bubbles";
        if( c.fits )
        {
            EXPECT_EQ( outcome.exitCode, 0 ) << outcome.err;
            EXPECT_TRUE( exportNew && !tableOld && !bubblesOld );
            continue;
        }
        EXPECT_EQ( outcome.exitCode, 1 );
        ExpectOneLineError( outcome, "cannot write 'out.csv': No space left on device" );
        EXPECT_EQ( ReadFile( folder.Path( "export.after" ) ), old );
        EXPECT_TRUE( tableOld );
        EXPECT_TRUE( bubblesOld );
    }
}

// A run that fails after the room of a mounted output was taken gives that room back: the file
// holds no more blocks than before.
TEST( CliFilesTest, AMountedOutputsRoomIsGivenBackWhenTheRunFailsAfterTakingIt )
{
    ScratchFolder folder;
    if( RunShell( folder, "unshare -m true" ) != 0 )
        GTEST_SKIP() << "no mount namespace to be had here (needs root)";
    // An export of some pages, more than the old file holds.
    std::filesystem::copy_file( I3C_SOURCE_DIR "/examples/bus-session.csv", folder.Path( "cap.csv" ) );
    folder.Write( "out.csv", "under" );
    folder.Write( "b.txt", "old bubbles" );
    const Outcome outcome = RunMounting( folder,
                                         "mkdir -p disk && mount -t tmpfs -o size=1m tmpfs disk\n"
                                         "printf old > disk/export && stat -c %b disk/export > blocks.before\n"
                                         "mount --bind disk/export out.csv\n"
                                         "code=0; decode cap.csv -o out.csv --bubbles b.txt || code=$?\n"
                                         "stat -c %b disk/export > blocks.after && cat disk/export > export.after\n"
                                         "exit $code\n",
                                         "I3C_FAIL_RENAMES=" + folder.Path( "b.txt" ) );
    EXPECT_EQ( outcome.exitCode, 1 );
    ExpectOneLineError( outcome, "cannot write 'b.txt': Input/output error" );
    EXPECT_EQ( ReadFile( folder.Path( "export.after" ) ), "old" );
    EXPECT_EQ( ReadFile( folder.Path( "b.txt" ) ), "old bubbles" );
    EXPECT_EQ( ReadFile( folder.Path( "blocks.after" ) ), ReadFile( folder.Path( "blocks.before" ) ) );
}

// A mounted output that fails mid-write (an I/O error) cannot be put back: the message names it
// and those written in place before it; the renamed outputs are put back.
TEST( CliFilesTest, AMountedOutputThatFailsMidWriteIsNamedWithThoseWrittenBefore )
{
    ScratchFolder folder;
    if( RunShell( folder, "unshare -m true" ) != 0 )
        GTEST_SKIP() << "no mount namespace to be had here (needs root)";
    WriteChangeListCsv( Transfer(), folder.Path( "cap.csv" ) );
    for( const char* name : { "out.csv", "out.jsonl", "export.host", "table.host" } )
        folder.Write( name, "old" );
    folder.Write( "b.txt", "old bubbles" );
    const Outcome outcome = RunMounting( folder,
                                         "mount --bind export.host out.csv && mount --bind table.host out.jsonl\n"
                                         "decode cap.csv -o out.csv --table out.jsonl --bubbles b.txt\n",
                                         "I3C_FAIL_WRITES=export.host" );
    EXPECT_EQ( outcome.exitCode, 1 );
    ExpectOneLineError( outcome, "cannot write 'out.csv': Input/output error; 'out.csv' is left partly written; "
                                 "'out.jsonl' is already written\n" );
    EXPECT_EQ( ReadFile( folder.Path( "b.txt" ) ), "old bubbles" );
    EXPECT_EQ( FirstLine( ReadFile( folder.Path( "table.host" ) ) ).rfind( "{\"type\":", 0 ), 0u );
    EXPECT_EQ( ReadFile( folder.Path( "export.host" ) ).rfind( cExportHeader.substr( 0, 10 ), 0 ), 0u );
}

// A signal ends the run at once while a mounted output is written in place, even where the
// write never returns (a FUSE file system whose daemon stopped): the other outputs are in place,
// the mounted one may be partly written, and the run says so.
TEST( CliFilesTest, ASignalEndsARunWhileAMountedOutputIsWrittenInPlace )
{
    ScratchFolder folder;
    const std::string cap = folder.Path( "cap.csv" );
    WriteChangeListCsv( Transfer(), cap );
    gBindFrom = folder.Write( "host.csv", "old" );
    gBindOnto = folder.Write( "mounted.csv", "under" );
    if( RunProgram( folder, {}, WithFileBindMounted, "/bin/true" ).exitCode != 0 )
        GTEST_SKIP() << "no mount namespace to be had here (needs root)";
    const std::string mark = folder.Path( "stalled" ), table = folder.Path( "table.jsonl" );
    const char* asan = std::getenv( "ASAN_OPTIONS" );
    const std::string options = std::string( asan != nullptr ? asan : "" ) + ":verify_asan_link_order=0";
    for( int signal : { SIGINT, SIGTERM } )
    {
        SCOPED_TRACE( signal );
        std::filesystem::remove( mark );
        folder.Write( "table.jsonl", "old table" );
        std::vector<std::string> arguments = { I3C_DECODE_PATH, cap, "-o", gBindOnto, "--table", table };
        std::vector<char*> argv;
        for( std::string& argument : arguments )
            argv.push_back( &argument[ 0 ] );
        argv.push_back( nullptr );
        std::vector<std::string> variables = { "LD_PRELOAD=" I3C_WRITE_TROUBLE_PATH, "ASAN_OPTIONS=" + options,
                                               "I3C_STALL_WRITES=" + gBindOnto, "I3C_STALL_MARK=" + mark };
        std::vector<char*> environment;
        for( std::string& variable : variables )
            environment.push_back( &variable[ 0 ] );
        for( char** variable = environ; *variable != nullptr; ++variable )
            environment.push_back( *variable );
        environment.push_back( nullptr );
        const std::string err = folder.Path( "stderr" );
        const pid_t pid = fork();
        if( pid == 0 )
        {
            const int e = open( err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666 );
            if( e < 0 || dup2( e, 2 ) < 0 )
                _exit( 126 );
            WithFileBindMounted();
            execve( argv[ 0 ], argv.data(), environment.data() );
            _exit( 127 );
        }
        ASSERT_GT( pid, 0 );
        int status = 0;
        for( int i = 0; i < 600 && !std::filesystem::exists( mark ) && waitpid( pid, &status, WNOHANG ) == 0; ++i )
            usleep( 100000 );
        ASSERT_TRUE( std::filesystem::exists( mark ) ) << ReadFile( err );
        kill( pid, signal );
        // Ended at once; many seconds are allowed for a loaded machine.
        bool ended = false;
        for( int i = 0; i < 300 && !ended; ++i )
        {
            ended = waitpid( pid, &status, WNOHANG ) == pid;
            if( !ended )
                usleep( 100000 );
        }
        if( !ended )
        {
            kill( pid, SIGKILL );
            waitpid( pid, &status, 0 );
        }
        EXPECT_TRUE( ended ) << "the run went on for 30 s after the signal";
        EXPECT_EQ( ExitCodeOf( status ), 128 + signal );
        EXPECT_EQ( ReadFile( err ), "i3c-decode: stopped while '" + gBindOnto +
                                        "' was written in place: it may be partly written\n" );
        EXPECT_NE( ReadFile( table ), "old table" );
        EXPECT_EQ( FolderEntries( folder ), std::vector<std::string>( { "cap.csv", "host.csv", "mounted.csv",
                                                                        "stalled", "stderr", "stdout", "table.jsonl" } ) );
    }
}

// A mounted output's name may be changed where it is no mount point (another mount namespace,
// by whoever may change names in its folder) while the run decodes: what is at the name at the
// end, a link to another file or a file of someone else's, is not written into.
TEST( CliFilesTest, AMountedOutputWhoseNameIsTakenMeanwhileIsNotWrittenThroughIt )
{
    ScratchFolder folder;
    if( RunShell( folder, "unshare -m true" ) != 0 )
        GTEST_SKIP() << "no mount namespace to be had here (needs root)";
    // An export well beyond what a pipe holds, so that the run waits on its reader.
    WriteChangeListCsv( Writes( 2000 ), folder.Path( "cap.csv" ) );
    ASSERT_GT( RunProgram( folder, { folder.Path( "cap.csv" ) } ).out.size(), 400000u );
    for( const char* planted : { "ln -s ../victim shared/out.jsonl", "printf planted > shared/out.jsonl" } )
    {
        SCOPED_TRACE( planted );
        folder.Write( "victim", "victim" );
        folder.Write( "table.host", "old table" );
        std::filesystem::remove_all( folder.Path( "shared" ) );
        std::filesystem::remove( folder.Path( "swapped" ) );
        std::filesystem::remove( folder.Path( "first" ) );
        // The run, in a namespace of its own, has the table mounted; here it is a plain file,
        // replaced once the run has begun its export, and the run then let go on.
        const Outcome outcome = RunMounting(
            folder, std::string( "mkdir shared && printf under > shared/out.jsonl && echo 0 > code\n"
                                 "( while [ ! -s first ]; do sleep 0.1; done; rm shared/out.jsonl; " ) +
                        planted + "; touch swapped ) &\n"
                                  "{ unshare -m sh -c 'mount --bind table.host shared/out.jsonl && exec \"$DECODE\" "
                                  "cap.csv -o - --table shared/out.jsonl 2> err' || echo $? > code; } |\n"
                                  "  { dd bs=1 count=1 of=first 2> /dev/null; while [ ! -e swapped ]; do sleep 0.1; done; "
                                  "cat > /dev/null; }\n"
                                  "exit $(cat code)\n" );
        EXPECT_EQ( outcome.exitCode, 1 );
        ExpectOneLineError( outcome, "cannot write 'shared/out.jsonl': another file took its name during the run" );
        EXPECT_TRUE( ReadFile( folder.Path( "victim" ) ) == "victim" );
        EXPECT_TRUE( ReadFile( folder.Path( "table.host" ) ) == "old table" );
        EXPECT_TRUE( ReadFile( folder.Path( "shared/out.jsonl" ) ) == ( planted[ 0 ] == 'l' ? "victim" : "planted" ) );
    }
}

TEST( CliFilesTest, ASampleRateThatMergesEdgesIsRefusedWithOneThatKeepsThem )
{
    ScratchFolder folder;
    WriteChangeListCsv( Transfer(), folder.Path( "cap.csv" ) );
    const std::string cap = folder.Path( "cap.csv" );
    const Outcome plain = RunProgram( folder, { cap } );
    ASSERT_EQ( plain.exitCode, 0 ) << plain.err;

    for( const char* rate : { "1000", "1000000" } )
    {
        SCOPED_TRACE( rate );
        const Outcome coarse = RunProgram( folder, { cap, "--sample-rate", rate } );
        EXPECT_EQ( coarse.exitCode, 2 );
        ExpectOneLineError( coarse, std::string( "--sample-rate " ) + rate + " would merge " );
        EXPECT_TRUE( coarse.out.empty() );
        // The rate it proposes is taken.
        const size_t at = coarse.err.find( "; --sample-rate " );
        ASSERT_NE( at, std::string::npos ) << coarse.err;
        const std::string keep = coarse.err.substr( at + 16, coarse.err.find( ' ', at + 16 ) - at - 16 );
        const Outcome kept = RunProgram( folder, { cap, "--sample-rate", keep } );
        EXPECT_EQ( kept.exitCode, 0 ) << kept.err;
        EXPECT_EQ( FirstLine( kept.out ), cExportHeader );
    }
}

TEST( CliFilesTest, ARealCaptureAtTooCoarseARateIsRefused )
{
    const std::string path = SharedCapturePath( "sdr-no-ibi.csv" );
    ScratchFolder folder;
    const struct
    {
        const char* rate;
        std::string fragment;
    } cases[] = {
        { "1000", "--sample-rate 1000 would merge 1376 edges (1136 of SCL and 240 of SDA) with the edge before them" },
        { "2000000", "--sample-rate 2000000 would merge 12 edges" },
    };
    for( const auto& c : cases )
    {
        const Outcome outcome = RunProgram( folder, { path, "--sample-rate", c.rate } );
        EXPECT_EQ( outcome.exitCode, 2 );
        ExpectOneLineError( outcome, c.fragment );
    }
    // The rate it was recorded at is fine, and -v says so.
    const Outcome recorded = RunProgram( folder, { path, "--sample-rate", "250000000", "-v" } );
    ASSERT_EQ( recorded.exitCode, 0 ) << recorded.err;
    ExpectOneLineError( recorded, "1378 edges in 4.572 s, sampled at 250 MHz (--sample-rate)" );
}

TEST( CliFilesTest, VerboseSaysWhatWasReadAndOnWhichGrid )
{
    ScratchFolder folder;
    const Capture capture = Transfer();
    WriteChangeListCsv( capture, folder.Path( "cap.csv" ) );
    WriteSigrokSession( capture, folder.Path( "cap.sr" ) );
    U64 edges = 0;
    for( const CaptureChannel& channel : capture.channels )
        edges += channel.transitions.size();
    const std::string counted = "read SCL and SDA from ";
    const struct
    {
        std::vector<std::string> arguments;
        std::string line;
    } cases[] = {
        { { "-v", folder.Path( "cap.csv" ) }, "sampled at 50 MHz (the coarsest grid on which every time falls)" },
        { { "-v", folder.Path( "cap.csv" ), "--sample-rate", "100000000" }, "sampled at 100 MHz (--sample-rate)" },
        { { "--verbose", folder.Path( "cap.sr" ) }, "sampled at 50 MHz (the file's own rate)" },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.line );
        const Outcome outcome = RunProgram( folder, c.arguments );
        ASSERT_EQ( outcome.exitCode, 0 ) << outcome.err;
        ExpectOneLineError( outcome, c.line );
        EXPECT_NE( outcome.err.find( counted ), std::string::npos ) << outcome.err;
        EXPECT_NE( outcome.err.find( ": " + std::to_string( edges ) + " edges in " ), std::string::npos ) << outcome.err;
    }
    // A session carries its own rate.
    const Outcome other = RunProgram( folder, { folder.Path( "cap.sr" ), "--sample-rate", "100000000" } );
    EXPECT_EQ( other.exitCode, 2 );
    ExpectOneLineError( other, "--sample-rate 100000000 differs from the rate 50000000 Hz" );
    EXPECT_EQ( RunProgram( folder, { folder.Path( "cap.sr" ), "--sample-rate", "50000000" } ).exitCode, 0 );
}

TEST( CliFilesTest, ChangeListTimesAreReadInTheHeadersUnit )
{
    ScratchFolder folder;
    const Capture capture = Transfer();
    const Outcome seconds = RunProgram( folder, { folder.Write( "s.csv", CsvText( capture, "Time [s]", 9 ) ) } );
    ASSERT_EQ( seconds.exitCode, 0 ) << seconds.err;
    const struct
    {
        const char* header;
        int decimals;
    } units[] = { { "Time [ms]", 6 }, { "Time [us]", 3 }, { "Time [\xC2\xB5s]", 3 }, { "Time [ns]", 0 },
                  { "Time (us)", 3 }, { "Time(us)", 3 },  { "Time_us", 3 },          { "Time/us", 3 },
                  { "Time us", 3 },   { "time_ns", 0 } };
    for( const auto& u : units )
    {
        SCOPED_TRACE( u.header );
        const Outcome outcome = RunProgram( folder, { folder.Write( "u.csv", CsvText( capture, u.header, u.decimals ) ) } );
        ASSERT_EQ( outcome.exitCode, 0 ) << outcome.err;
        EXPECT_EQ( outcome.out, seconds.out );
    }
    const Outcome minutes = RunProgram( folder, { folder.Write( "m.csv", "Time [min],SCL,SDA\n0,1,1\n1,1,0\n" ) } );
    EXPECT_EQ( minutes.exitCode, 1 );
    ExpectOneLineError( minutes, "min" );
}

TEST( CliFilesTest, ChangeListsAsOtherToolsWriteThemAndFilesOfOtherFormats )
{
    ScratchFolder folder;
    const std::string plainText = CsvText( Transfer(), "Time [s]", 9 );
    const Outcome plain = RunProgram( folder, { folder.Write( "plain.csv", plainText ) } );
    ASSERT_EQ( plain.exitCode, 0 ) << plain.err;
    // A comma at the end of every row, the header's too; a quoted name that holds a comma.
    const Outcome trailing = RunProgram( folder, { folder.Write( "trailing.csv", Replace( plainText, "\n", ",\n" ) ) } );
    ASSERT_EQ( trailing.exitCode, 0 ) << trailing.err;
    EXPECT_EQ( trailing.out, plain.out );
    const std::string quoted = folder.Write( "quoted.csv", Replace( plainText, ",SCL,", ",\"SCL, the clock\"," ) );
    const Outcome named = RunProgram( folder, { quoted, "--scl", "SCL, the clock" } );
    ASSERT_EQ( named.exitCode, 0 ) << named.err;
    EXPECT_EQ( named.out, plain.out );

    const std::string gzip = folder.Write( "capture.csv.gz", std::string( "\x1F\x8B\x08\x00\x00\x00\x00\x00", 8 ) + plainText );
    const struct
    {
        std::string path, fragment;
    } refused[] = {
        { gzip, gzip + ": the format is not recognised (it is gzip-compressed: decompress it first); i3c-decode reads "
                       "change-list CSV (a header like 'Time [s],SCL,SDA'), VCD and sigrok session (.sr) files" },
        { folder.Write( "semicolons.csv", Replace( plainText, ",", ";" ) ), "not recognised (its fields are separated by ';')" },
        { folder.Write( "tabs.tsv", Replace( plainText, ",", "\t" ) ), "not recognised (its fields are separated by tabs)" },
        { folder.Write( "samples.csv", Replace( plainText, "Time [s],", "Sample," ) ),
          "samples.csv:1: the first column, 'Sample', is not a time column: expected a header like 'Time [s],SCL,SDA'" },
    };
    for( const auto& r : refused )
    {
        SCOPED_TRACE( r.path );
        const Outcome outcome = RunProgram( folder, { r.path } );
        EXPECT_EQ( outcome.exitCode, 1 );
        ExpectOneLineError( outcome, r.fragment );
    }
}

TEST( CliFilesTest, SigrokSessionsWithMissingOrPartialChunksAreRefused )
{
    ScratchFolder folder;
    const std::string metadata = "[device 1]\ncapturefile=logic-1\ntotal probes=2\nsamplerate=1 MHz\n"
                                 "probe1=SCL\nprobe2=SDA\nunitsize=";
    const std::string samples( 100, '\x03' );
    const struct
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> entries;
    } cases[] = {
        { "a chunk missing",
          { { "version", "2" }, { "metadata", metadata + "1\n" }, { "logic-1-1", samples }, { "logic-1-3", samples } } },
        { "a chunk that is not whole samples",
          { { "version", "2" }, { "metadata", metadata + "2\n" }, { "logic-1-1", samples + "\x03" } } },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.what );
        WriteZip( folder.Path( "bad.sr" ), c.entries );
        const Outcome outcome = RunProgram( folder, { folder.Path( "bad.sr" ), "-o", folder.Path( "out.csv" ) } );
        EXPECT_EQ( outcome.exitCode, 1 );
        ExpectOneLineError( outcome, folder.Path( "bad.sr" ) );
        EXPECT_FALSE( std::filesystem::exists( folder.Path( "out.csv" ) ) );
    }
}

TEST( CliFilesTest, VcdFloatingLinesReadHighAndUnknownLevelsKeepTheLine )
{
    ScratchFolder folder;
    WriteVcd( Transfer(), folder.Path( "plain.vcd" ) );
    const Outcome plain = RunProgram( folder, { folder.Path( "plain.vcd" ) } );
    ASSERT_EQ( plain.exitCode, 0 ) << plain.err;
    // A released SDA is 'z', and every SCL rise is followed at once by an unknown level.
    std::string text = ReadFile( folder.Path( "plain.vcd" ) );
    const size_t body = text.find( "$enddefinitions" );
    text = text.substr( 0, body ) + Replace( Replace( text.substr( body ), "\n1\"", "\nz\"" ), "\n1!", "\n1!\nx!" );
    folder.Write( "sim.vcd", text );
    const Outcome sim = RunProgram( folder, { folder.Path( "sim.vcd" ) } );
    ASSERT_EQ( sim.exitCode, 0 ) << sim.err;
    EXPECT_EQ( sim.out, plain.out );
    ExpectOneLineError( sim, "'x' values of SCL kept the line's level and " );
    EXPECT_NE( sim.err.find( "'z' values of SDA read as high" ), std::string::npos ) << sim.err;

    // A wire the run does not read, floating and unknown throughout, is not worth a word.
    text = ReadFile( folder.Path( "plain.vcd" ) );
    text = Replace( Replace( text, "$enddefinitions", "$var wire 1 ~ spare $end\n$enddefinitions" ), "$dumpvars\n",
                    "$dumpvars\nz~\nx~\n" );
    const Outcome spare = RunProgram( folder, { folder.Write( "spare.vcd", text ) } );
    ASSERT_EQ( spare.exitCode, 0 ) << spare.err;
    EXPECT_EQ( spare.out, plain.out );
    EXPECT_EQ( spare.err, "" );
}

TEST( CliFilesTest, SimulatorDumpsDecodeWhateverTheTypeOfTheirLines )
{
    ScratchFolder folder;
    WriteVcd( Transfer(), folder.Path( "wire.vcd" ) );
    const std::string wire = ReadFile( folder.Path( "wire.vcd" ) );
    const Outcome plain = RunProgram( folder, { folder.Path( "wire.vcd" ), "--bubbles", folder.Path( "wire.bub" ) } );
    ASSERT_EQ( plain.exitCode, 0 ) << plain.err;
    // As Icarus Verilog dumps a testbench's lines, as SystemVerilog tools do, a pulled-up line;
    // and a file that starts with a byte-order mark, whatever its name.
    const struct
    {
        const char* name;
        std::string text;
    } dumps[] = {
        { "reg.vcd", Replace( wire, "$var wire 1", "$var reg 1" ) },
        { "logic.vcd", Replace( wire, "$var wire 1", "$var logic 1" ) },
        { "tri1.vcd", Replace( wire, "$var wire 1", "$var tri1 1" ) },
        { "bom.dump", "\xEF\xBB\xBF" + wire },
    };
    for( const auto& dump : dumps )
    {
        SCOPED_TRACE( dump.name );
        const Outcome outcome =
            RunProgram( folder, { folder.Write( dump.name, dump.text ), "--bubbles", folder.Path( "other.bub" ) } );
        ASSERT_EQ( outcome.exitCode, 0 ) << outcome.err;
        EXPECT_EQ( outcome.out, plain.out );
        EXPECT_EQ( ReadFile( folder.Path( "other.bub" ) ), ReadFile( folder.Path( "wire.bub" ) ) );
    }

    // A line declared once values are given would read differently in each pass.
    const std::string late = folder.Write( "late.vcd", Replace( wire, "#0\n", "#0\n$var wire 1 ~ late $end\n" ) );
    const Outcome refused = RunProgram( folder, { late } );
    EXPECT_EQ( refused.exitCode, 1 );
    ExpectOneLineError( refused, late + ":" );
    EXPECT_NE( refused.err.find( ": $var after $enddefinitions" ), std::string::npos ) << refused.err;
}

TEST( CliFilesTest, ChannelsByNumberAndByHierarchicalName )
{
    ScratchFolder folder;
    const Capture capture = Transfer();
    WriteChangeListCsv( capture, folder.Path( "cap.csv" ) );
    const Outcome named = RunProgram( folder, { folder.Path( "cap.csv" ) } );
    ASSERT_EQ( named.exitCode, 0 ) << named.err;
    // Numbers count channels from the first one after the time column.
    const Outcome numbered = RunProgram( folder, { folder.Path( "cap.csv" ), "--scl", "0", "--sda", "1" } );
    EXPECT_EQ( numbered.exitCode, 0 ) << numbered.err;
    EXPECT_EQ( numbered.out, named.out );

    // Two buses in one simulation dump: bus1 carries the transfer, bus0 stays idle.
    const std::string vcd = "$timescale 10 ns $end\n$scope module top $end\n$scope module bus0 $end\n"
                            "$var wire 1 a SCL $end\n$var wire 1 b SDA $end\n$upscope $end\n"
                            "$scope module bus1 $end\n$var wire 1 ! SCL $end\n$var wire 1 \" SDA $end\n"
                            "$upscope $end\n$upscope $end\n$enddefinitions $end\n#0\n1a\n1b\n";
    std::string plain = ReadFile( ( WriteVcd( capture, folder.Path( "one.vcd" ) ), folder.Path( "one.vcd" ) ) );
    plain = plain.substr( plain.find( "#0\n" ) + 3 );
    folder.Write( "two.vcd", vcd + plain );
    const Outcome ambiguous = RunProgram( folder, { folder.Path( "two.vcd" ) } );
    EXPECT_EQ( ambiguous.exitCode, 2 );
    ExpectOneLineError( ambiguous, "channel 'SCL' is ambiguous" );
    EXPECT_NE( ambiguous.err.find( "top.bus0.SCL, top.bus1.SCL" ), std::string::npos ) << ambiguous.err;
    const Outcome chosen =
        RunProgram( folder, { folder.Path( "two.vcd" ), "--scl", "top.bus1.scl", "--sda", "TOP.bus1.SDA" } );
    ASSERT_EQ( chosen.exitCode, 0 ) << chosen.err;
    EXPECT_EQ( chosen.out, named.out );
    const Outcome byNumber = RunProgram( folder, { folder.Path( "two.vcd" ), "--scl", "2", "--sda", "3" } );
    EXPECT_EQ( byNumber.out, named.out );
}

TEST( CliFilesTest, AVcdOfManyWiresDecodesItsTwoBusLines )
{
    ScratchFolder folder;
    const Capture capture = Transfer();
    WriteChangeListCsv( capture, folder.Path( "cap.csv" ) );
    WriteVcd( capture, folder.Path( "one.vcd" ) );
    const std::string one = ReadFile( folder.Path( "one.vcd" ) );
    // 80,000 more wires, each with its own identifier and an initial level.
    std::string wires, levels;
    for( int i = 0; i < 80000; ++i )
    {
        const std::string id = "w" + std::to_string( i );
        wires += "$var wire 1 " + id + " net" + std::to_string( i ) + " $end\n";
        levels += "0" + id + "\n";
    }
    const size_t scope = one.find( "$enddefinitions" ), dump = one.find( "$dumpvars\n" ) + 10;
    folder.Write( "many.vcd", one.substr( 0, scope ) + wires + one.substr( scope, dump - scope ) + levels + one.substr( dump ) );
    const Outcome many = RunProgram( folder, { folder.Path( "many.vcd" ), "--scl", "SCL", "--sda", "SDA" } );
    ASSERT_EQ( many.exitCode, 0 ) << many.err;
    EXPECT_EQ( many.out, RunProgram( folder, { folder.Path( "cap.csv" ) } ).out );
    // A missing channel lists ten names, not 80,002.
    const Outcome missing = RunProgram( folder, { folder.Path( "many.vcd" ), "--scl", "CLK" } );
    EXPECT_EQ( missing.exitCode, 2 );
    ExpectOneLineError( missing, " and 79992 more)" );
    EXPECT_LT( missing.err.size(), 400u );
}

TEST( CliFilesTest, MessagesAreWholeLinesAndEmptyCapturesAreErrors )
{
    ScratchFolder folder;
    static const char cNul[] = "Time [s],SCL,SDA\n0,1,1\n1e-6\0x,1,0\n";
    const std::string nul = folder.Write( "nul.csv", std::string( cNul, sizeof cNul - 1 ) );
    const Outcome cut = RunProgram( folder, { nul } );
    EXPECT_EQ( cut.exitCode, 1 );
    ExpectOneLineError( cut, "1e-6\\0x" );

    const std::string header = "$timescale 1 ns $end\n$scope module top $end\n$var wire 1 ! SCL $end\n"
                               "$var wire 1 \" SDA $end\n$upscope $end\n$enddefinitions $end\n";
    for( const std::string& name : { std::string( "empty.vcd" ), std::string( "empty.csv" ) } )
    {
        SCOPED_TRACE( name );
        ExpectFileRefused( folder, name, name == "empty.vcd" ? header : "Time [s],SCL,SDA\n", "" );
    }

    WriteChangeListCsv( Transfer(), folder.Path( "cap.csv" ) );
    const Outcome noPlugin = RunProgram( folder, { folder.Path( "cap.csv" ), "--plugin", folder.Path( "no.so" ) } );
    EXPECT_EQ( noPlugin.exitCode, 1 );
    ExpectOneLineError( noPlugin, "--plugin" );
}
