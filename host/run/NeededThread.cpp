#include "NeededThread.h"
#include "HostTypes.h"
#include <chrono>
#include <system_error>

namespace
{
// How long a start refused for the limit is tried again, the wait doubling from 1 ms.
const auto cRetryFor = std::chrono::milliseconds( 500 );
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
            const bool limit = error.code() == std::errc::resource_unavailable_try_again;
            if( limit && waited < cRetryFor )
            {
                std::this_thread::sleep_for( wait );
                continue;
            }
            throw HostError( "cannot start a thread: " + error.code().message() +
                             ( limit ? " (the system's limit on processes and threads, ulimit -u or the container's "
                                       "pids.max, is reached)"
                                     : "" ) );
        }
}

std::thread NeededThread( const std::function<void()>& body )
{
    std::thread thread;
    StartNeeded( [ & ] { thread = std::thread( body ); } );
    return thread;
}
