#include "SplitPass.h"
#include "I3cThreadPool.h"
#include "I3cUsableCpus.h"
#include <algorithm>
#include <atomic>
#include <vector>

namespace
{
constexpr unsigned long long cPartBytes = 8ULL << 20; // the least worth a thread of its own
// What the parts and threads of a split pass may keep together, beside their blocks of text.
constexpr unsigned long long cStateBytes = 16ULL << 20;
unsigned gParts = 0, gThreads = 0;
unsigned long long gPartBytes = cPartBytes;
size_t gWindow = 0;
}

void SplitFirstPass( unsigned parts, unsigned long long bytes, unsigned threads, size_t window )
{
    gParts = parts;
    gThreads = threads;
    gPartBytes = bytes != 0 ? bytes : cPartBytes;
    gWindow = window;
}

size_t Cores()
{
    static const unsigned usable = I3C::UsableCpus();
    return gThreads != 0 ? gThreads : gParts != 0 ? gParts : usable;
}

size_t PartsFor( unsigned long long bytes, unsigned long long partBytes, unsigned long long threadBytes )
{
    // A file smaller than a part is read whole, without asking the system for its cores; on
    // one core the parts would only be read one after the other, and joined.
    if( bytes / gPartBytes == 0 || ( gParts == 0 && Cores() < 2 ) )
        return 0;
    // A few parts per core, taken in turn: parts of one size do not take one time (cores that
    // share a physical core run slower), and the pass lasts as long as its slowest thread.
    const size_t parts = gParts != 0 ? gParts : 4 * Cores();
    const unsigned long long threads = threadBytes * Cores();
    const unsigned long long kept =
        threads >= cStateBytes ? 0 : partBytes == 0 ? parts : ( cStateBytes - threads ) / partBytes;
    return size_t( std::min<unsigned long long>( std::min<unsigned long long>( parts, kept ), bytes / gPartBytes ) );
}

size_t Window( size_t usual )
{
    return gWindow != 0 ? std::min( usual, gWindow ) : usual;
}

unsigned long long ChunkBytes()
{
    return std::max( 1ULL, gPartBytes / 32 );
}

bool RunParts( size_t count, const std::function<void( size_t part, size_t thread )>& part )
{
    std::vector<char> failed( count, 0 );
    std::atomic<size_t> next{ 0 };
    auto run = [ & ]( size_t thread ) {
        for( size_t k; ( k = next.fetch_add( 1 ) ) < count; )
            try
            {
                part( k, thread );
            }
            catch( ... )
            {
                failed[ k ] = 1;
            }
    };
    // Each helper's runs are one job, so a `thread` is never used by two parts at once; a
    // helper that starts late finds the parts taken.
    const size_t helpers = count == 0 ? 0 : std::min( count, Cores() ) - 1;
    I3C::ThreadPool pool( helpers );
    std::vector<I3C::ThreadPool::Job> jobs;
    jobs.reserve( helpers );
    for( size_t t = 1; t <= helpers; ++t )
        jobs.push_back( pool.Run( [ &run, t ] { run( t ); } ) );
    run( 0 );
    jobs.clear(); // waits for them
    return std::find( failed.begin(), failed.end(), 1 ) == failed.end();
}
