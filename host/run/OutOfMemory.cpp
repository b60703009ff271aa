/*
 * Builds the out-of-memory message, naming the address-space soft limit when getrlimit reports a
 * finite one.
 */
#include "OutOfMemory.h"
#include <sys/resource.h>

std::string OutOfMemoryText()
{
    rlimit limit{};
    if( getrlimit( RLIMIT_AS, &limit ) != 0 || limit.rlim_cur == RLIM_INFINITY )
        return "out of memory";
    // Bytes to kB, rounded down: 1048576 gives 1024.
    return "out of memory (the limit on the process's address space, ulimit -v, is " +
           std::to_string( limit.rlim_cur / 1024 ) + " kB)";
}
