#include "SplitPass.h"
#include <algorithm>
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

size_t PartsFor( unsigned long long bytes )
{
    const unsigned cores = gParts != 0 ? gParts : std::max( 1u, std::thread::hardware_concurrency() );
    return size_t( std::min<unsigned long long>( cores, bytes / gPartBytes ) );
}

unsigned long long ChunkBytes()
{
    return std::max( 1ULL, gPartBytes / 32 );
}

bool RunParts( size_t count, const std::function<void( size_t )>& part )
{
    std::vector<char> failed( count, 0 );
    auto run = [ & ]( size_t k ) {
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
    threads.reserve( count );
    for( size_t k = 1; k < count; ++k )
        try
        {
            threads.emplace_back( run, k );
        }
        catch( const std::system_error& )
        {
            failed[ k ] = 1;
        }
    run( 0 );
    for( std::thread& thread : threads )
        thread.join();
    return std::find( failed.begin(), failed.end(), 1 ) == failed.end();
}
