#include "FileAttributes.h"
#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr char cAccessAcl[] = "system.posix_acl_access";

// The extended attribute `name` of `path` into `value`; false if it cannot be read.
bool ReadAttribute( const std::string& path, const char* name, std::vector<char>& value )
{
    const ssize_t size = lgetxattr( path.c_str(), name, nullptr, 0 );
    if( size < 0 )
        return false;
    value.resize( size_t( size ) );
    return lgetxattr( path.c_str(), name, value.data(), value.size() ) == size;
}
}

void CopyAttributes( const std::string& from, int to )
{
    struct stat info;
    if( stat( from.c_str(), &info ) != 0 || !S_ISREG( info.st_mode ) )
        return;
    // Root may give the owner; the owner any group of its own. The mode comes after: a change
    // of owner clears the set-user-ID and set-group-ID bits.
    const bool given = fchown( to, info.st_uid, info.st_gid ) == 0 || fchown( to, uid_t( -1 ), info.st_gid ) == 0;
    (void)given; // else the file stays the user's, in its group
    fchmod( to, info.st_mode & 07777 );
    std::vector<char> names;
    const ssize_t size = llistxattr( from.c_str(), nullptr, 0 );
    if( size > 0 )
    {
        names.resize( size_t( size ) );
        names.resize( size_t( std::max<ssize_t>( llistxattr( from.c_str(), names.data(), names.size() ), 0 ) ) );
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
