// Loaded into a program with LD_PRELOAD: the troubles of file systems that the tests cannot
// make otherwise, each chosen by a variable.
//   I3C_NO_FALLOCATE     fallocate fails with EOPNOTSUPP, as on exfat and some FUSE file systems.
//   I3C_STALL_WRITES     a sendfile into the file at this path never returns, as on a FUSE file
//                        system whose daemon has stopped; I3C_STALL_MARK, if set, names a file
//                        made when it starts waiting.
//   I3C_FAIL_WRITES      a sendfile into the file at this path writes half of what it is asked,
//                        then the next fails with EIO, as a disk that fails mid-write.
//   I3C_FAIL_RENAMES     a rename onto this path fails with EIO.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace
{
using SendFile = ssize_t ( * )( int, int, off_t*, size_t );

// Whether the descriptor is open on the file the variable names.
bool Names( const char* variable, int fd )
{
    const char* path = std::getenv( variable );
    struct stat named, open;
    return path != nullptr && stat( path, &named ) == 0 && fstat( fd, &open ) == 0 && named.st_dev == open.st_dev &&
           named.st_ino == open.st_ino;
}

int Refused()
{
    errno = EOPNOTSUPP;
    return -1;
}
}

extern "C" ssize_t sendfile( int out, int in, off_t* offset, size_t count )
{
    static const SendFile next = reinterpret_cast<SendFile>( dlsym( RTLD_NEXT, "sendfile" ) );
    if( Names( "I3C_STALL_WRITES", out ) )
    {
        if( const char* mark = std::getenv( "I3C_STALL_MARK" ) )
            close( open( mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644 ) );
        for( ;; )
            pause();
    }
    static bool failing = false;
    if( Names( "I3C_FAIL_WRITES", out ) )
    {
        if( failing )
        {
            errno = EIO;
            return -1;
        }
        failing = true;
        return next( out, in, offset, count > 1 ? count / 2 : count );
    }
    return next( out, in, offset, count );
}

extern "C" ssize_t sendfile64( int out, int in, off_t* offset, size_t count )
{
    return sendfile( out, in, offset, count );
}

extern "C" int fallocate( int fd, int mode, off_t offset, off_t length )
{
    using Allocate = int ( * )( int, int, off_t, off_t );
    static const Allocate next = reinterpret_cast<Allocate>( dlsym( RTLD_NEXT, "fallocate" ) );
    return std::getenv( "I3C_NO_FALLOCATE" ) != nullptr ? Refused() : next( fd, mode, offset, length );
}

extern "C" int fallocate64( int fd, int mode, off_t offset, off_t length )
{
    return fallocate( fd, mode, offset, length );
}

extern "C" int rename( const char* from, const char* to )
{
    using Rename = int ( * )( const char*, const char* );
    static const Rename next = reinterpret_cast<Rename>( dlsym( RTLD_NEXT, "rename" ) );
    const char* failing = std::getenv( "I3C_FAIL_RENAMES" );
    if( failing != nullptr && std::strcmp( failing, to ) == 0 )
    {
        errno = EIO;
        return -1;
    }
    return next( from, to );
}
