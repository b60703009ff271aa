#include "OutputFile.h"
#include "HostTypes.h"
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Temporaries still to remove if the run fails: fixed storage, so that a signal handler may
// read it.
constexpr int cSlots = 8;
char gTemporaries[ cSlots ][ PATH_MAX ];
volatile sig_atomic_t gUsed[ cSlots ];
std::mutex gSlotMutex;

int Register( const std::string& path )
{
    std::lock_guard<std::mutex> lock( gSlotMutex );
    for( int i = 0; i < cSlots; ++i )
        if( !gUsed[ i ] && path.size() < PATH_MAX )
        {
            std::memcpy( gTemporaries[ i ], path.c_str(), path.size() + 1 );
            gUsed[ i ] = 1;
            return i;
        }
    return -1;
}

void Unregister( int slot )
{
    if( slot >= 0 )
        gUsed[ slot ] = 0;
}

void RemoveOnSignal( int signal )
{
    for( int i = 0; i < cSlots; ++i )
        if( gUsed[ i ] )
            unlink( gTemporaries[ i ] );
    std::signal( signal, SIG_DFL );
    std::raise( signal );
}

void InstallSignalHandlers()
{
    static std::once_flag once;
    std::call_once( once, [] {
        for( int signal : { SIGINT, SIGTERM, SIGHUP, SIGPIPE } )
            std::signal( signal, RemoveOnSignal );
    } );
}

HostError WriteError( const std::string& path )
{
    return HostError( "cannot write '" + ( path.empty() ? std::string( "standard output" ) : path ) +
                      "': " + std::strerror( errno ) );
}

std::string Folder( const std::string& path )
{
    const size_t slash = path.rfind( '/' );
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr( 0, slash );
}

std::string TemporaryFolder()
{
    const char* folder = std::getenv( "TMPDIR" );
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// The permissions a new file gets (0666 less the umask).
mode_t NewFileMode()
{
    const mode_t mask = umask( 0 );
    umask( mask );
    return 0666 & ~mask;
}
}

OutputFile::OutputFile( const std::string& path ) : mPath( path ), mTarget( path )
{
    InstallSignalHandlers();
    struct stat info;
    mode_t mode = NewFileMode();
    if( !path.empty() && stat( path.c_str(), &info ) == 0 )
    {
        if( S_ISDIR( info.st_mode ) )
        {
            errno = EISDIR;
            throw WriteError( path );
        }
        if( S_ISREG( info.st_mode ) )
        {
            // A link is written through, not replaced by a file of its own.
            char resolved[ PATH_MAX ];
            if( realpath( path.c_str(), resolved ) != nullptr )
                mTarget = resolved;
            mode = info.st_mode & 07777;
        }
        else
            mRename = false; // a device or a pipe: written into at Commit
    }
    if( path.empty() )
        mRename = false;

    std::string pattern = ( mRename ? Folder( mTarget ) + "/." + mTarget.substr( mTarget.rfind( '/' ) + 1 )
                                    : TemporaryFolder() + "/i3c-decode" ) +
                          ".XXXXXX";
    const int fd = mkstemp( &pattern[ 0 ] );
    if( fd < 0 )
        throw WriteError( path );
    mTemporary = pattern;
    mSlot = Register( mTemporary );
    if( mRename )
        fchmod( fd, mode );
    mFile = fdopen( fd, "wb" );
    if( mFile == nullptr )
    {
        close( fd );
        throw WriteError( path );
    }
}

OutputFile::~OutputFile()
{
    if( mFile != nullptr )
        std::fclose( mFile );
    if( !mTemporary.empty() )
        unlink( mTemporary.c_str() );
    Unregister( mSlot );
}

void OutputFile::Open( const char* mode )
{
    mFile = std::fopen( mTemporary.c_str(), mode );
    if( mFile == nullptr )
        throw WriteError( mPath );
}

void OutputFile::Write( const char* data, size_t size )
{
    if( mFile == nullptr )
        Open( "ab" );
    errno = 0;
    if( std::fwrite( data, 1, size, mFile ) != size )
        throw WriteError( mPath );
}

