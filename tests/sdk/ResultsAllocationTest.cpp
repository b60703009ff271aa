// Results: an allocation that fails while a record or marker is added (a new chunk, a larger
// name table, a new channel) abandons that item and leaves no trace; what comes after it reads
// back right. This program's operator new (and new[]) fails on request for that.
#include "ShownRecords.h"
#include "TestAnalyzer.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <new>
#include <string>

namespace
{
// Armed on a thread, the next allocation there throws.
thread_local bool tFailNextAllocation = false;
}

void* operator new( std::size_t size )
{
    if( tFailNextAllocation )
    {
        tFailNextAllocation = false;
        throw std::bad_alloc();
    }
    if( void* memory = std::malloc( size == 0 ? 1 : size ) )
        return memory;
    throw std::bad_alloc();
}

void* operator new[]( std::size_t size )
{
    return operator new( size );
}

void operator delete( void* memory ) noexcept
{
    std::free( memory );
}

void operator delete( void* memory, std::size_t ) noexcept
{
    std::free( memory );
}

void operator delete[]( void* memory ) noexcept
{
    std::free( memory );
}

void operator delete[]( void* memory, std::size_t ) noexcept
{
    std::free( memory );
}

namespace
{
// Runs add, armed or not; whether it failed (and so added nothing).
template <typename Add>
bool FailedArmed( bool arm, Add&& add )
{
    tFailNextAllocation = arm;
    bool failed = false;
    try
    {
        add();
    }
    catch( const std::bad_alloc& )
    {
        failed = true;
    }
    tFailNextAllocation = false;
    return failed;
}

TEST( ResultsAllocationTest, AnItemWhoseAllocationFailsLeavesNoTrace )
{
    PlainResults results;
    // Each item is added with allocations failing unless the one before failed, so that every
    // allocation fails once. Records: a new key each (the name table grows, and the names'
    // chunks), long texts (chunks fill, mostly at a long record; a short one that would still
    // fit follows it) and starts far apart (deltas of every size).
    std::vector<std::string> expected;
    size_t failures = 0;
    bool failedBefore = false;
    for( size_t i = 0; i < 6000; ++i )
    {
        const std::string key = "key" + std::to_string( i );
        const std::string text( i % 2 == 0 ? 1500 + i * 389 % 1000 : 100 + i % 50, char( 'a' + i % 26 ) );
        const U64 start = i % 2 == 0 ? U64( i ) : ~U64( 0 ) - i;
        FrameV2 frame;
        frame.AddString( key.c_str(), text.c_str() );
        frame.AddInteger( "i", S64( i ) );
        frame.AddString( "short", std::to_string( i % 3 ).c_str() );
        const std::string type = "T" + std::to_string( i % 4 );
        const bool failed =
            FailedArmed( !failedBefore, [ & ] { results.AddFrameV2( frame, type.c_str(), start, start + 5 ); } );
        if( failed )
            ++failures;
        else
            expected.push_back( Shown( type, start, start + 5, frame ) );
        // The record after a failure is read as soon as it is committed, from its block's start.
        if( failedBefore && !failed )
        {
            results.CommitResults();
            const U64 last = results.HostFrameV2Count() - 1;
            results.HostVisitFramesV2( last, last + 1, [ & ]( const standin::FrameV2View& record ) {
                EXPECT_TRUE( Shown( record ) == expected.back() ) << "record " << i;
            } );
        }
        failedBefore = failed;
    }
    // Markers: samples far apart and escaped kinds make them long enough to fill chunks and
    // the index's first; 300 channels fill the first chunk of channels.
    std::vector<standin::StoredMarker> markers;
    size_t markerFailures = 0;
    failedBefore = false;
    for( size_t i = 0; i < 300000; ++i )
    {
        const U64 sample = i % 2 == 0 ? U64( i ) : ~U64( 0 ) - i;
        const int kind = i % 3 == 0 ? 1000 : int( i % 12 );
        const Channel channel( 9, U32( i / 7 % 300 ) );
        const bool failed = FailedArmed(
            !failedBefore, [ & ] { results.AddMarker( sample, AnalyzerResults::MarkerType( kind ), channel ); } );
        if( failed )
            ++markerFailures;
        else
            markers.push_back( standin::StoredMarker{ sample, kind, channel } );
        if( failedBefore && !failed )
        {
            results.CommitResults();
            const U64 last = results.HostMarkerCount() - 1;
            results.HostVisitMarkers( last, last + 1, [ & ]( const standin::StoredMarker& marker ) {
                EXPECT_TRUE( marker == markers.back() ) << "marker " << i;
            } );
        }
        failedBefore = failed;
    }
    results.CommitResults();
    // That the loops reach what they are meant to: chunks, tables and channels grown.
    EXPECT_GE( failures, 10u );
    EXPECT_GE( markerFailures, 3u );

    ExpectRecords( results, expected );
    // From a block's start too: the index has no entry of an abandoned record.
    size_t n = 4032;
    results.HostVisitFramesV2( n, n + 100, [ & ]( const standin::FrameV2View& record ) {
        EXPECT_EQ( Shown( record ), expected[ n ] );
        ++n;
    } );

    ASSERT_EQ( results.HostMarkerCount(), markers.size() );
    size_t m = 0, firstWrong = markers.size();
    results.HostVisitMarkers( 0, markers.size(), [ & ]( const standin::StoredMarker& marker ) {
        if( firstWrong == markers.size() && !( marker == markers[ m ] ) )
            firstWrong = m;
        ++m;
    } );
    EXPECT_EQ( m, markers.size() );
    EXPECT_EQ( firstWrong, markers.size() ) << "the first marker read back wrong";
}
}
