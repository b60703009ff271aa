/*
 * Stores what a worker produces: frames as fixed-size packed items, FrameV2 records and markers as
 * compact varint runs, and names as interned strings that records refer to by id. Host readers see
 * only as far as the counts that Commit last published. Record starts and marker samples are
 * deltas from the previous item, reset at each block start, so the visitors rebuild them by
 * walking from a block's beginning. The store also counts frames that carry given keys, optionally
 * only right after another count's frame, and passes each marker call to a watch callback.
 */
#include "ItemStore.h"
#include "AnalyzerChannelData.h"
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace standin
{
namespace
{
// A field kind beyond FrameV2's own: a String whose text is an interned name. Texts repeat
// a lot (flags, words, frequencies), so up to cMostNames distinct short ones are kept once.
constexpr U64 cInternedString = 5;
constexpr size_t cMostNames = size_t( 1 ) << 14;
// Longer texts are always written inline in every record that uses them.
constexpr size_t cLongestInterned = 64;
}

void ItemStore::CountRecords( const std::vector<RecordCount>& counts )
{
    size_t keys = 0;
    for( const RecordCount& count : counts )
        keys += count.keys.size();
    // Each count and each key takes a bit of a U32 mask and a slot in fixed-size arrays, hence
    // this limit.
    if( counts.size() > cMostCounted || keys > cMostCounted )
        throw std::logic_error( "too many counts or keys to count records by" );
    mCounts = counts;
    mCountedKeys.clear();
    mCounting = mCountingOnCall = mPreviousHits = 0;
    std::fill( std::begin( mCounted ), std::end( mCounted ), 0 );
    std::fill( std::begin( mCountedBySize ), std::end( mCountedBySize ), cNoneCounted );
    for( size_t c = 0; c < counts.size(); ++c )
    {
        const U32 bit = 1u << c;
        // A count with a valid `after` only counts a frame that directly follows a frame with a
        // key of that other count. An out-of-range `after` sets no condition.
        mAfter[ c ] = counts[ c ].after >= 0 && size_t( counts[ c ].after ) < counts.size() ? 1u << counts[ c ].after : 0;
        for( const std::string& key : counts[ c ].keys )
            mCountedKeys.push_back( { key, bit } );
        if( counts[ c ].most != 0 )
            ( counts[ c ].fromWatchCall ? mCountingOnCall : mCounting ) |= bit;
    }
    for( size_t k = 0; k < mCountedKeys.size(); ++k )
    {
        // Indexes keys by size slot. A slot with one key holds that key's index, while two or more
        // keys in one slot mark it as several, which Count resolves by comparing every key.
        U8& place = mCountedBySize[ SizeSlot( mCountedKeys[ k ].key.size() ) ];
        place = place == cNoneCounted ? U8( k ) : cSeveralCounted;
    }
}

// Keys only, each compared with the counted key of its size, if any.
void ItemStore::Count( const FrameV2& frame )
{
    const char* in = frame.Bytes();
    U32 hits = 0;
    for( size_t i = 0; i < frame.FieldCount(); ++i )
    {
        std::string_view key;
        in = ReadFrameKey( in, key );
        const U8 counted = mCountedBySize[ SizeSlot( key.size() ) ];
        if( counted == cNoneCounted )
            continue;
        if( counted != cSeveralCounted )
        {
            const std::string& wanted = mCountedKeys[ counted ].key;
            if( key.size() == wanted.size() && text::Same( key.data(), wanted.data(), key.size() ) )
                hits |= mCountedKeys[ counted ].count;
            continue;
        }
        for( const CountedKey& one : mCountedKeys )
            if( key == one.key )
                hits |= one.count;
    }
    // The previous frame's hits are saved before masking with mCounting, so an `after` condition
    // still sees keys of counts that are no longer counting.
    const U32 previous = mPreviousHits;
    mPreviousHits = hits;
    hits &= mCounting;
    for( size_t c = 0; hits != 0; ++c, hits >>= 1 )
        if( ( hits & 1 ) != 0 && ( mAfter[ c ] & ~previous ) == 0 )
        {
            // Reaching most stops that count. mCountsChanged makes the next Commit publish the
            // totals.
            if( ++mCounted[ c ] == mCounts[ c ].most )
                mCounting &= ~( 1u << c );
            mCountsChanged = true;
        }
}

void ItemStore::CallWatch( U64 sample, int kind, const Channel& channel )
{
    // Only the first call has anything to add, since mCountingOnCall is emptied here.
    mCounting |= mCountingOnCall;
    mCountingOnCall = 0;
    // The level after the latest noted transition is the probe's initial level flipped by the
    // index's parity. Example: initial 1 and index 3 give 0.
    const NotedMarker latest = mNotedAny ? NotedMarker{ mNotedSample, BitState( mProbeInitial ^ ( mNotedIndex & 1 ) ), true }
                                         : NotedMarker();
    mCallAt = mWatch.seen( sample, kind, latest );
    if( kind == mWatch.noted )
        Note( sample );
    if( mKeepMarkers )
        KeepMarker( sample, kind, channel );
}

void ItemStore::WatchMarkers( const MarkerWatch& watch, AnalyzerChannelData* probe )
{
    // The noted kind must not also be a called kind. The kind is masked to 0..31 for the bit test.
    if( watch.noted >= 0 && ( watch.kinds >> ( watch.noted & 31 ) & 1 ) != 0 )
        throw std::logic_error( "a watch's noted kind is among the kinds it is called for" );
    mWatch = watch;
    // With no seen callback nothing is watched; otherwise the noted kind joins the called kinds.
    mWatchedKinds = !watch.seen ? 0 : watch.noted < 0 ? watch.kinds : watch.kinds | 1u << ( watch.noted & 31 );
    // Without a probe this points at cNoTransitions, so later reads need no null test.
    mProbeIndex = probe != nullptr ? &probe->mIndex : &cNoTransitions;
    mProbeInitial = probe != nullptr ? probe->mInitial : 1;
    mNotedSample = mNotedIndex = 0;
    mNotedAny = false;
    mCallAt = MarkerWatch::cNoSample;
}

U64 ItemStore::AddFrame( const Frame& frame )
{
    mFrames.Push( PackedFrame{ frame.mStartingSampleInclusive, frame.mEndingSampleInclusive, frame.mData1, frame.mData2,
                               frame.mType, frame.mFlags } );
    return mFrames.Size() - 1;
}

// type, start (delta), end - start, field count, then per field (key << 3 | kind) and value.
void ItemStore::AddFrameV2( const FrameV2& frame, std::string_view type, U64 start, U64 end )
{
    // Counting runs even when records are not kept.
    if( mCounting != 0 )
        Count( frame );
    if( !mKeepRecords )
        return;
    const U64 typeId = Intern( type, std::uintptr_t( type.data() ), true );
    bool startsBlock;
    // Reserves four varints for the record header, the frame's encoded bytes, and one more varint
    // per field.
    char* out = mRecords.Begin( 4 * cMaxVarint + frame.ByteCount() + frame.FieldCount() * cMaxVarint, startsBlock );
    out = WriteVarint( out, typeId );
    // Example: records starting at 1000 and then 990 store zigzag(1000) = 2000 (the first of a
    // block, measured from 0) and then zigzag(-10) = 19.
    out = WriteVarint( out, Zigzag( S64( start - ( startsBlock ? 0 : mLastRecordStart ) ) ) );
    out = WriteVarint( out, Zigzag( S64( end - start ) ) );
    out = WriteVarint( out, frame.FieldCount() );
    const char* in = frame.Bytes();
    for( size_t i = 0; i < frame.FieldCount(); ++i )
    {
        FieldView field;
        in = ReadFrameField( in, field );
        // The key id is shifted left by 3 so that the low three bits can carry the kind.
        const U64 key = Intern( field.key, frame.SourceOf( 2 * i ), true ) << 3;
        if( field.kind == FrameV2::Field::String && field.text.size() <= cLongestInterned )
        {
            // New texts are interned only while fewer than cMostNames names exist, and that total
            // includes keys and types. Past that, an unknown text comes back as cNoName and is
            // written inline.
            const U64 text = Intern( field.text, frame.SourceOf( 2 * i + 1 ), mNames.Size() < cMostNames );
            if( text != cNoName )
            {
                out = WriteVarint( out, key | cInternedString );
                out = WriteVarint( out, text );
                continue;
            }
        }
        out = WriteVarint( out, key | U64( field.kind ) );
        out = WriteValue( out, field.kind, field.text, field.integer, field.real );
    }
    mRecords.End( out );
    mLastRecordStart = start; // only now: interning above may throw and abandon the record
}

void ItemStore::Commit()
{
    // Each count is stored with release after the items it covers were written, so a reader that
    // acquires a count sees those items.
    mCommittedFrames.store( mFrames.Size(), std::memory_order_release );
    mCommittedRecords.store( mRecords.Count(), std::memory_order_release );
    mCommittedMarkers.store( mMarkers.Count(), std::memory_order_release );
    if( !mCountsChanged )
        return;
    mCountsChanged = false;
    for( size_t c = 0; c < mCounts.size(); ++c )
        mCommittedCounted[ c ].store( mCounted[ c ], std::memory_order_release );
}

Frame ItemStore::FrameAt( U64 index ) const
{
    Frame frame;
    // An index at or past FrameCount yields a default Frame.
    if( index < FrameCount() )
    {
        const PackedFrame& packed = mFrames.At( size_t( index ) );
        frame.mStartingSampleInclusive = packed.start;
        frame.mEndingSampleInclusive = packed.end;
        frame.mData1 = packed.data1;
        frame.mData2 = packed.data2;
        frame.mType = packed.type;
        frame.mFlags = packed.flags;
    }
    return frame;
}

void ItemStore::VisitFramesV2( U64 first, U64 last, const std::function<void( const FrameV2View& )>& visit ) const
{
    last = std::min( last, FrameV2Count() );
    std::vector<FieldView> fields; // reused by every record of this visit
    U64 previousStart = 0;
    mRecords.Walk( first, last, [ & ]( const char* in, U64 index, bool startsBlock ) {
        U64 typeId, delta, span, count;
        in = ReadVarint( in, typeId );
        in = ReadVarint( in, delta );
        in = ReadVarint( in, span );
        in = ReadVarint( in, count );
        // Records before `first` are still decoded so that the chain of start deltas stays right,
        // but only those at `first` or later are visited.
        const U64 start = ( startsBlock ? 0 : previousStart ) + U64( Unzigzag( delta ) );
        previousStart = start;
        // The field vector only grows, so a visit allocates at most once per larger field count.
        if( fields.size() < count )
            fields.resize( size_t( count ) );
        for( U64 k = 0; k < count; ++k )
        {
            U64 head;
            in = ReadVarint( in, head );
            FieldView& field = fields[ size_t( k ) ];
            field.key = mNames.At( size_t( head >> 3 ) );
            if( ( head & 7 ) == cInternedString )
            {
                U64 text;
                in = ReadVarint( in, text );
                // An interned text replaces the whole view, kind included, because the head's low
                // bits do not hold a FrameV2 kind here.
                field = FieldView{ FrameV2::Field::String, field.key, mNames.At( size_t( text ) ), 0, 0.0 };
                continue;
            }
            field.kind = FrameV2::Field::Kind( head & 7 );
            in = ReadValue( in, field );
        }
        if( index >= first )
            visit( FrameV2View{ mNames.At( size_t( typeId ) ), start, start + U64( Unzigzag( span ) ), fields.data(),
                                size_t( count ) } );
        return in;
    } );
}

void ItemStore::VisitMarkers( U64 first, U64 last, const std::function<void( const StoredMarker& )>& visit ) const
{
    last = std::min( last, MarkerCount() );
    U64 previousSample = 0;
    mMarkers.Walk( first, last, [ & ]( const char* in, U64 index, bool startsBlock ) {
        const U8 head = U8( *in++ );
        // The head byte holds the kind code in its high nibble and the channel slot in its low
        // one. cEscape in either nibble means the full value follows as a varint.
        U64 kindCode = head >> 4, slot = head & 0x0F, delta;
        if( kindCode == cEscape )
            in = ReadVarint( in, kindCode );
        if( slot == cEscape )
            in = ReadVarint( in, slot );
        in = ReadVarint( in, delta );
        previousSample = ( startsBlock ? 0 : previousSample ) + U64( Unzigzag( delta ) );
        if( index >= first )
            visit( StoredMarker{ previousSample, int( Unzigzag( kindCode ) ), mChannels.At( size_t( slot ) ) } );
        return in;
    } );
}

U64 ItemStore::InternUncached( std::string_view name, std::uintptr_t source, bool mayAdd )
{
    const U64 hash = text::Hash( name );
    // With mayAdd false, a name that is not found gives cNoName and nothing is added.
    U64 id = mNameIndex.Find( name, hash );
    if( id == cNoName )
    {
        if( !mayAdd )
            return cNoName;
        id = AddName( name, hash );
    }
    // Remembers the id and the stored name against the caller's pointer. A source of 0 is never
    // cached.
    if( source != 0 )
        mNameCache.Remember( source, mNames.At( size_t( id ) ), id );
    return id;
}

U64 ItemStore::AddName( std::string_view name, U64 hash )
{
    mNameIndex.Reserve(); // first: a name stored is a name found
    // Kept with a terminating zero: the host may hand a name on as a C string.
    char* copy = mNameBytes.Reserve( name.size() + 1 );
    if( !name.empty() )
        std::memcpy( copy, name.data(), name.size() );
    copy[ name.size() ] = '\0';
    mNameBytes.Advance( copy + name.size() + 1 );
    const std::string_view stored( copy, name.size() );
    // Ids follow push order, so an id is always the name's index in mNames.
    mNames.Push( stored );
    const U64 id = mNames.Size() - 1;
    mNameIndex.Add( stored, hash, id );
    return id;
}

// Any marker: on a channel other than the two latest markers', with escapes, or the first of a
// block or a chunk.
void ItemStore::AddMarkerAnyhow( U64 sample, U64 kindCode, const Channel& channel )
{
    const U64 slot = ChannelSlot( channel );
    bool startsBlock;
    char* out = mMarkers.Begin( cMostMarkerBytes, startsBlock );
    *out++ = char( std::min( kindCode, cEscape ) << 4 | std::min( slot, cEscape ) );
    if( kindCode >= cEscape )
        out = WriteVarint( out, kindCode );
    if( slot >= cEscape )
        out = WriteVarint( out, slot );
    out = WriteVarint( out, Zigzag( S64( sample - ( startsBlock ? 0 : mLastMarkerSample ) ) ) );
    mMarkers.End( out );
    // Marker samples chain like record starts: zigzag deltas from the previous marker, measured
    // from 0 at a block start.
    mLastMarkerSample = sample; // only now: End may throw and abandon the marker
}

// The two latest channels are checked first, then a linear search runs over all slots. An unseen
// channel is appended and takes the next slot.
U64 ItemStore::ChannelSlot( const Channel& channel )
{
    if( mRecentChannels[ 0 ].Is( channel ) )
        return mRecentChannels[ 0 ].slot;
    U64 slot = 0;
    if( mRecentChannels[ 1 ].Is( channel ) )
        slot = mRecentChannels[ 1 ].slot;
    else
    {
        while( slot < mChannels.Size() && !( mChannels.At( size_t( slot ) ) == channel ) )
            ++slot;
        if( slot == mChannels.Size() )
            mChannels.Push( channel );
    }
    // The channel just used becomes the first recent one, and the previous first moves to second.
    mRecentChannels[ 1 ] = mRecentChannels[ 0 ];
    mRecentChannels[ 0 ] = RecentChannel{ channel, slot };
    return slot;
}
}
