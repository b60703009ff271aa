// Results: what the worker adds is seen only after a commit, and safely from other threads.
#include "TestAnalyzer.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace
{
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

    EXPECT_EQ( results.AddFrame( NumberedFrame( 0 ) ), 0u );
    EXPECT_EQ( results.AddFrame( NumberedFrame( 1 ) ), 1u );
    results.AddFrameV2( table, "DATA", 10, 20 );
    results.AddMarker( 15, AnalyzerResults::Start, cSda );
    EXPECT_EQ( results.GetNumFrames(), 0u );
    EXPECT_TRUE( results.HostFramesV2().empty() );
    EXPECT_TRUE( results.HostMarkers().empty() );

    results.CommitResults();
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
    EXPECT_EQ( keys, ( std::vector<std::string>{ "zeta", "alpha", "mid", "flag", "real" } ) );
    EXPECT_EQ( rows[ 0 ].frame.Fields()[ 1 ].integer, 0xA5 );
    const auto markers = results.HostMarkers();
    ASSERT_EQ( markers.size(), 1u );
    EXPECT_EQ( markers[ 0 ].sample, 15u );
    EXPECT_EQ( markers[ 0 ].kind, int( AnalyzerResults::Start ) );
    EXPECT_EQ( markers[ 0 ].channel, cSda );
}

TEST( AnalyzerResultsTest, FramesReadWhileTheWorkerCommits )
{
    PlainResults results;
    constexpr U64 total = 100000;
    std::atomic<bool> done{ false };
    std::thread worker( [ & ] {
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
    results.AddResultString( "A[", "0x12", nullptr, "]" );
    results.AddResultString( "one", "two", "three", "four", "five", "six" );
    EXPECT_EQ( results.HostResultStrings(), ( std::vector<std::string>{ "A[0x12]", "onetwothreefourfivesix" } ) );

    EXPECT_FALSE( results.UpdateExportProgressAndCheckForCancel( 0, 5 ) ) << "no limit: never cancels";
    results.HostCancelExportAfter( 2 );
    EXPECT_FALSE( results.UpdateExportProgressAndCheckForCancel( 1, 5 ) );
    EXPECT_TRUE( results.UpdateExportProgressAndCheckForCancel( 2, 5 ) );
    EXPECT_EQ( results.HostExportProgress(),
               ( std::vector<std::pair<U64, U64>>{ { 0, 5 }, { 1, 5 }, { 2, 5 } } ) );

    results.AddChannelBubblesWillAppearOn( cSda );
    results.AddChannelBubblesWillAppearOn( cSda );
    EXPECT_EQ( results.HostBubbleChannels(), std::vector<Channel>{ cSda } );
}
}
