#include "FileAttributes.h"
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <endian.h>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr char cAccessAcl[] = "system.posix_acl_access";

// A descriptor opened for its path alone (O_PATH) takes no f*xattr call: the file is then
// reached through its descriptor's link, which leads to that file whatever its name now is.
std::string LinkOf( int fd )
{
    return "/proc/self/fd/" + std::to_string( fd );
}

ssize_t ListAttributes( int fd, char* names, size_t size )
{
    const ssize_t listed = flistxattr( fd, names, size );
    return listed < 0 && errno == EBADF ? listxattr( LinkOf( fd ).c_str(), names, size ) : listed;
}

ssize_t GetAttribute( int fd, const char* name, void* value, size_t size )
{
    const ssize_t got = fgetxattr( fd, name, value, size );
    return got < 0 && errno == EBADF ? getxattr( LinkOf( fd ).c_str(), name, value, size ) : got;
}

// The extended attribute `name` of the file kept as `fd` into `value`; false if it cannot be read.
bool ReadAttribute( int fd, const char* name, std::vector<char>& value )
{
    const ssize_t size = GetAttribute( fd, name, nullptr, 0 );
    if( size < 0 )
        return false;
    value.resize( size_t( size ) );
    return GetAttribute( fd, name, value.data(), value.size() ) == size;
}

// What a default ACL leaves of `mode` in a file made under it, as the system makes one: the
// owner's and the others' entries, and the mask (or without one the group's entry), hold the
// mode's classes down; the umask does not count. `mode` as it is where the ACL cannot be read.
mode_t UnderDefaultAcl( const std::vector<char>& acl, mode_t mode )
{
    constexpr size_t cHeader = 4, cEntry = 8;
    if( acl.size() < cHeader || ( acl.size() - cHeader ) % cEntry != 0 )
        return mode;
    unsigned owner = 7, group = 7, mask = 7, other = 7;
    bool masked = false;
    for( size_t at = cHeader; at < acl.size(); at += cEntry )
    {
        uint16_t tag, permissions;
        std::memcpy( &tag, &acl[ at ], 2 );
        std::memcpy( &permissions, &acl[ at + 2 ], 2 );
        switch( le16toh( tag ) )
        {
        case 0x01: owner = le16toh( permissions ) & 7; break;
        case 0x04: group = le16toh( permissions ) & 7; break;
        case 0x10: mask = le16toh( permissions ) & 7; masked = true; break;
        case 0x20: other = le16toh( permissions ) & 7; break;
        default: break; // a named user's or group's entry is kept as it is
        }
    }
    return mode & ( ( owner << 6 ) | ( ( masked ? mask : group ) << 3 ) | other );
}

// The process's umask, read rather than set and put back: a file another thread of the process
// made between the two would be made with none.
mode_t CurrentUmask()
{
    std::ifstream status( "/proc/self/status" );
    for( std::string line; std::getline( status, line ); )
        if( line.compare( 0, 6, "Umask:" ) == 0 )
            return mode_t( std::strtoul( line.c_str() + 6, nullptr, 8 ) & 0777 );
    const mode_t mask = umask( 0 ); // a kernel too old to tell it
    umask( mask );
    return mask;
}
}

mode_t NewFileMode( const std::string& folder )
{
    std::vector<char> acl;
    const ssize_t size = getxattr( folder.c_str(), "system.posix_acl_default", nullptr, 0 );
    if( size > 0 )
    {
        acl.resize( size_t( size ) );
        if( getxattr( folder.c_str(), "system.posix_acl_default", acl.data(), acl.size() ) == size )
            return UnderDefaultAcl( acl, 0666 );
    }
    return 0666 & ~CurrentUmask();
}

int KeepFile( const std::string& path )
{
    // Read where this process may (the attributes then need no /proc), else by its path alone.
    int fd = open( path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC );
    if( fd < 0 )
        fd = open( path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC );
    if( fd < 0 )
    {
        if( errno == ENOENT )
            errno = 0;
        return -1;
    }
    struct stat info;
    if( fstat( fd, &info ) != 0 || !S_ISREG( info.st_mode ) )
    {
        close( fd );
        errno = 0;
        return -1;
    }
    return fd;
}

void CopyAttributes( int from, int to )
{
    struct stat info;
    if( fstat( from, &info ) != 0 )
        return;
    // Root may give the owner; the owner any group of its own. The mode comes after: a change
    // of owner clears the set-user-ID and set-group-ID bits. The sticky bit means nothing on a
    // file and is kept.
    const bool given = fchown( to, info.st_uid, info.st_gid ) == 0 || fchown( to, uid_t( -1 ), info.st_gid ) == 0;
    (void)given; // else the file stays the user's, in its group
    fchmod( to, info.st_mode & 01777 );
    std::vector<char> names;
    const ssize_t size = ListAttributes( from, nullptr, 0 );
    if( size > 0 )
    {
        names.resize( size_t( size ) );
        names.resize( size_t( std::max<ssize_t>( ListAttributes( from, names.data(), names.size() ), 0 ) ) );
    }
    bool hasAcl = false;
    std::vector<char> value;
    for( size_t at = 0; at < names.size(); at += std::strlen( &names[ at ] ) + 1 )
    {
        const char* name = &names[ at ];
        hasAcl = hasAcl || std::strcmp( name, cAccessAcl ) == 0;
        if( ReadAttribute( from, name, value ) )
            fsetxattr( to, name, value.data(), value.size(), 0 );
    }
    if( !hasAcl )
        fremovexattr( to, cAccessAcl );
}
