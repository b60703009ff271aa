// Results: what the worker adds is seen only after a commit, and safely from other threads.
#include "ShownRecords.h"
#include "TestAnalyzer.h"
#include <gtest/gtest.h>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <thread>
#include <tuple>

namespace
{
// Every field is derived from n so a reader can tell which frame it holds. mData2 is the
// complement of mData1, which makes a half-written frame visible. mFlags takes bits 8 to 15 of n.
Frame NumberedFrame( U64 n )
{
    Frame frame;
    frame.mStartingSampleInclusive = S64( n );
    frame.mEndingSampleInclusive = S64( n + 1 );
    frame.mData1 = n;
    frame.mData2 = ~n;
    frame.mType = U8( n );
    frame.mFlags = U8( n >> 8 );
    return frame;
}

TEST( AnalyzerResultsTest, AddedItemsAppearAtTheCommit )
{
    PlainResults results;
    FrameV2 table;
    table.AddString( "zeta", "z" );
    table.AddByte( "alpha", 0xA5 );
    table.AddInteger( "mid", -3 );
    table.AddBoolean( "flag", true );
    table.AddDouble( "real", 0.5 );

    // AddFrame returns the index the frame will have, even though nothing counts as present until
    // CommitResults. Frames, table records and markers all stay hidden until then.
    EXPECT_EQ( results.AddFrame( NumberedFrame( 0 ) ), 0u );
    EXPECT_EQ( results.AddFrame( NumberedFrame( 1 ) ), 1u );
    results.AddFrameV2( table, "DATA", 10, 20 );
    results.AddMarker( 15, AnalyzerResults::Start, cSda );
    EXPECT_EQ( results.GetNumFrames(), 0u );
    EXPECT_TRUE( results.HostFramesV2().empty() );
    EXPECT_TRUE( results.HostMarkers().empty() );

    results.CommitResults();
    // Frame 2 gets its index right away but stays outside GetNumFrames until the next commit.
    // Reading it through GetFrame yields an all-zero frame, not the added one.
    EXPECT_EQ( results.AddFrame( NumberedFrame( 2 ) ), 2u );
    ASSERT_EQ( results.GetNumFrames(), 2u );
    EXPECT_EQ( results.GetFrame( 1 ).mData2, ~U64( 1 ) );
    const Frame outside = results.GetFrame( 2 ); // added, not committed
    EXPECT_EQ( outside.mStartingSampleInclusive, 0 );
    EXPECT_EQ( outside.mData1 | outside.mData2 | outside.mType | outside.mFlags, 0u );

    const auto rows = results.HostFramesV2();
    ASSERT_EQ( rows.size(), 1u );
    EXPECT_EQ( rows[ 0 ].type, "DATA" );
    EXPECT_EQ( rows[ 0 ].start, 10u );
    EXPECT_EQ( rows[ 0 ].end, 20u );
    std::vector<std::string> keys;
    for( const auto& field : rows[ 0 ].frame.Fields() )
        keys.push_back( field.key );
    // Fields keep the order they were added in, not key order. The byte is read back through the
    // integer member.
    EXPECT_EQ( keys, ( std::vector<std::string>{ "zeta", "alpha", "mid", "flag", "real" } ) );
    EXPECT_EQ( rows[ 0 ].frame.Fields()[ 1 ].integer, 0xA5 );
    const auto markers = results.HostMarkers();
    ASSERT_EQ( markers.size(), 1u );
    EXPECT_EQ( markers[ 0 ].sample, 15u );
    EXPECT_EQ( markers[ 0 ].kind, int( AnalyzerResults::Start ) );
    EXPECT_EQ( markers[ 0 ].channel, cSda );

    // The same through the visits that copy nothing.
    ASSERT_EQ( results.HostFrameV2Count(), 1u );
    std::vector<std::string> visited;
    // Each visited record is shown as text and must match the table exactly as it was added, with
    // type and range.
    results.HostVisitFramesV2( 0, 1, [ & ]( const standin::FrameV2View& record ) { visited.push_back( Shown( record ) ); } );
    EXPECT_EQ( visited, std::vector<std::string>{ Shown( "DATA", 10, 20, table ) } );
    ASSERT_EQ( results.HostMarkerCount(), 1u );
    std::vector<standin::StoredMarker> visitedMarkers;
    results.HostVisitMarkers( 0, 1, [ & ]( const standin::StoredMarker& m ) { visitedMarkers.push_back( m ); } );
    EXPECT_EQ( visitedMarkers, markers );
}

TEST( AnalyzerResultsTest, FrameV2KeepsItsFieldsThroughCopies )
{
    FrameV2 frame;
    // A null key and null text are read back as empty strings.
    frame.AddString( nullptr, nullptr );
    frame.AddInteger( "min", std::numeric_limits<S64>::min() );
    frame.AddByte( "byte", 0xFF );
    frame.AddBoolean( "no", false );
    const std::vector<std::string> shortOnes = { Shown( FrameV2::Field::String, "", "", 0, 0.0 ),
                                                 Shown( FrameV2::Field::Integer, "min", "", LLONG_MIN, 0.0 ),
                                                 Shown( FrameV2::Field::Byte, "byte", "", 255, 0.0 ),
                                                 Shown( FrameV2::Field::Boolean, "no", "", 0, 0.0 ) };
    // This copy is taken while only the four short fields exist. It must keep just those after the
    // original grows, and show all of them again only once it is assigned from the grown frame.
    FrameV2 small = frame;
    // Past the inline buffer: every field moves to the heap, the earlier ones included.
    const std::string longText( 300, 'q' );
    for( int i = 0; i < 3; ++i )
        frame.AddString( "long", longText.c_str() );
    frame.AddDouble( "nan", std::nan( "" ) );

    auto shown = []( const FrameV2& f ) {
        std::vector<std::string> lines;
        for( const FrameV2::Field& field : f.Fields() )
            lines.push_back( Shown( field.kind, field.key, field.text, field.integer, field.real ) );
        return lines;
    };
    std::vector<std::string> all = shortOnes;
    for( int i = 0; i < 3; ++i )
        all.push_back( Shown( FrameV2::Field::String, "long", longText, 0, 0.0 ) );
    all.push_back( Shown( FrameV2::Field::Double, "nan", "", 0, std::nan( "" ) ) );
    EXPECT_EQ( shown( small ), shortOnes );
    EXPECT_EQ( shown( frame ), all );
    const FrameV2 copy = frame;
    small = frame;
    EXPECT_EQ( shown( copy ), all );
    EXPECT_EQ( shown( small ), all );
    // Assigning a default frame empties the original. The copy made earlier must be unaffected,
    // which shows each copy holds its own fields and not a share of the original's.
    frame = FrameV2();
    EXPECT_TRUE( shown( frame ).empty() );
    EXPECT_EQ( frame.FieldCount(), 0u );
    EXPECT_EQ( shown( copy ), all ) << "copies own their fields";
}

// Record i of a long run that covers the encodings' edge cases: samples at both ends of the
// range and going back, ends before starts, extreme numbers, empty, null, long and distinct
// texts (past the bound on interned ones), and one text larger than a storage chunk.
std::string RecordType( size_t i )
{
    // Every fifth index gets an empty type; the others cycle through "T0" to "T6".
    return i % 5 == 0 ? "" : "T" + std::to_string( i % 7 );
}

void FillRecord( size_t i, FrameV2& frame, U64& start, U64& end )
{
    static const double reals[] = { std::nan( "" ), HUGE_VAL, -0.0, 1e300, 0.1 };
    // Every eleventh start sits just below the top of the range and falls as i grows. Every
    // thirteenth is 5; the rest step by 1000. Every third end is seven below its start, so with
    // start 5 (i = 39) it wraps to 2^64 - 2. Elsewhere end is start + i, which for the
    // top-of-range starts lands exactly on 2^64 - 1.
    start = i % 11 == 0 ? ~U64( 0 ) - i : i % 13 == 0 ? 5 : U64( i ) * 1000;
    end = i % 3 == 0 ? start - 7 : start + i;
    // "text" repeats fifty values while "unique" differs for every record. Integers alternate
    // between just above the S64 minimum and just below its maximum.
    frame.AddString( "text", ( "v" + std::to_string( i % 50 ) ).c_str() );
    frame.AddString( "unique", ( "u" + std::to_string( i ) ).c_str() );
    frame.AddByte( "b", U8( i ) );
    frame.AddInteger( "n", i % 2 == 0 ? std::numeric_limits<S64>::min() + S64( i ) : std::numeric_limits<S64>::max() - S64( i ) );
    frame.AddBoolean( "f", i % 2 == 1 );
    frame.AddDouble( "d", reals[ i % 5 ] );
    // Every 97th record adds a null key with null text, plus a text of 65 to 364 letters. Record
    // 500 adds one text of (3 << 20) / 2 = 1572864 bytes.
    if( i % 97 == 0 )
    {
        frame.AddString( nullptr, nullptr );
        frame.AddString( "long", std::string( 65 + i % 300, char( 'a' + i % 26 ) ).c_str() );
    }
    if( i == 500 )
        frame.AddString( "huge", std::string( ( 3 << 20 ) / 2, 'h' ).c_str() );
}

TEST( AnalyzerResultsTest, RecordsAndMarkersReadBackExactlyFromAnyRange )
{
    PlainResults results;
    constexpr size_t records = 20000;
    std::vector<std::string> expected;
    for( size_t i = 0; i < records; ++i )
    {
        FrameV2 frame;
        U64 start, end;
        FillRecord( i, frame, start, end );
        // A null type is an empty one.
        expected.push_back( Shown( i == 1 ? std::string() : RecordType( i ), start, end, frame ) );
        // Record 1 passes a null type, and its expected text was built with an empty one. Commits
        // fall after records 0, 777, 1554 and so on. The last partial batch becomes visible only
        // with the commit after the markers.
        results.AddFrameV2( frame, i == 1 ? nullptr : RecordType( i ).c_str(), start, end );
        if( i % 777 == 0 )
            results.CommitResults();
    }
    std::vector<standin::StoredMarker> markers;
    for( size_t i = 0; i < 3000; ++i )
    {
        // The kinds include values outside the enumeration, negative ones and both int extremes.
        // These must be stored and returned unchanged.
        static const int kinds[] = { 0, 11, 14, 15, -1, 1000, INT_MIN, INT_MAX, 4 };
        const U64 sample = i % 17 == 0 ? ~U64( 0 ) - i : i % 19 == 0 ? 0 : U64( i ) * 8;
        // 20 channels: past the ones that fit a marker's first byte.
        const Channel channel( i % 3 == 0 ? ~U64( 0 ) : 7, U32( i % 20 ) );
        markers.push_back( standin::StoredMarker{ sample, kinds[ i % 9 ], channel } );
        results.AddMarker( sample, AnalyzerResults::MarkerType( kinds[ i % 9 ] ), channel );
    }
    results.CommitResults();
    ASSERT_EQ( results.HostFrameV2Count(), records );
    ASSERT_EQ( results.HostMarkerCount(), markers.size() );

    // The expected slice clamps both ends to the count, and an end before its start gives nothing.
    // So {20, 3}, {10, 10} and any range starting past the end yield no records. {records - 1,
    // records + 5} yields only the last record. {499, 502} crosses the huge record 500.
    const std::vector<std::pair<U64, U64>> ranges = { { 0, records }, { 63, 130 }, { 64, 65 }, { 499, 502 },
                                                      { records - 1, records + 5 }, { 10, 10 }, { 20, 3 },
                                                      { records + 3, records + 9 } };
    for( const auto& range : ranges )
    {
        std::vector<std::string> read;
        results.HostVisitFramesV2( range.first, range.second,
                                   [ & ]( const standin::FrameV2View& record ) { read.push_back( Shown( record ) ); } );
        const size_t first = std::min<size_t>( range.first, records );
        const size_t last = std::max( first, std::min<size_t>( range.second, records ) );
        EXPECT_TRUE( read == std::vector<std::string>( expected.begin() + first, expected.begin() + last ) )
            << "records [" << range.first << ", " << range.second << ")";

        std::vector<standin::StoredMarker> readMarkers;
        results.HostVisitMarkers( range.first, range.second,
                                  [ & ]( const standin::StoredMarker& m ) { readMarkers.push_back( m ); } );
        const size_t mFirst = std::min<size_t>( range.first, markers.size() );
        const size_t mLast = std::max( mFirst, std::min<size_t>( range.second, markers.size() ) );
        EXPECT_TRUE( readMarkers ==
                     std::vector<standin::StoredMarker>( markers.begin() + mFirst, markers.begin() + mLast ) )
            << "markers [" << range.first << ", " << range.second << ")";
    }
    // The copies give the same.
    const auto copies = results.HostFramesV2();
    ASSERT_EQ( copies.size(), records );
    for( size_t i : { size_t( 0 ), size_t( 1 ), size_t( 500 ), records - 1 } )
        EXPECT_EQ( Shown( copies[ i ].type, copies[ i ].start, copies[ i ].end, copies[ i ].frame ), expected[ i ] );
    EXPECT_TRUE( results.HostMarkers() == markers );
}

// Names are looked up by the address the plug-in passed them at first, as most come from
// constants: a buffer reused with other content (of the same length or not) for types, keys
// and texts, the same text at other addresses, and fields past the ones whose addresses a
// FrameV2 notes all read back as they were added.
TEST( AnalyzerResultsTest, TextsFromReusedBuffersReadBackAsAdded )
{
    // The type, key and text buffers are rewritten on every pass, and text is rewritten again
    // inside the field loop. A record or field that kept a pointer instead of the characters would
    // read back later content. The expected strings are taken from the frame once every field is
    // added.
    PlainResults results;
    std::vector<std::string> expected;
    char type[ 8 ];
    char key[ 8 ];
    char text[ 24 ];
    for( int i = 0; i < 400; ++i )
    {
        std::snprintf( type, sizeof type, "T%d", i % 3 );
        std::snprintf( key, sizeof key, i % 4 == 0 ? "key%d" : "k%d", i % 5 );
        std::snprintf( text, sizeof text, i % 7 == 0 ? "text %d of many" : "v%03d", i % 11 );
        const std::string copy = text; // the same text elsewhere
        FrameV2 frame;
        frame.AddString( key, text );
        frame.AddString( "same", copy.c_str() );
        // Swapping the buffers makes the text buffer a key and the key buffer a text within one
        // record.
        frame.AddString( text, key ); // the buffers in each other's places
        frame.AddByte( key, U8( i ) );
        for( int f = 0; f < 8; ++f ) // past the fields whose addresses are noted
        {
            std::snprintf( text, sizeof text, "f%d.%d", f, ( i + f ) % 6 );
            // On odd f the same buffer is both the key and the text of one field.
            frame.AddString( f % 2 == 0 ? key : text, text );
        }
        expected.push_back( Shown( type, U64( i ), U64( i ), frame ) );
        results.AddFrameV2( frame, type, U64( i ), U64( i ) );
    }
    results.CommitResults();
    ExpectRecords( results, expected );
}

// The worker adds frames, records and markers in batches of cBatch and commits after each
// while another thread reads: counts only grow, stop at whole batches, and every item read
// is the one added at its index.
TEST( AnalyzerResultsTest, ItemsReadWhileTheWorkerCommitsAreWholeAndCommitted )
{
    PlainResults results;
    // Commits come only after every fiftieth add, so each count the reader sees must be a multiple
    // of 50. 40000 is itself a multiple, so the last batch needs no extra commit.
    constexpr U64 cBatch = 50;
    constexpr U64 total = 40000;
    const Channel channels[] = { cScl, cSda, Channel( 9, 4 ) };
    std::atomic<bool> done{ false };
    std::thread worker( [ & ] {
        for( U64 n = 0; n < total; ++n )
        {
            results.AddFrame( NumberedFrame( n ) );
            FrameV2 frame;
            frame.AddInteger( "n", S64( n ) );
            frame.AddString( "text", ( "t" + std::to_string( n % 100 ) ).c_str() );
            results.AddFrameV2( frame, n % 2 == 0 ? "EVEN" : "ODD", n * 10, n * 10 + 5 );
            results.AddMarker( n * 3, AnalyzerResults::MarkerType( n % 12 ), channels[ n % 3 ] );
            if( n % cBatch == cBatch - 1 )
                results.CommitResults();
        }
        done = true;
    } );

    U64 seen = 0;
    std::string fault;
    // The loop runs until the worker finishes and one pass has seen the final count. It stops at
    // the first fault so the message names the earliest failure.
    while( fault.empty() && ( !done || seen < total ) )
    {
        const U64 records = results.HostFrameV2Count();
        const U64 markers = results.HostMarkerCount();
        const U64 frames = results.GetNumFrames();
        if( records < seen || records % cBatch != 0 || markers % cBatch != 0 || frames % cBatch != 0 )
            fault = "counts " + std::to_string( records ) + " after " + std::to_string( seen );
        // Only the last 70 records and markers are checked. That window always spans a batch
        // boundary yet keeps each pass short. The visits use the counts read above, so they must
        // return only committed items even while the worker keeps adding.
        const U64 from = records > 70 ? records - 70 : 0;
        U64 n = from;
        results.HostVisitFramesV2( from, records, [ & ]( const standin::FrameV2View& record ) {
            const bool whole = record.type == ( n % 2 == 0 ? "EVEN" : "ODD" ) && record.start == n * 10 &&
                               record.end == n * 10 + 5 && record.FieldCount() == 2 &&
                               record.FieldAt( 0 ).integer == S64( n ) &&
                               record.FieldAt( 1 ).text == "t" + std::to_string( n % 100 );
            if( !whole && fault.empty() )
                fault = "record " + std::to_string( n );
            ++n;
        } );
        n = from;
        results.HostVisitMarkers( from, markers, [ & ]( const standin::StoredMarker& marker ) {
            if( !( marker.sample == n * 3 && marker.kind == int( n % 12 ) && marker.channel == channels[ n % 3 ] ) &&
                fault.empty() )
                fault = "marker " + std::to_string( n );
            ++n;
        } );
        // The newest committed frame must carry its own index, which catches a count that runs
        // ahead of the stored frame.
        if( frames > 0 && results.GetFrame( frames - 1 ).mData1 != frames - 1 )
            fault = "frame " + std::to_string( frames - 1 );
        seen = records;
    }
    worker.join();
    EXPECT_EQ( fault, "" );
    EXPECT_EQ( results.HostFrameV2Count(), total );
}

TEST( AnalyzerResultsTest, FramesReadWhileTheWorkerCommits )
{
    PlainResults results;
    constexpr U64 total = 100000;
    std::atomic<bool> done{ false };
    std::thread worker( [ & ] {
        // Committing on every third index publishes counts 1, 4, 7 and so on. The commit after the
        // loop covers the tail, although 99999 is itself a multiple of 3.
        for( U64 n = 0; n < total; ++n )
        {
            results.AddFrame( NumberedFrame( n ) );
            if( n % 3 == 0 )
                results.CommitResults();
        }
        results.CommitResults();
        done = true;
    } );
    U64 seen = 0;
    bool consistent = true;
    while( consistent && ( !done || seen < total ) )
    {
        const U64 count = results.GetNumFrames();
        // With no frames yet, frame 0 is read, but its content is ignored by the check below.
        // Otherwise the last frame's complement pair must match its index, so a torn frame fails.
        const Frame last = results.GetFrame( count == 0 ? 0 : count - 1 );
        consistent = count >= seen && ( count == 0 || ( last.mData1 == count - 1 && last.mData2 == ~( count - 1 ) ) );
        seen = count;
    }
    worker.join();
    EXPECT_TRUE( consistent ) << "at " << seen << " frames";
    EXPECT_EQ( results.GetNumFrames(), total );
}

TEST( AnalyzerResultsTest, ResultStringsAndExportProgress )
{
    PlainResults results;
    results.AddResultString( "old" );
    results.ClearResultStrings();
    // AddResultString joins its pieces into one entry and a null piece adds nothing. The next call
    // takes six pieces, and an empty string still counts as an entry.
    results.AddResultString( "A[", "0x12", nullptr, "]" );
    results.AddResultString( "one", "two", "three", "four", "five", "six" );
    results.AddResultString( "" );
    const std::vector<std::string> strings = { "A[0x12]", "onetwothreefourfivesix", "" };
    EXPECT_EQ( results.HostResultStrings(), strings );
    std::vector<std::string> visited;
    results.HostVisitResultStrings( [ & ]( std::string_view text ) { visited.emplace_back( text ); } );
    EXPECT_EQ( visited, strings );
    // Clearing drops every earlier entry, so only "next" remains.
    results.ClearResultStrings();
    results.AddResultString( "next" );
    EXPECT_EQ( results.HostResultStrings(), std::vector<std::string>{ "next" } );

    // After HostCancelExportAfter(2), the second call from then on is the one that cancels. Each
    // call, the cancelling one included, is recorded with both its arguments.
    EXPECT_FALSE( results.UpdateExportProgressAndCheckForCancel( 0, 5 ) ) << "no limit: never cancels";
    results.HostCancelExportAfter( 2 );
    EXPECT_FALSE( results.UpdateExportProgressAndCheckForCancel( 1, 5 ) );
    EXPECT_TRUE( results.UpdateExportProgressAndCheckForCancel( 2, 5 ) );
    EXPECT_EQ( results.HostExportProgress(),
               ( std::vector<std::pair<U64, U64>>{ { 0, 5 }, { 1, 5 }, { 2, 5 } } ) );

    // Adding the same channel twice lists it once.
    results.AddChannelBubblesWillAppearOn( cSda );
    results.AddChannelBubblesWillAppearOn( cSda );
    EXPECT_EQ( results.HostBubbleChannels(), std::vector<Channel>{ cSda } );
}

// Text requests on two threads that overlap (as a host draws bubbles while another thread
// fills a table): each reads back its own request's strings.
TEST( AnalyzerResultsTest, TextRequestsOnTwoThreadsDoNotMix )
{
    PlainResults results;
    // The step counter forces the order: this thread fills its strings, the other thread clears
    // and fills its own, this thread reads, then the other reads. If the strings were shared, the
    // first read would see "other!" and "more".
    std::atomic<int> step{ 0 };
    auto waitFor = [ & ]( int wanted ) {
        while( step.load() != wanted )
            std::this_thread::yield();
    };
    auto read = [ & ] {
        std::vector<std::string> strings;
        results.HostVisitResultStrings( [ & ]( std::string_view text ) { strings.emplace_back( text ); } );
        return strings;
    };
    std::vector<std::string> otherRead;
    std::thread other( [ & ] {
        waitFor( 1 );
        results.ClearResultStrings();
        results.AddResultString( "other", "!" );
        results.AddResultString( "more" );
        step = 2;
        waitFor( 3 );
        otherRead = read();
    } );
    results.ClearResultStrings();
    results.AddResultString( "this" );
    step = 1;
    waitFor( 2 );
    EXPECT_EQ( read(), std::vector<std::string>{ "this" } );
    step = 3;
    other.join();
    EXPECT_EQ( otherRead, ( std::vector<std::string>{ "other!", "more" } ) );
}

// A host that writes neither table nor markers has them dropped; frames are always kept, and
// the switch holds for results attached before or after it is set.
TEST( AnalyzerResultsTest, TheSessionKeepsOnlyTheRecordsAndMarkersAskedFor )
{
    // Eight runs cover both attach orders against every keep setting. The label joins the three
    // flags, so "101" means attached first, records dropped and markers kept.
    for( const bool attachFirst : { true, false } )
        for( const auto& [ records, markers ] : { std::pair{ true, true }, std::pair{ false, true },
                                                 std::pair{ true, false }, std::pair{ false, false } } )
        {
            TestAnalyzer analyzer( []( TestAnalyzer& ) {} );
            PlainResults results;
            if( attachFirst )
                analyzer.Host().AttachResults( &results );
            analyzer.Host().KeepResults( records, markers );
            if( !attachFirst )
                analyzer.Host().AttachResults( &results );
            FrameV2 table;
            table.AddByte( "data", 1 );
            results.AddFrame( NumberedFrame( 0 ) );
            results.AddFrameV2( table, "DATA", 1, 2 );
            results.AddMarker( 1, AnalyzerResults::Dot, cSda );
            results.CommitResults();
            const std::string label = std::to_string( attachFirst ) + std::to_string( records ) + std::to_string( markers );
            // Frames count regardless of the settings; only records and markers follow
            // KeepResults.
            EXPECT_EQ( results.GetNumFrames(), 1u ) << label;
            EXPECT_EQ( results.HostFrameV2Count(), records ? 1u : 0u ) << label;
            EXPECT_EQ( results.HostMarkerCount(), markers ? 1u : 0u ) << label;
        }
}

// A host may count records by their keys, each count up to its most and some only from the
// watch's first call, and watch markers, without keeping either: a noted kind is only noted with
// the probe's level, but on the sample a call asked for.
TEST( AnalyzerResultsTest, TheSessionCountsRecordsByFieldAndWatchesMarkersKeptOrNot )
{
    using Seen = std::tuple<U64, int, U64, BitState, bool>; // sample, kind, the latest noted one's sample, level, any
    for( const bool attachFirst : { true, false } )
    {
        TestAnalyzer analyzer( []( TestAnalyzer& ) {} );
        PlainResults results;
        // cSda is added at BIT_LOW and serves as the probe whose level accompanies every noted
        // marker.
        analyzer.Host().AddChannel( cSda, BIT_LOW ); // the probe
        if( attachFirst )
            analyzer.Host().AttachResults( &results );
        analyzer.Host().KeepResults( false, false );
        // Each entry lists keys, then optionally a most and a flag for counting only from the
        // watch's first call. Record counts: entry 0 takes every record with "data", giving data,
        // both, data and both = 4. Entry 1 stops at its most of 1. Entry 2 gives 4, since no
        // record has "none". Entry 3 counts only the "both" added after the first watch call.
        // Entry 4 has a most of 0.
        analyzer.Host().CountRecords( { { { "data" } },
                                        { { "info" }, 1 },
                                        { { "none", "data" } },
                                        { { "info" }, 5, true },
                                        { { "data" }, 0 } } );
        std::vector<Seen> seen;
        standin::MarkerWatch watch;
        watch.channel = cScl;
        watch.kinds = 1u << AnalyzerResults::ErrorX;
        watch.noted = AnalyzerResults::UpArrow;
        watch.probe = cSda;
        // Returning the sample of an ErrorX asks that a noted kind on that same sample also be
        // reported. Any other kind asks for nothing.
        watch.seen = [ &seen ]( U64 sample, int kind, const standin::NotedMarker& latest ) {
            seen.emplace_back( sample, kind, latest.sample, latest.level, latest.any );
            return kind == AnalyzerResults::ErrorX ? sample : standin::MarkerWatch::cNoSample;
        };
        analyzer.Host().WatchMarkers( watch );
        if( !attachFirst )
            analyzer.Host().AttachResults( &results );
        FrameV2 data, info, both, neither;
        data.AddByte( "data", 1 );
        info.AddString( "info", "text" );
        both.AddByte( "data", 2 );
        both.AddString( "info", "text" );
        neither.AddByte( "other", 3 );
        for( const FrameV2* record : { &data, &info, &both, &neither, &data } )
            results.AddFrameV2( *record, "DATA", 1, 2 );
        results.AddMarker( 1, AnalyzerResults::ErrorX, cScl ); // called, before any noted
        results.AddFrameV2( both, "DATA", 1, 2 );
        results.AddMarker( 2, AnalyzerResults::UpArrow, cScl ); // noted only: not on sample 1
        results.AddMarker( 3, AnalyzerResults::ErrorX, cScl );
        results.AddMarker( 3, AnalyzerResults::UpArrow, cScl ); // on the sample asked for
        results.AddMarker( 3, AnalyzerResults::UpArrow, cScl ); // no longer asked for
        results.AddMarker( 4, AnalyzerResults::ErrorX, cSda );
        results.AddMarker( 5, AnalyzerResults::DownArrow, cScl );
        EXPECT_EQ( results.HostCountedRecords( 0 ), 0u ) << "not committed yet";
        results.CommitResults();
        EXPECT_EQ( results.HostCountedRecords( 0 ), 4u );
        EXPECT_EQ( results.HostCountedRecords( 1 ), 1u ) << "up to its most";
        EXPECT_EQ( results.HostCountedRecords( 2 ), 4u ) << "once per record";
        EXPECT_EQ( results.HostCountedRecords( 3 ), 1u ) << "from the watch's first call";
        EXPECT_EQ( results.HostCountedRecords( 4 ), 0u );
        EXPECT_EQ( results.HostFrameV2Count(), 0u );
        EXPECT_EQ( results.HostMarkerCount(), 0u );
        // Only sample 1's ErrorX is called with latest holding 0, BIT_HIGH and false, before
        // anything is noted. The UpArrow at 2 is noted with the probe's BIT_LOW, but it is not on
        // the asked-for sample 1, so nothing is called for it. At 3 the ErrorX and the first
        // UpArrow are both reported, and the second UpArrow is not. The ErrorX on cSda and the
        // DownArrow on cScl cause no calls.
        EXPECT_EQ( seen, ( std::vector<Seen>{ { 1, AnalyzerResults::ErrorX, 0, BIT_HIGH, false },
                                             { 3, AnalyzerResults::ErrorX, 2, BIT_LOW, true },
                                             { 3, AnalyzerResults::UpArrow, 2, BIT_LOW, true } } ) );
    }
}

// Counting reads keys only: each field kind's value must be stepped over, and a key must equal a
// counted one, not merely share its size (long keys share one size class).
TEST( AnalyzerResultsTest, RecordsAreCountedByWholeKeysPastValuesOfEveryKind )
{
    // Keys of 64, 70 and 90 characters let the test check that only the exact 70-character key
    // counts.
    const std::string longKey( 70, 'k' ), longerKey( 90, 'k' ), prefixOfLongKey( 64, 'k' );
    TestAnalyzer analyzer( []( TestAnalyzer& ) {} );
    PlainResults results;
    analyzer.Host().AttachResults( &results );
    analyzer.Host().KeepResults( false, false );
    analyzer.Host().CountRecords( { { { "Data" } }, { { "BT Data" } }, { { longKey } } } );
    FrameV2 everyKind, lookalikes;
    everyKind.AddString( "s", std::string( 200, 'x' ).c_str() ); // a long text, and the record spills
    everyKind.AddInteger( "i", -300 );
    everyKind.AddBoolean( "b", true );
    everyKind.AddDouble( "d", 2.5 );
    everyKind.AddByte( "y", 255 );
    everyKind.AddByte( "Data", 1 );
    everyKind.AddString( longKey.c_str(), "long" );
    lookalikes.AddByte( "Info", 1 );                // the size of "Data"
    lookalikes.AddByte( "BT Dat", 1 );              // a prefix
    lookalikes.AddString( "BT Datb", "" );          // the size of "BT Data"
    lookalikes.AddString( longerKey.c_str(), "x" ); // the size class of longKey
    lookalikes.AddString( prefixOfLongKey.c_str(), "x" );
    for( const FrameV2* record : { &everyKind, &lookalikes, &everyKind } )
        results.AddFrameV2( *record, "DATA", 1, 2 );
    results.CommitResults();
    // Only "everyKind" holds "Data" and the long key, and it is added twice, so counters 0 and 2
    // reach 2. No record holds "BT Data", since every lookalike differs from it by a character or
    // by length.
    EXPECT_EQ( results.HostCountedRecords( 0 ), 2u );
    EXPECT_EQ( results.HostCountedRecords( 1 ), 0u );
    EXPECT_EQ( results.HostCountedRecords( 2 ), 2u );
}

TEST( AnalyzerResultsTest, ALongExportKeepsItsFirstProgressCallsAndStillCancels )
{
    PlainResults results;
    // Cancelling comes on the five-thousandth call from here, the one passing 4999. Only the first
    // 4096 calls are recorded, so the last kept pair is (4095, 6000).
    results.HostCancelExportAfter( 5000 );
    for( U64 i = 0; i < 4999; ++i )
        ASSERT_FALSE( results.UpdateExportProgressAndCheckForCancel( i, 6000 ) ) << i;
    EXPECT_TRUE( results.UpdateExportProgressAndCheckForCancel( 4999, 6000 ) );
    const std::vector<std::pair<U64, U64>> progress = results.HostExportProgress();
    ASSERT_EQ( progress.size(), 4096u );
    EXPECT_EQ( progress.back(), ( std::pair<U64, U64>( 4095, 6000 ) ) );
}

TEST( AnalyzerResultsTest, MarkerTypeNamesAsInTheEnumeration )
{
    // The twelve enumerated kinds have their own names. -1, 12 and INT_MAX fall outside them and
    // read "Unknown".
    const std::vector<std::pair<int, std::string>> names = {
        { AnalyzerResults::Dot, "Dot" },         { AnalyzerResults::ErrorDot, "ErrorDot" },
        { AnalyzerResults::Square, "Square" },   { AnalyzerResults::ErrorSquare, "ErrorSquare" },
        { AnalyzerResults::UpArrow, "UpArrow" }, { AnalyzerResults::DownArrow, "DownArrow" },
        { AnalyzerResults::X, "X" },             { AnalyzerResults::ErrorX, "ErrorX" },
        { AnalyzerResults::Start, "Start" },     { AnalyzerResults::Stop, "Stop" },
        { AnalyzerResults::One, "One" },         { AnalyzerResults::Zero, "Zero" },
        { -1, "Unknown" },                       { 12, "Unknown" },
        { INT_MAX, "Unknown" } };
    for( const auto& name : names )
        EXPECT_EQ( standin::MarkerTypeName( name.first ), name.second ) << name.first;
}
}
