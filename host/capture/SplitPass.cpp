#include "SplitPass.h"
#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace
{
constexpr unsigned long long cPartBytes = 8ULL << 20; // the least worth a thread of its own
unsigned gParts = 0;
unsigned long long gPartBytes = cPartBytes;
}

void SplitFirstPass( unsigned parts, unsigned long long bytes )
{
    gParts = parts;
    gPartBytes = bytes != 0 ? bytes : cPartBytes;
}

size_t Cores()
{
    return gParts != 0 ? gParts : std::max( 1u, std::thread::hardware_concurrency() );
}

size_t PartsFor( unsigned long long bytes )
{
    // A few parts per core, taken in turn: parts of one size do not take one time (cores that
    // share a physical core run slower), and the pass lasts as long as its slowest thread.
    const size_t parts = gParts != 0 ? gParts : 4 * Cores();
    return size_t( std::min<unsigned long long>( parts, bytes / gPartBytes ) );
}

unsigned long long ChunkBytes()
{
    return std::max( 1ULL, gPartBytes / 32 );
}

bool RunParts( size_t count, const std::function<void( size_t )>& part )
{
    std::vector<char> failed( count, 0 );
    std::atomic<size_t> next{ 0 };
    auto run = [ & ]() {
        for( size_t k; ( k = next.fetch_add( 1 ) ) < count; )
            try
            {
                part( k );
            }
            catch( ... )
            {
                failed[ k ] = 1;
            }
    };
    std::vector<std::thread> threads;
    const size_t helpers = count == 0 ? 0 : std::min( count, Cores() ) - 1;
    threads.reserve( helpers );
    for( size_t t = 0; t < helpers; ++t )
        try
        {
            threads.emplace_back( run );
        }
        catch( const std::system_error& )
        {
            break; // the parts are read by the threads there are
        }
    run();
    for( std::thread& thread : threads )
        thread.join();
    return std::find( failed.begin(), failed.end(), 1 ) == failed.end();
}
