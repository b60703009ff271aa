#include "ExportWatch.h"
#include <cerrno>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

ExportWatch::ExportWatch( const std::string& folder, const std::string& prefix ) : mPrefix( prefix )
{
    // Close-on-exec: the measured child must not hold the watch.
    mFd = inotify_init1( IN_CLOEXEC | IN_NONBLOCK );
    if( mFd >= 0 && inotify_add_watch( mFd, folder.c_str(), IN_MODIFY ) < 0 )
    {
        close( mFd );
        mFd = -1;
    }
    if( mFd >= 0 )
        mThread = std::thread( [ this ] { Watch(); } );
}

ExportWatch::~ExportWatch()
{
    Clock::time_point ignored;
    Stop( ignored );
}

bool ExportWatch::Stop( Clock::time_point& firstWrite )
{
    mStop = true;
    if( mThread.joinable() )
        mThread.join();
    if( mFd >= 0 )
    {
        close( mFd );
        mFd = -1;
    }
    firstWrite = mFirstWrite;
    return mSeen;
}

void ExportWatch::Watch()
{
    alignas( inotify_event ) char buffer[ 1 << 14 ];
    while( !mStop && !mSeen )
    {
        pollfd ready{ mFd, POLLIN, 0 };
        if( poll( &ready, 1, 20 ) <= 0 )
            continue;
        const ssize_t n = read( mFd, buffer, sizeof buffer );
        const Clock::time_point now = Clock::now();
        for( ssize_t at = 0; at < n; )
        {
            const inotify_event* event = reinterpret_cast<const inotify_event*>( buffer + at );
            at += ssize_t( sizeof( inotify_event ) + event->len );
            if( event->len > 0 && std::string( event->name ).compare( 0, mPrefix.size(), mPrefix ) == 0 )
            {
                mFirstWrite = now;
                mSeen = true;
                break;
            }
        }
    }
}
