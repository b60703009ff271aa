/*
 * Polls a child's /proc descriptor folder on its own thread every millisecond and records the
 * first time one temporary file in the watched folder is open through two descriptors. Start
 * launches the thread; Stop, which the destructor also runs, sets the flag, joins and reports what
 * was seen.
 */
#include "ExportWatch.h"
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <set>
#include <unistd.h>

ExportWatch::ExportWatch( const std::string& folder )
{
    char resolved[ PATH_MAX ];
    // The folder is resolved so it matches the resolved link targets, or used as given when
    // resolving fails. The trailing '/' keeps a sibling folder whose name starts the same from
    // matching.
    mFolder = std::string( realpath( folder.c_str(), resolved ) != nullptr ? resolved : folder.c_str() ) + "/";
}

ExportWatch::~ExportWatch()
{
    Clock::time_point ignored;
    Stop( ignored );
}

void ExportWatch::Start( pid_t pid )
{
    mThread = std::thread( [ this, pid ] { Watch( pid ); } );
}

bool ExportWatch::Stop( Clock::time_point& seen )
{
    mStop = true;
    if( mThread.joinable() )
        mThread.join();
    // The thread writes mSeenAt before mSeen, and both are read here only after the join.
    seen = mSeenAt;
    return mSeen;
}

void ExportWatch::Watch( pid_t pid )
{
    const std::string fds = "/proc/" + std::to_string( pid ) + "/fd";
    // Once the child is gone, opendir fails and the loop only sleeps until Stop.
    while( !mStop && !mSeen )
    {
        if( DIR* dir = opendir( fds.c_str() ) )
        {
            std::set<std::string> targets;
            while( const dirent* entry = readdir( dir ) )
            {
                char target[ PATH_MAX ];
                // The link text is not terminated, so its returned length is used to build the
                // path.
                const ssize_t size = readlinkat( dirfd( dir ), entry->d_name, target, sizeof target - 1 );
                if( size <= 0 )
                    continue;
                const std::string path( target, size_t( size ) );
                // A temporary: unnamed ("#123 (deleted)") or hidden (".name.i3c-decode-...").
                const bool temporary = path.size() > mFolder.size() && path.compare( 0, mFolder.size(), mFolder ) == 0 &&
                                       ( path[ mFolder.size() ] == '#' || path[ mFolder.size() ] == '.' );
                // A failed insert means a second descriptor on the same path within one listing.
                // The set is rebuilt on each pass, so descriptors from different passes are never
                // paired.
                if( temporary && !targets.insert( path ).second )
                {
                    mSeenAt = Clock::now();
                    mSeen = true;
                }
            }
            closedir( dir );
        }
        usleep( 1000 );
    }
}
