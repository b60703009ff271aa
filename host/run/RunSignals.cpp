#include "RunSignals.h"
#include <climits>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

namespace
{
// Fixed storage, so that a signal handler may read it.
constexpr int cSlots = 16;
char gTemporaries[ cSlots ][ PATH_MAX ];
volatile sig_atomic_t gUsed[ cSlots ];
std::mutex gSlotMutex;
volatile sig_atomic_t gLineOpen = 0;
// Set while signals are held: a thread that does not block them defers them to the holder.
volatile sig_atomic_t gHolding = 0;
volatile sig_atomic_t gDeferred = 0;

constexpr int cSignals[] = { SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2 };

void Remove()
{
    for( int i = 0; i < cSlots; ++i )
        if( gUsed[ i ] )
        {
            unlink( gTemporaries[ i ] );
            gUsed[ i ] = 0;
        }
}

void EndLine()
{
    if( gLineOpen )
    {
        gLineOpen = 0;
        const ssize_t ignored = write( STDERR_FILENO, "\n", 1 );
        (void)ignored;
    }
}

void OnSignal( int signal )
{
    if( gHolding )
    {
        gDeferred = signal;
        return;
    }
    Remove();
    EndLine();
    std::signal( signal, SIG_DFL );
    // Raised on this thread with the signal unblocked here, so that it ends the process now.
    sigset_t set;
    sigemptyset( &set );
    sigaddset( &set, signal );
    pthread_sigmask( SIG_UNBLOCK, &set, nullptr );
    raise( signal );
}

sigset_t HeldSet()
{
    sigset_t set;
    sigemptyset( &set );
    for( int signal : cSignals )
        sigaddset( &set, signal );
    return set;
}
}

void RunSignals::Install()
{
    static std::once_flag once;
    std::call_once( once, [] {
        for( int signal : cSignals )
        {
            struct sigaction action;
            std::memset( &action, 0, sizeof action );
            // A signal ignored when the program started (nohup, a shell's background job) stays so.
            if( sigaction( signal, nullptr, &action ) == 0 && action.sa_handler == SIG_IGN )
                continue;
            action.sa_handler = OnSignal;
            sigemptyset( &action.sa_mask );
            action.sa_flags = 0;
            sigaction( signal, &action, nullptr );
        }
    } );
}

int RunSignals::Register( const std::string& path )
{
    std::lock_guard<std::mutex> lock( gSlotMutex );
    for( int i = 0; i < cSlots; ++i )
        if( !gUsed[ i ] && path.size() < PATH_MAX )
        {
            std::memcpy( gTemporaries[ i ], path.c_str(), path.size() + 1 );
            gUsed[ i ] = 1;
            return i;
        }
    return -1;
}

void RunSignals::Unregister( int slot )
{
    if( slot >= 0 )
        gUsed[ slot ] = 0;
}

void RunSignals::RemoveAll()
{
    Remove();
}

void RunSignals::SetLineOpen( bool open )
{
    gLineOpen = open ? 1 : 0;
}

bool RunSignals::LineOpen()
{
    return gLineOpen != 0;
}

RunSignals::Hold::Hold()
{
    const sigset_t set = HeldSet();
    pthread_sigmask( SIG_BLOCK, &set, &mPrevious );
    gHolding = 1;
}

RunSignals::Hold::~Hold()
{
    gHolding = 0;
    // A signal that reached another thread meanwhile is raised again, now that it may act.
    if( gDeferred )
    {
        const int signal = gDeferred;
        gDeferred = 0;
        raise( signal );
    }
    pthread_sigmask( SIG_SETMASK, &mPrevious, nullptr );
}
