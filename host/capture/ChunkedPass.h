#pragma once
// A text capture's second pass split among threads. From where its rows begin, the file is cut
// at line starts into chunks that are read at once, each into the calls a pass makes on its
// timeline (each row's sample, a chosen line's new level), which are then replayed in order
// into the one EdgeStreamer: the edges, the checks and the sink's calls are those of one pass.
// Reading the text is most of a pass; the replay is a fraction of it.
#include "EdgeTimeline.h"
#include "TextScanner.h"
#include "TimeGrid.h"
#include <functional>
#include <vector>

// The timeline a chunk is read into: its calls, kept for the replay.
class CallRecorder
{
  public:
    // `chosen` are the lines the streamer hands over, among `channels`.
    CallRecorder( const GridPlacer& grid, const std::vector<size_t>& chosen, size_t channels );

    // A level the chunk gives a line before it changes is kept too: the replay drops what
    // does not change.
    void Time( TimeUnits time ) { mCalls.push_back( cTime | mGrid.Place( time ) ); }
    void Level( size_t channel, BitState level )
    {
        if( channel >= mLast.size() || mLast[ channel ] < 0 || mLast[ channel ] == int8_t( level ) )
            return;
        mLast[ channel ] = int8_t( level );
        mCalls.push_back( U64( channel ) << 1 | U64( level == BIT_HIGH ) );
    }

    // Before a chunk is read: room for about `calls` calls, made on the caller's thread.
    void Start( size_t calls );
    void Replay( EdgeStreamer& streamer ) const;

  private:
    static constexpr U64 cTime = U64( 1 ) << 63;
    GridPlacer mGrid;
    // Per line of the file: -1 not chosen, cUnset no level yet in the chunk, else its level.
    static constexpr int8_t cUnset = 2;
    std::vector<int8_t> mLast, mStart;
    std::vector<U64> mCalls;
};

// Whether a second pass over `bytes` of rows is worth splitting.
bool SplitsSecondPass( unsigned long long bytes );

// The rows from `begin` to `end` cut at line starts (with `atTimes`, only at lines that start
// with '#'), read through `text`, read by `read( slot, from, to, recorder )` on the passes'
// helper threads started for the pass, one per core up to one per chunk in flight, a few chunks
// at once (`slot` tells which of the reader's per-chunk things to use, below ChunkSlots()), and
// replayed in order into `streamer`. An error a chunk meets means the file
// changed since the first pass.
void StreamInChunks( const TextScanner& text, unsigned long long begin, unsigned long long end,
                     const GridPlacer& grid, const std::vector<size_t>& chosen, size_t channels,
                     EdgeStreamer& streamer, bool atTimes,
                     const std::function<void( size_t, unsigned long long, unsigned long long, CallRecorder& )>& read );
// How many chunks are in flight at most.
size_t ChunkSlots();
