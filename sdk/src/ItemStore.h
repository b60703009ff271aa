#pragma once
// The committed results of one analyzer: classic frames, FrameV2 records and markers. The
// worker appends in place, past what is committed, and CommitResults publishes the counts;
// host threads read what is published, lock-free, while the worker goes on.
//
// Frames are fixed-size and read by index. FrameV2 records and markers are variable-length
// byte records read in order: names (record types and field keys) are interned, samples are
// deltas to the previous item's, short texts repeated in FrameV2 fields are interned too
// (up to a bound), and every 64th item's position is indexed, with its sample
// in full, so a visit may start anywhere.
#include "AnalyzerResults.h"
#include "Chunks.h"
#include <atomic>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace standin
{
// Variable-length records with the position of every cBlock-th.
class RecordStream
{
  public:
    static constexpr U64 cBlock = 64;

    // Worker: room for a record of at most `most` bytes; the first of a block resets the
    // deltas. The record counts from End, so one abandoned half-way leaves no trace.
    char* Begin( size_t most, bool& startsBlock )
    {
        char* out = mBytes.Reserve( most );
        mStart = mBytes.WritePosition();
        startsBlock = mCount % cBlock == 0;
        return out;
    }
    void End( const char* end )
    {
        if( mCount % cBlock == 0 )
            mIndex.Push( mStart );
        mBytes.Advance( end );
        ++mCount;
    }
    U64 Count() const { return mCount; }

    // Any thread: decodes published records from the start of first's block up to last;
    // decode( bytes, index, startsBlock ) answers where the record ends.
    template <typename Decode>
    void Walk( U64 first, U64 last, Decode&& decode ) const
    {
        if( first >= last )
            return;
        U64 i = first - first % cBlock;
        ByteChunks::Position position = mIndex.At( size_t( i / cBlock ) );
        for( ; i < last; ++i )
        {
            const char* bytes = mBytes.Read( position );
            position.offset += size_t( decode( bytes, i, i % cBlock == 0 ) - bytes );
        }
    }

  private:
    ByteChunks mBytes;
    ChunkedArray<ByteChunks::Position, 12> mIndex;
    ByteChunks::Position mStart{}; // of the record being written
    U64 mCount = 0;
};

// A Frame without its padding: 34 bytes instead of 40.
#pragma pack( push, 1 )
struct PackedFrame
{
    S64 start;
    S64 end;
    U64 data1;
    U64 data2;
    U8 type;
    U8 flags;
};
#pragma pack( pop )

class ItemStore
{
  public:
    // ---- worker ----
    U64 AddFrame( const Frame& frame );
    void AddFrameV2( const FrameV2& frame, std::string_view type, U64 start, U64 end );
    void AddMarker( U64 sample, int kind, const Channel& channel );
    void Commit();
    // Whether FrameV2 records and markers are kept (both unless set); ones not kept are dropped
    // as they are added. Before the worker starts.
    void Keep( bool records, bool markers )
    {
        mKeepRecords = records;
        mKeepMarkers = markers;
    }

    // ---- any thread ----
    U64 FrameCount() const { return mCommittedFrames.load( std::memory_order_acquire ); }
    Frame FrameAt( U64 index ) const;
    U64 FrameV2Count() const { return mCommittedRecords.load( std::memory_order_acquire ); }
    void VisitFramesV2( U64 first, U64 last, const std::function<void( const FrameV2View& )>& visit ) const;
    U64 MarkerCount() const { return mCommittedMarkers.load( std::memory_order_acquire ); }
    void VisitMarkers( U64 first, U64 last, const std::function<void( const StoredMarker& )>& visit ) const;

  private:
    static constexpr U64 cNoName = ~U64( 0 );
    // The name's id, a new one unless `mayAdd` is false (then cNoName).
    U64 Intern( std::string_view name, bool mayAdd = true );
    // Intern for a place in a record (0 the type, then each field's key and text), answered
    // from the last name seen there when it is the same: records of a kind repeat their keys.
    U64 InternAt( size_t place, std::string_view name, bool mayAdd );
    U64 ChannelSlot( const Channel& channel );

    // ---- written by the worker for every item (readers only load the chunk tables, which
    // keep lines of their own) ----
    ChunkedArray<PackedFrame, 15> mFrames;
    RecordStream mRecords;
    RecordStream mMarkers;
    U64 mLastRecordStart = 0;
    U64 mLastMarkerSample = 0;

    // Names and channels, each once; the worker adds, readers look up what records refer to.
    ByteChunks mNameBytes;
    ChunkedArray<std::string_view, 10> mNames;
    std::unordered_map<std::string_view, U64> mNameIds; // worker only
    ChunkedArray<Channel, 8> mChannels;
    static constexpr size_t cCachedPlaces = 33;
    struct CachedName
    {
        std::string_view name;
        U64 id = cNoName;
    };
    CachedName mCachedNames[ cCachedPlaces ]; // worker only
    Channel mLastChannel;                    // worker only: markers come in runs on one channel
    U64 mLastChannelSlot = cNoName;
    bool mKeepRecords = true;
    bool mKeepMarkers = true;

    // ---- polled by the readers for every item: a line of their own ----
    alignas( 64 ) std::atomic<U64> mCommittedFrames{ 0 };
    std::atomic<U64> mCommittedRecords{ 0 };
    std::atomic<U64> mCommittedMarkers{ 0 };
};
}
