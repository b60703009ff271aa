#include "ChunkedPass.h"
#include "CaptureFile.h"
#include "I3cThreadPool.h"
#include "SplitPass.h"
#include <algorithm>
#include <cstring>

namespace
{
// A chunk's calls take about as many bytes as its text; this many in flight bound the memory.
constexpr size_t cMostSlots = 6;

struct Chunk
{
    unsigned long long from = 0, to = 0;
    CallRecorder recorder;
    I3C::ThreadPool::Job read; // last: waited for before what it reads into goes
};
}

CallRecorder::CallRecorder( const GridPlacer& grid, const std::vector<size_t>& chosen, size_t channels )
    : mGrid( grid ), mLast( channels, -1 )
{
    for( size_t channel : chosen )
        if( channel < channels )
            mLast[ channel ] = cUnset;
    mStart = mLast;
}

void CallRecorder::Start( size_t calls )
{
    std::copy( mStart.begin(), mStart.end(), mLast.begin() );
    mCalls.clear();
    // With room to spare, so that chunks a little larger than the last do not move it again.
    if( calls > mCalls.capacity() )
        mCalls.reserve( calls + calls / 2 );
}

void CallRecorder::Replay( EdgeStreamer& streamer ) const
{
    for( const U64 call : mCalls )
        if( ( call & cTime ) != 0 )
            streamer.AtSample( call & ~cTime );
        else
            streamer.Level( size_t( call >> 1 ), ( call & 1 ) != 0 ? BIT_HIGH : BIT_LOW );
}

bool SplitsSecondPass( unsigned long long bytes )
{
    return PartsFor( bytes ) >= 2;
}

size_t ChunkSlots()
{
    // As many on few cores: chunks read ahead carry the pass over the times this thread waits
    // for the worker, and a free core takes the next at once.
    return cMostSlots;
}

void StreamInChunks( const TextScanner& text, unsigned long long begin, unsigned long long end,
                     const GridPlacer& grid, const std::vector<size_t>& chosen, size_t channels,
                     EdgeStreamer& streamer, bool atTimes,
                     const std::function<void( size_t, unsigned long long, unsigned long long, CallRecorder& )>& read )
{
    const unsigned long long size = ChunkBytes();
    // One per core, up to one per chunk in flight: reading the text is most of the pass's work,
    // and this thread and the worker wait on it at times. Started for this pass and ended with
    // it; first, so that the chunks' jobs go before it.
    I3C::ThreadPool helpers( std::min( ChunkSlots(), Cores() ) );
    std::vector<Chunk> chunks;
    chunks.reserve( ChunkSlots() );
    for( size_t k = 0; k < ChunkSlots(); ++k )
        chunks.push_back( Chunk{ 0, 0, CallRecorder( grid, chosen, channels ), {} } );
    // The next chunk runs from `at` to the first line start (with a '#' if `atTimes`) at least
    // `size` further on, or to the end.
    std::vector<char> window( 4096 );
    unsigned long long at = begin;
    auto cut = [ & ]() {
        for( unsigned long long next = at + size; next < end; )
        {
            // From the byte before, so that a line starting at `next` is found.
            const size_t got =
                text.ReadAt( next - 1, window.data(), size_t( std::min<unsigned long long>( window.size(), end - next + 1 ) ) );
            if( got < 2 )
                break;
            // A newline with a byte after it in the window: the line there starts at `next` + i.
            for( size_t i = 0; i + 1 < got; ++i )
            {
                const void* newline = std::memchr( window.data() + i, text.Newline(), got - 1 - i );
                if( newline == nullptr )
                    break;
                i = size_t( static_cast<const char*>( newline ) - window.data() );
                if( !atTimes || window[ i + 1 ] == '#' )
                    return next + i;
            }
            next += got - 1;
        }
        return end;
    };
    size_t pending = 0;
    for( size_t slot = 0; at < end || pending > 0; slot = ( slot + 1 ) % chunks.size() )
    {
        Chunk& chunk = chunks[ slot ];
        if( chunk.read.Valid() )
        {
            --pending;
            try
            {
                chunk.read.Get();
            }
            catch( const CaptureError& )
            {
                throw ChangedError( text.Path() ); // the first pass read the same rows without one
            }
            chunk.recorder.Replay( streamer );
        }
        if( at == end )
            continue;
        chunk.from = at;
        chunk.to = at = cut();
        // At most a call for every two bytes (a row "0,1\n" makes two): the chunk's thread
        // then allocates nothing, and gets no heap of its own.
        chunk.recorder.Start( size_t( chunk.to - chunk.from ) / 2 + 16 );
        chunk.read = helpers.Run( [ &read, &chunk, slot ] { read( slot, chunk.from, chunk.to, chunk.recorder ); } );
        ++pending;
    }
}
