#include "BlockedInWrite.h"
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
// The calls a thread waits in while what it writes finds no room, in this machine's numbers.
constexpr long cWrites[] = {
    SYS_write,     SYS_writev, SYS_pwrite64, SYS_pwritev, SYS_close, SYS_fsync, SYS_fdatasync,
#ifdef SYS_pwritev2
    SYS_pwritev2,
#endif
};
}

bool BlockedInWrite( pid_t tid )
{
    if( tid <= 0 )
        return false;
    // The call a thread is blocked in, by number, then its arguments; "running" while it runs.
    const std::string path = "/proc/self/task/" + std::to_string( tid ) + "/syscall";
    const int fd = open( path.c_str(), O_RDONLY | O_CLOEXEC );
    if( fd < 0 )
        return false;
    char text[ 32 ] = {};
    const ssize_t size = read( fd, text, sizeof text - 1 );
    close( fd );
    if( size <= 0 || text[ 0 ] < '0' || text[ 0 ] > '9' )
        return false;
    const long call = std::strtol( text, nullptr, 10 );
    for( const long write : cWrites )
        if( call == write )
            return true;
    return false;
}
