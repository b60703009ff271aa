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
#include "FieldCodec.h"
#include "NameIndex.h"
#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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
        startsBlock = mCount % cBlock == 0;
        if( startsBlock )
            mStart = mBytes.WritePosition();
        return out;
    }
    void End( const char* end )
    {
        if( mCount % cBlock == 0 )
            mIndex.Push( mStart );
        mBytes.Advance( end );
        ++mCount;
    }
    // Begin and End for a record that does not start a block, where the tail chunk has room:
    // nullptr otherwise, then Begin. They call nothing, so a caller's common case stays a leaf.
    char* BeginWithinBlock( size_t most ) { return mCount % cBlock != 0 ? mBytes.TryReserve( most ) : nullptr; }
    void EndWithinBlock( const char* end )
    {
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
    ByteChunks::Position mStart{}; // of the record being written, when it starts a block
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
    // Inline, as the plug-in adds several markers per frame, and one per bit on SCL that a watch
    // notes.
    void AddMarker( U64 sample, int kind, const Channel& channel )
    {
        if( ( mWatchedKinds >> ( kind & 31 ) & 1 ) != 0 && SameChannel( channel, mWatch.channel ) )
        {
            // The call, rare, out of line: this path calls nothing.
            if( kind != mWatch.noted || sample == mCallAt )
                return CallWatch( sample, kind, channel );
            Note( sample );
        }
        if( mKeepMarkers )
            KeepMarker( sample, kind, channel );
    }
    void Commit();
    // Whether FrameV2 records and markers are kept (both unless set); ones not kept are dropped
    // as they are added. Before the worker starts.
    void Keep( bool records, bool markers )
    {
        mKeepRecords = records;
        mKeepMarkers = markers;
    }
    // Counts records added, kept or not, by their keys (see RecordCount): at most cMostCounted
    // counts of cMostCounted keys in all. Before the worker starts.
    static constexpr size_t cMostCounted = 8;
    void CountRecords( const std::vector<RecordCount>& counts );
    // Before the worker starts; `probe` is the watch's probe channel's cursor (null: high).
    void WatchMarkers( const MarkerWatch& watch, AnalyzerChannelData* probe );

    // ---- any thread ----
    U64 FrameCount() const { return mCommittedFrames.load( std::memory_order_acquire ); }
    Frame FrameAt( U64 index ) const;
    U64 FrameV2Count() const { return mCommittedRecords.load( std::memory_order_acquire ); }
    // Of the count at this place in CountRecords's list.
    U64 CountedRecords( size_t count ) const { return mCommittedCounted[ count ].load( std::memory_order_acquire ); }
    void VisitFramesV2( U64 first, U64 last, const std::function<void( const FrameV2View& )>& visit ) const;
    U64 MarkerCount() const { return mCommittedMarkers.load( std::memory_order_acquire ); }
    void VisitMarkers( U64 first, U64 last, const std::function<void( const StoredMarker& )>& visit ) const;

  private:
    static constexpr U64 cNoName = NameIndex::cNone;
    // A marker's first byte: kind and channel slot, a nibble each; cEscape says the number
    // follows as a varint.
    static constexpr U64 cEscape = 15;
    static constexpr size_t cMostMarkerBytes = 1 + 3 * cMaxVarint;
    void AddMarkerAnyhow( U64 sample, U64 kindCode, const Channel& channel );
    // Counts the record in each count going on that has one of its keys.
    void Count( const FrameV2& frame );
    // The common case (one of the two channels of the latest markers, kind and slot without
    // escapes, within a block and a chunk) calls nothing.
    void KeepMarker( U64 sample, int kind, const Channel& channel )
    {
        const U64 kindCode = Zigzag( kind );
        const U64 slot = mRecentChannels[ 0 ].Is( channel )   ? mRecentChannels[ 0 ].slot
                         : mRecentChannels[ 1 ].Is( channel ) ? mRecentChannels[ 1 ].slot
                                                              : cNoName;
        char* out;
        if( kindCode < cEscape && slot < cEscape && ( out = mMarkers.BeginWithinBlock( cMostMarkerBytes ) ) != nullptr )
        {
            *out++ = char( kindCode << 4 | slot );
            mMarkers.EndWithinBlock( WriteVarint( out, Zigzag( S64( sample - mLastMarkerSample ) ) ) );
            mLastMarkerSample = sample;
        }
        else
            AddMarkerAnyhow( sample, kindCode, channel );
    }
    // The probe's level is told by its cursor's count of transitions passed, read at a call.
    void Note( U64 sample )
    {
        mNotedSample = sample;
        mNotedIndex = *mProbeIndex;
        mNotedAny = true;
    }
    // A watched marker that calls the watch, then noted and kept as any other.
    void CallWatch( U64 sample, int kind, const Channel& channel );
    // A key size's place in mCountedBySize; sizes past 63 share the last.
    static size_t SizeSlot( size_t size ) { return std::min<size_t>( size, 63 ); }
    static constexpr U8 cNoneCounted = 0xFF;
    static constexpr U8 cSeveralCounted = 0xFE;

    // The name's id, a new one unless `mayAdd` is false (then cNoName); `source` is where the
    // caller had the text (0: unknown). Inline, as records ask for several names each.
    U64 Intern( std::string_view name, std::uintptr_t source, bool mayAdd )
    {
        const U64 id = mNameCache.Find( source, name );
        return id != cNoName ? id : InternUncached( name, source, mayAdd );
    }
    U64 InternUncached( std::string_view name, std::uintptr_t source, bool mayAdd );
    U64 AddName( std::string_view name, U64 hash );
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
    NameIndex mNameIndex; // worker only
    NameCache mNameCache; // worker only
    ChunkedArray<Channel, 8> mChannels;
    // Worker only: markers come in runs on one channel, often two taking turns; the latest
    // channel first.
    struct RecentChannel
    {
        Channel channel;
        U64 slot = cNoName;
        // Field by field, inline: this runs per marker.
        bool Is( const Channel& other ) const
        {
            return channel.mDeviceId == other.mDeviceId && channel.mChannelIndex == other.mChannelIndex &&
                   channel.mDataType == other.mDataType && slot != cNoName;
        }
    };
    RecentChannel mRecentChannels[ 2 ];
    bool mKeepRecords = true;
    bool mKeepMarkers = true;
    static bool SameChannel( const Channel& a, const Channel& b )
    {
        return a.mDeviceId == b.mDeviceId && a.mChannelIndex == b.mChannelIndex && a.mDataType == b.mDataType;
    }
    // The watch's kinds and its noted kind's bit.
    U32 mWatchedKinds = 0;
    MarkerWatch mWatch;
    // The probe's count of transitions passed and its level at none; a probe of no channel is
    // high with a count of none.
    static constexpr U64 cNoTransitions = 0;
    const U64* mProbeIndex = &cNoTransitions;
    U64 mProbeInitial = 1;
    U64 mNotedSample = 0, mNotedIndex = 0;
    bool mNotedAny = false;
    U64 mCallAt = MarkerWatch::cNoSample;
    std::vector<RecordCount> mCounts;
    struct CountedKey
    {
        std::string key;
        U32 count; // its count's bit
    };
    std::vector<CountedKey> mCountedKeys;
    // Per key size: the counted key of that size, cNoneCounted or cSeveralCounted (set by
    // CountRecords, before Count may run).
    U8 mCountedBySize[ 64 ] = {};
    U64 mCounted[ cMostCounted ] = {};
    U32 mCounting = 0;           // a bit per count going on: a record with none costs one test
    U32 mCountingOnCall = 0;     // those to go on from the watch's first call
    U32 mAfter[ cMostCounted ] = {}; // per count, the bit of the count its records must follow (0: none)
    U32 mPreviousHits = 0;       // the counts whose keys the record before held
    bool mCountsChanged = false; // since the latest commit

    // ---- polled by the readers for every item: a line of their own ----
    alignas( 64 ) std::atomic<U64> mCommittedFrames{ 0 };
    std::atomic<U64> mCommittedRecords{ 0 };
    std::atomic<U64> mCommittedMarkers{ 0 };
    std::atomic<U64> mCommittedCounted[ cMostCounted ] = {};
};
}
