// Loaded into a program with LD_PRELOAD: counts the threads it starts, one byte appended per
// start to the file named by I3C_THREAD_COUNT (its size is the count). Written as each thread
// starts, as the program may leave without running exit handlers.
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <cstdlib>
#include <unistd.h>

namespace
{
using Create = int ( * )( pthread_t*, const pthread_attr_t*, void* ( * )( void* ), void* );
}

extern "C" int pthread_create( pthread_t* thread, const pthread_attr_t* attributes, void* ( *start )( void* ),
                               void* argument )
{
    static const Create next = reinterpret_cast<Create>( dlsym( RTLD_NEXT, "pthread_create" ) );
    const int result = next( thread, attributes, start, argument );
    const char* path = std::getenv( "I3C_THREAD_COUNT" );
    if( result == 0 && path != nullptr )
    {
        const int fd = open( path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644 );
        if( fd >= 0 )
        {
            const bool written = write( fd, "+", 1 ) == 1;
            static_cast<void>( written );
            close( fd );
        }
    }
    return result;
}
