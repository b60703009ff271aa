#include "I3cUsableCpus.h"
#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <thread>
#include <vector>

namespace I3C
{
namespace
{
// A whole file's text; "" where it cannot be read.
std::string Text( const std::string& path )
{
    std::ifstream in( path );
    std::ostringstream text;
    if( in )
        text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Split( const std::string& text, char separator )
{
    std::vector<std::string> pieces;
    std::istringstream in( text );
    for( std::string piece; std::getline( in, piece, separator ); )
        pieces.push_back( piece );
    return pieces;
}

bool Holds( const std::string& list, const std::string& item )
{
    const std::vector<std::string> items = Split( list, ',' );
    return std::find( items.begin(), items.end(), item ) != items.end();
}

// A whole number above 0 and all of `text`, else 0.
long long Positive( const std::string& text )
{
    if( text.empty() || text.size() > 18 || text.find_first_not_of( "0123456789" ) != std::string::npos )
        return 0;
    return std::stoll( text );
}

unsigned Quota( long long quota, long long period )
{
    if( quota <= 0 || period <= 0 )
        return 0; // none set ("max", -1) or not understood
    return unsigned( std::max( 1LL, std::min<long long>( ( quota + period - 1 ) / period, 1 << 20 ) ) );
}

// The quota a cgroup folder sets, 0 if none.
unsigned FolderQuota( const std::string& folder, bool v2 )
{
    if( v2 )
    {
        std::istringstream max( Text( folder + "/cpu.max" ) );
        std::string quota, period;
        max >> quota >> period;
        return Quota( Positive( quota ), Positive( period ) );
    }
    std::string quota = Text( folder + "/cpu.cfs_quota_us" ), period = Text( folder + "/cpu.cfs_period_us" );
    quota.erase( quota.find_last_not_of( " \n" ) + 1 );
    period.erase( period.find_last_not_of( " \n" ) + 1 );
    return Quota( Positive( quota ), Positive( period ) );
}

// A mounted cgroup hierarchy that may hold a CPU quota: v2's, or v1's with the cpu controller.
struct Hierarchy
{
    bool v2 = false;
    std::string root;  // the cgroup mounted there
    std::string point; // where
};

std::vector<Hierarchy> Hierarchies( const std::string& mountinfo )
{
    std::vector<Hierarchy> found;
    for( const std::string& line : Split( mountinfo, '\n' ) )
    {
        // id parent device root point options [optional fields] - type source super-options
        const size_t dash = line.find( " - " );
        if( dash == std::string::npos )
            continue;
        std::istringstream before( line.substr( 0, dash ) ), after( line.substr( dash + 3 ) );
        std::string id, parent, device, type, source, options;
        Hierarchy hierarchy;
        before >> id >> parent >> device >> hierarchy.root >> hierarchy.point;
        after >> type >> source >> options;
        hierarchy.v2 = type == "cgroup2";
        if( !hierarchy.point.empty() && ( hierarchy.v2 || ( type == "cgroup" && Holds( options, "cpu" ) ) ) )
            found.push_back( hierarchy );
    }
    return found;
}
}

unsigned CgroupCpuLimit( const std::string& root )
{
    const std::vector<Hierarchy> hierarchies = Hierarchies( Text( root + "/proc/self/mountinfo" ) );
    unsigned limit = 0;
    // Lines of "id:controllers:path"; v2's is "0::path".
    for( const std::string& line : Split( Text( root + "/proc/self/cgroup" ), '\n' ) )
    {
        const size_t first = line.find( ':' ), second = line.find( ':', first + 1 );
        if( first == std::string::npos || second == std::string::npos )
            continue;
        const std::string controllers = line.substr( first + 1, second - first - 1 ), path = line.substr( second + 1 );
        const bool v2 = line.compare( 0, first, "0" ) == 0 && controllers.empty();
        if( !v2 && !Holds( controllers, "cpu" ) )
            continue;
        for( const Hierarchy& hierarchy : hierarchies )
        {
            if( hierarchy.v2 != v2 )
                continue;
            // The path below the mounted cgroup (a container sees its own at the mount point);
            // each cgroup up to there holds the process to its quota.
            std::string below;
            if( hierarchy.root == "/" )
                below = path;
            else if( path.compare( 0, hierarchy.root.size(), hierarchy.root ) == 0 &&
                     ( path.size() == hierarchy.root.size() || path[ hierarchy.root.size() ] == '/' ) )
                below = path.substr( hierarchy.root.size() );
            while( !below.empty() && below.back() == '/' )
                below.pop_back();
            for( ;; )
            {
                const unsigned quota = FolderQuota( root + hierarchy.point + below, v2 );
                if( quota != 0 )
                    limit = limit == 0 ? quota : std::min( limit, quota );
                if( below.empty() )
                    break;
                const size_t up = below.rfind( '/' );
                below.erase( up == std::string::npos ? 0 : up );
            }
        }
    }
    return limit;
}

unsigned UsableCpus()
{
    unsigned cpus = 0;
    // A mask as large as the kernel's: it refuses one too small for its CPUs.
    for( int size = 1024; cpus == 0 && size <= ( 1 << 22 ); size *= 2 )
    {
        cpu_set_t* set = CPU_ALLOC( size );
        if( set == nullptr )
            break;
        const size_t bytes = CPU_ALLOC_SIZE( size );
        const bool got = sched_getaffinity( 0, bytes, set ) == 0;
        const int error = errno;
        if( got )
            cpus = unsigned( CPU_COUNT_S( bytes, set ) );
        CPU_FREE( set );
        if( !got && error != EINVAL )
            break;
    }
    if( cpus == 0 )
        cpus = std::thread::hardware_concurrency();
    const unsigned limit = CgroupCpuLimit();
    if( limit != 0 && ( cpus == 0 || limit < cpus ) )
        cpus = limit;
    return std::max( cpus, 1u );
}
}
