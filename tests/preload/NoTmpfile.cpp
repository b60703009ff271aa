// Loaded into a program with LD_PRELOAD: opening a folder for an unnamed file (O_TMPFILE) fails
// as on a file system without them (FUSE, NFS), so that the program names its temporaries.
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>

using Open = int ( * )( const char*, int, ... );

extern "C" int open( const char* path, int flags, ... )
{
    // The mode is there only where the call makes a file.
    va_list rest;
    va_start( rest, flags );
    const mode_t mode = ( flags & O_CREAT ) || ( flags & O_TMPFILE ) == O_TMPFILE ? va_arg( rest, mode_t ) : 0;
    va_end( rest );
    if( ( flags & O_TMPFILE ) == O_TMPFILE )
    {
        errno = EOPNOTSUPP;
        return -1;
    }
    static const Open next = reinterpret_cast<Open>( dlsym( RTLD_NEXT, "open" ) );
    return next( path, flags, mode );
}

// One function in the C library on 64-bit systems.
extern "C" int open64( const char* path, int flags, ... ) __attribute__( ( alias( "open" ) ) );
