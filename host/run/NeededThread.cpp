#include "NeededThread.h"
#include "HostTypes.h"
#include <chrono>
#include <pthread.h>
#include <sys/mman.h>
#include <system_error>

namespace
{
// How long a start refused for the limit is tried again, the wait doubling from 1 ms.
const auto cRetryFor = std::chrono::milliseconds( 500 );

// The system refuses a thread with one error both for its limit on processes and threads and
// for a stack that finds no room: which of the two it was, told by mapping such a stack.
bool StackFits()
{
    size_t stack = 8 << 20;
    pthread_attr_t attributes;
    if( pthread_attr_init( &attributes ) == 0 )
    {
        pthread_attr_getstacksize( &attributes, &stack );
        pthread_attr_destroy( &attributes );
    }
    void* room = mmap( nullptr, stack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0 );
    if( room == MAP_FAILED )
        return false;
    munmap( room, stack );
    return true;
}
}

void StartNeeded( const std::function<void()>& start )
{
    for( auto wait = std::chrono::milliseconds( 1 ), waited = std::chrono::milliseconds( 0 );; waited += wait, wait *= 2 )
        try
        {
            start();
            return;
        }
        catch( const std::system_error& error )
        {
            const bool refused = error.code() == std::errc::resource_unavailable_try_again;
            // Only the process limit may let go soon; an address space without room stays so.
            const bool room = !refused || StackFits();
            if( refused && room && waited < cRetryFor )
            {
                std::this_thread::sleep_for( wait );
                continue;
            }
            throw HostError(
                "cannot start a thread: " + error.code().message() +
                ( !refused ? ""
                  : room   ? " (the system's limit on processes and threads, ulimit -u or the container's pids.max, "
                             "is reached)"
                           : " (no room for its stack: the limit on the process's address space, ulimit -v, is reached)" ) );
        }
}

std::thread NeededThread( const std::function<void()>& body )
{
    std::thread thread;
    StartNeeded( [ & ] { thread = std::thread( body ); } );
    return thread;
}