void OutputFile::Close()
{
    if( mFile == nullptr )
        return;
    std::FILE* file = mFile;
    mFile = nullptr;
    errno = 0;
    const bool flushed = std::fflush( file ) == 0;
    if( std::fclose( file ) != 0 || !flushed )
        throw WriteError( mPath );
}

void OutputFile::Commit()
{
    Close();
    if( mRename )
    {
        if( std::rename( mTemporary.c_str(), mTarget.c_str() ) != 0 )
            throw WriteError( mPath );
    }
    else
    {
        std::FILE* in = std::fopen( mTemporary.c_str(), "rb" );
        std::FILE* out = mPath.empty() ? stdout : std::fopen( mPath.c_str(), "wb" );
        if( in == nullptr || out == nullptr )
        {
            if( in != nullptr )
                std::fclose( in );
            throw WriteError( mPath );
        }
        static char buffer[ 1 << 20 ];
        bool written = true;
        errno = 0;
        for( size_t n; written && ( n = std::fread( buffer, 1, sizeof buffer, in ) ) > 0; )
            written = std::fwrite( buffer, 1, n, out ) == n;
        written = written && !std::ferror( in ) && std::fflush( out ) == 0;
        const int error = errno;
        std::fclose( in );
        if( out != stdout && std::fclose( out ) != 0 )
            written = false;
        errno = error != 0 ? error : errno;
        if( !written )
            throw WriteError( mPath );
        unlink( mTemporary.c_str() );
    }
    mTemporary.clear();
    Unregister( mSlot );
    mSlot = -1;
}

void OutputFile::RemoveTemporaries()
{
    for( int i = 0; i < cSlots; ++i )
        if( gUsed[ i ] )
        {
            unlink( gTemporaries[ i ] );
            gUsed[ i ] = 0;
        }
}

void WriteStandardOutput( const std::string& text )
{
    errno = 0;
    if( std::fwrite( text.data(), 1, text.size(), stdout ) != text.size() || std::fflush( stdout ) != 0 )
        throw HostError( std::string( "cannot write to standard output: " ) + std::strerror( errno ) );
}

namespace
{
struct Identity
{
    bool exists = false;
    bool device = false; // neither a regular file nor a folder: may be named twice
    dev_t dev = 0;
    ino_t ino = 0;
    std::string absolute; // for a file that does not exist yet: its folder resolved, and its name
};

Identity IdentityOf( const std::string& path )
{
    Identity identity;
    struct stat info;
    if( stat( path.c_str(), &info ) == 0 )
    {
        identity.exists = true;
        identity.device = !S_ISREG( info.st_mode ) && !S_ISDIR( info.st_mode );
        identity.dev = info.st_dev;
        identity.ino = info.st_ino;
        return identity;
    }
    char resolved[ PATH_MAX ];
    const std::string folder = Folder( path );
    identity.absolute = realpath( folder.c_str(), resolved ) != nullptr
                            ? std::string( resolved ) + "/" + path.substr( path.rfind( '/' ) + 1 )
                            : path;
    return identity;
}

bool SameFile( const Identity& a, const Identity& b )
{
    if( a.exists != b.exists )
        return false;
    return a.exists ? a.dev == b.dev && a.ino == b.ino && !a.device : a.absolute == b.absolute;
}
}

void CheckOutputsAreDistinct( const std::string& capturePath,
                              const std::vector<std::pair<std::string, std::string>>& outputs )
{
    std::vector<Identity> seen;
    const Identity capture = capturePath.empty() ? Identity() : IdentityOf( capturePath );
    for( size_t i = 0; i < outputs.size(); ++i )
    {
        const auto& [ option, path ] = outputs[ i ];
        if( path.empty() )
        {
            seen.emplace_back();
            continue;
        }
        const Identity identity = IdentityOf( path );
        if( !capturePath.empty() && capture.exists && SameFile( identity, capture ) )
            throw HostError( option + " '" + path + "' names the capture file; choose another file", 2 );
        for( size_t j = 0; j < i; ++j )
            if( !outputs[ j ].second.empty() && SameFile( identity, seen[ j ] ) )
                throw HostError( outputs[ j ].first + " and " + option + " name one file '" + path + "'", 2 );
        seen.push_back( identity );
    }
}
