#include "OutputTarget.h"
#include "FileAttributes.h"
#include "HostTypes.h"
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

HostError OutputWriteError( const std::string& name )
{
    return HostError( "cannot write '" + name + "': " + std::strerror( errno ) );
}

std::string FolderOf( const std::string& path )
{
    const size_t slash = path.rfind( '/' );
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr( 0, slash );
}

namespace
{

std::string BaseName( const std::string& path )
{
    return path.substr( path.rfind( '/' ) + 1 );
}

bool AllDigits( const std::string& text )
{
    return !text.empty() && text.size() < 10 && text.find_first_not_of( "0123456789" ) == std::string::npos;
}

// This process's descriptor folder, as /proc/<pid>/fd or /proc/<pid>/task/<tid>/fd.
bool IsDescriptorFolderOf( const std::string& folder )
{
    const std::string process = "/proc/" + std::to_string( getpid() ) + "/";
    if( folder.compare( 0, process.size(), process ) != 0 )
        return false;
    const std::string rest = folder.substr( process.size() );
    if( rest == "fd" )
        return true;
    return rest.compare( 0, 5, "task/" ) == 0 && rest.size() > 8 && rest.compare( rest.size() - 3, 3, "/fd" ) == 0 &&
           AllDigits( rest.substr( 5, rest.size() - 8 ) );
}

// The descriptor that `path` reaches through this process's descriptor folder, its links
// followed one by one (the last of them leads to the open file itself); -1 if none.
int DescriptorNamed( const std::string& path )
{
    if( path.empty() || path == "-" )
        return STDOUT_FILENO;
    std::string current = path;
    for( int hop = 0; hop < 40; ++hop )
    {
        char resolved[ PATH_MAX ];
        const std::string name = BaseName( current );
        if( name.empty() || realpath( FolderOf( current ).c_str(), resolved ) == nullptr )
            return -1;
        const std::string folder = resolved;
        if( IsDescriptorFolderOf( folder ) && AllDigits( name ) )
            return std::atoi( name.c_str() );
        const std::string full = ( folder == "/" ? "" : folder ) + "/" + name;
        char link[ PATH_MAX ];
        const ssize_t size = readlink( full.c_str(), link, sizeof link - 1 );
        if( size < 0 )
            return -1;
        link[ size ] = '\0';
        current = link[ 0 ] == '/' ? std::string( link ) : folder + "/" + link;
    }
    return -1;
}

// Where a path that names no file would have its file made, as a shell's `>` makes it: through
// any links, one by one, each relative one read from its own folder. Throws naming `name` for a
// loop, or a folder that is not there.
std::string NewFileAt( const std::string& path, const std::string& name )
{
    std::string current = path;
    for( int hop = 0;; ++hop )
    {
        char link[ PATH_MAX ];
        const ssize_t size = readlink( current.c_str(), link, sizeof link - 1 );
        if( size < 0 && errno != ENOENT && errno != EINVAL )
            throw OutputWriteError( name );
        if( size < 0 )
            break;
        if( hop == 40 )
        {
            errno = ELOOP;
            throw OutputWriteError( name );
        }
        link[ size ] = '\0';
        current = link[ 0 ] == '/' ? std::string( link ) : FolderOf( current ) + "/" + link;
    }
    struct stat folder;
    if( stat( FolderOf( current ).c_str(), &folder ) != 0 )
        throw OutputWriteError( name );
    return current;
}

struct Identity
{
    bool exists = false;
    bool sink = false; // /dev/null, /dev/zero, /dev/full: may take several outputs
    dev_t dev = 0;
    ino_t ino = 0;
    std::string absolute; // for a file that does not exist yet: its folder resolved, and its name
};

Identity IdentityOf( const OutputTarget& output )
{
    Identity identity;
    struct stat info;
    const int found = output.kind == OutputTarget::Descriptor ? fstat( output.descriptor, &info )
                                                              : stat( output.target.c_str(), &info );
    if( found == 0 )
    {
        identity.exists = true;
        identity.sink = S_ISCHR( info.st_mode ) && major( info.st_rdev ) == 1;
        identity.dev = info.st_dev;
        identity.ino = info.st_ino;
        return identity;
    }
    char resolved[ PATH_MAX ];
    const std::string& path = output.target;
    identity.absolute = realpath( FolderOf( path ).c_str(), resolved ) != nullptr
                            ? std::string( resolved ) + "/" + BaseName( path )
                            : path;
    return identity;
}

bool SameFile( const Identity& a, const Identity& b )
{
    if( a.exists != b.exists )
        return false;
    return a.exists ? a.dev == b.dev && a.ino == b.ino : a.absolute == b.absolute;
}

// "cannot write 'NAME': WHAT: " and the system's reason for errno.
HostError Refused( const std::string& name, const std::string& what )
{
    return HostError( "cannot write '" + name + "': " + what + ": " + std::strerror( errno ) );
}

// Whether the process may act as any file's owner (CAP_FOWNER, as root has).
bool ActsAsOwner()
{
    __user_cap_header_struct header = { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[ 2 ] = {};
    return syscall( SYS_capget, &header, data ) == 0 && ( data[ 0 ].effective & ( 1u << CAP_FOWNER ) ) != 0;
}

// The append-only and immutable flags (chattr +a, +i) of a file or folder, as FS_*_FL.
int ReplaceFlags( const std::string& path )
{
    constexpr int cWanted = FS_APPEND_FL | FS_IMMUTABLE_FL;
    struct statx info;
    if( statx( AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS, &info ) == 0 &&
        ( info.stx_attributes_mask & ( STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE ) ) ==
            ( STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE ) )
        return ( info.stx_attributes & STATX_ATTR_APPEND ? FS_APPEND_FL : 0 ) |
               ( info.stx_attributes & STATX_ATTR_IMMUTABLE ? FS_IMMUTABLE_FL : 0 );
    // A file system that does not say them there may still keep them.
    int flags = 0;
    const int fd = open( path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC );
    if( fd >= 0 )
    {
        if( ioctl( fd, FS_IOC_GETFLAGS, &flags ) != 0 )
            flags = 0;
        close( fd );
    }
    return flags & cWanted;
}

// Whether the file is a mount point (a file bind-mounted there, as a container's single-file
// volume): its mount differs from its folder's.
bool IsMountPoint( const std::string& path )
{
    struct statx file, folder;
    if( statx( AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &file ) != 0 ||
        statx( AT_FDCWD, FolderOf( path ).c_str(), 0, STATX_MNT_ID, &folder ) != 0 )
        return false;
    if( file.stx_mask & folder.stx_mask & STATX_MNT_ID )
        return file.stx_mnt_id != folder.stx_mnt_id;
    // A system too old to tell the mount still tells a file system of its own.
    return file.stx_dev_major != folder.stx_dev_major || file.stx_dev_minor != folder.stx_dev_minor;
}

// Whether the folder lets this process rename over the file there: what write permission on
// both does not tell. A file written into in place needs only to take the writing.
void CheckReplaceable( const OutputTarget& output, const std::string& folder )
{
    // What the rename, or the writing in place, would fail with.
    const auto refuse = [ & ]( const std::string& why ) {
        errno = EPERM;
        return Refused( output.name, why );
    };
    const int flags = ReplaceFlags( output.target );
    if( flags & FS_IMMUTABLE_FL )
        throw refuse( "the file is immutable" );
    if( flags & FS_APPEND_FL )
        throw refuse( "the file is append-only" );
    if( output.inPlace )
        return;
    if( ReplaceFlags( folder ) & FS_APPEND_FL )
        throw refuse( "the folder '" + folder + "' is append-only" );
    // In a sticky folder only the file's owner, the folder's or a process acting as any owner
    // may replace it.
    struct stat file, place;
    if( stat( output.target.c_str(), &file ) == 0 && stat( folder.c_str(), &place ) == 0 &&
        ( place.st_mode & S_ISVTX ) && file.st_uid != geteuid() && place.st_uid != geteuid() && !ActsAsOwner() )
        throw refuse( "it is another user's file in the sticky folder '" + folder + "'" );
}

void CheckWritable( const OutputTarget& output )
{
    if( output.kind == OutputTarget::Descriptor )
    {
        const int flags = fcntl( output.descriptor, F_GETFL );
        if( flags == -1 )
            throw OutputWriteError( output.name );
        if( ( flags & O_ACCMODE ) == O_RDONLY )
        {
            errno = EBADF;
            throw OutputWriteError( output.name );
        }
        return;
    }
    const std::string folder = FolderOf( output.target );
    if( output.exists )
        CheckReplaceable( output, folder );
    if( ( output.kind == OutputTarget::Device || output.exists ) &&
        faccessat( AT_FDCWD, output.target.c_str(), W_OK, AT_EACCESS ) != 0 )
        throw OutputWriteError( output.name );
    // A replaced file is renamed over from its folder; one written into in place has its
    // temporary elsewhere where its folder takes none.
    if( output.kind == OutputTarget::Replace && !output.inPlace &&
        faccessat( AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS ) != 0 )
    {
        if( errno == EACCES || errno == EPERM || errno == EROFS )
            throw Refused( output.name, "the folder '" + folder + "' is not writable" );
        throw OutputWriteError( output.name );
    }
}
}

OutputTarget ResolveOutput( const std::string& path )
{
    OutputTarget output;
    output.descriptor = DescriptorNamed( path );
    output.name = path.empty() || path == "-" ? "standard output" : path;
    if( output.descriptor >= 0 )
    {
        output.kind = OutputTarget::Descriptor;
        return output;
    }
    output.target = path;
    struct stat info;
    if( stat( path.c_str(), &info ) != 0 )
    {
        if( errno == ELOOP || errno == ENOTDIR )
            throw OutputWriteError( output.name );
        if( errno == ENOENT )
            output.target = NewFileAt( path, output.name );
        output.mode = NewFileMode( FolderOf( output.target ) );
        return output;
    }
    if( S_ISDIR( info.st_mode ) )
    {
        errno = EISDIR;
        throw OutputWriteError( path );
    }
    if( !S_ISREG( info.st_mode ) )
    {
        output.kind = OutputTarget::Device;
        return output;
    }
    // A link is written through, not replaced by a file of its own.
    char resolved[ PATH_MAX ];
    if( realpath( path.c_str(), resolved ) != nullptr )
        output.target = resolved;
    output.exists = true;
    output.mode = NewFileMode( FolderOf( output.target ) );
    output.inPlace = IsMountPoint( output.target );
    return output;
}

void CheckOutputs( const std::string& capturePath, const std::vector<std::pair<std::string, std::string>>& outputs )
{
    std::vector<OutputTarget> targets;
    std::vector<Identity> seen;
    Identity capture;
    if( !capturePath.empty() )
    {
        OutputTarget file;
        file.target = capturePath;
        capture = IdentityOf( file );
    }
    for( size_t i = 0; i < outputs.size(); ++i )
    {
        const auto& [ option, path ] = outputs[ i ];
        // Only the export goes somewhere unnamed: standard output.
        const bool used = !path.empty() || i == 0;
        targets.push_back( used ? ResolveOutput( path ) : OutputTarget() );
        seen.push_back( used ? IdentityOf( targets.back() ) : Identity() );
        if( !used )
            continue;
        const std::string label = path.empty() ? "the export (standard output)" : option;
        if( capture.exists && SameFile( seen[ i ], capture ) )
            throw HostError( label + " '" + targets[ i ].name + "' names the capture file; choose another file", 2 );
        for( size_t j = 0; j < i; ++j )
            if( ( !outputs[ j ].second.empty() || j == 0 ) && SameFile( seen[ i ], seen[ j ] ) && !seen[ i ].sink )
                throw HostError( ( outputs[ j ].second.empty() ? "the export (standard output)" : outputs[ j ].first ) +
                                     " and " + option + " name one file '" + targets[ i ].name + "'",
                                 2 );
    }
    for( const OutputTarget& target : targets )
        if( !target.name.empty() )
            CheckWritable( target );
}
