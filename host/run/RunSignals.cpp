#include "RunSignals.h"
#include "NeededThread.h"
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

namespace
{
// Fixed storage, so that a signal handler may read it. A slot's path is written before the slot
// is marked used; the marks are lock-free atomics, as the handler may read them on one thread
// while another sets them.
constexpr int cSlots = 16;
char gTemporaries[ cSlots ][ PATH_MAX ];
std::atomic<int> gUsed[ cSlots ];
std::mutex gSlotMutex;
volatile sig_atomic_t gLineOpen = 0;
// Counts the threads holding signals: a thread that does not block them defers them to the
// holders.
std::atomic<int> gHolding{ 0 };
std::atomic<int> gDeferred{ 0 };
// Set by the first signal that comes. With `gHolding`, in the order each side stores and then
// loads them, a writer of standard error either sees it and writes nothing, or is seen holding
// and its write ends before the line end.
std::atomic<int> gEnding{ 0 };
static_assert( std::atomic<int>::is_always_lock_free, "used in a signal handler" );
// The line said if a signal ends the run (SayIfEnded): written before its size is set.
char gNote[ 2 * PATH_MAX ];
std::atomic<size_t> gNoteSize{ 0 };
static_assert( std::atomic<size_t>::is_always_lock_free, "used in a signal handler" );

constexpr int cSignals[] = { SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2 };

void Remove()
{
    for( int i = 0; i < cSlots; ++i )
        if( gUsed[ i ].load() )
        {
            unlink( gTemporaries[ i ] );
            gUsed[ i ].store( 0 );
        }
}

void WriteAll( const char* data, size_t size )
{
    while( size > 0 )
    {
        const ssize_t written = write( STDERR_FILENO, data, size );
        if( written < 0 && errno == EINTR )
            continue;
        if( written <= 0 )
            return; // nowhere to say it
        data += written;
        size -= size_t( written );
    }
}

void EndLine()
{
    if( gLineOpen )
    {
        gLineOpen = 0;
        WriteAll( "\n", 1 );
    }
}

void OnSignal( int signal )
{
    const int saved = errno;
    gEnding = 1;
    if( gHolding > 0 )
    {
        gDeferred = signal;
        errno = saved;
        return;
    }
    Remove();
    EndLine();
    WriteAll( gNote, gNoteSize.load() );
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
        // A write past the file-size limit (`ulimit -f`) then fails with EFBIG, and is reported
        // as any other write error, instead of ending the run without a word.
        std::signal( SIGXFSZ, SIG_IGN );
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
            gUsed[ i ].store( 1 );
            return i;
        }
    return -1;
}

void RunSignals::Unregister( int slot )
{
    if( slot >= 0 )
        gUsed[ slot ].store( 0 );
}

void RunSignals::RemoveAll()
{
    Remove();
}

void RunSignals::WriteError( const std::string& text, bool freshLine, bool leavesOpen )
{
    const Hold hold;
    if( gEnding )
        return;
    if( freshLine )
        EndLine();
    WriteAll( text.data(), text.size() );
    gLineOpen = leavesOpen ? 1 : 0;
}

bool RunSignals::LineOpen()
{
    return gLineOpen != 0;
}

bool RunSignals::Ending()
{
    return gEnding != 0;
}

void RunSignals::AwaitEnd()
{
    for( ;; )
        pause();
}

void RunSignals::Interruptible( const std::function<void()>& work )
{
    std::exception_ptr failure;
    // The thread starts with the signals held, as they are here meanwhile: none may reach it.
    const sigset_t set = HeldSet();
    sigset_t previous;
    pthread_sigmask( SIG_BLOCK, &set, &previous );
    std::thread thread;
    try
    {
        thread = NeededThread( [ & ] {
            try
            {
                work();
            }
            catch( ... )
            {
                failure = std::current_exception();
            }
        } );
    }
    catch( ... )
    {
        pthread_sigmask( SIG_SETMASK, &previous, nullptr );
        throw;
    }
    pthread_sigmask( SIG_SETMASK, &previous, nullptr );
    thread.join();
    if( failure )
        std::rethrow_exception( failure );
}

void RunSignals::SayIfEnded( const std::string& line )
{
    gNoteSize.store( 0 );
    const size_t size = std::min( line.size(), sizeof gNote );
    std::memcpy( gNote, line.data(), size );
    gNoteSize.store( size );
}

RunSignals::Hold::Hold()
{
    const sigset_t set = HeldSet();
    pthread_sigmask( SIG_BLOCK, &set, &mPrevious );
    ++gHolding;
}

RunSignals::Hold::~Hold()
{
    // A signal that reached another thread meanwhile is raised again by the last holder, now
    // that it may act.
    if( --gHolding == 0 )
        if( const int signal = gDeferred.exchange( 0 ) )
            raise( signal );
    pthread_sigmask( SIG_SETMASK, &mPrevious, nullptr );
}
