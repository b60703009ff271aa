// The MLANE CCCs as the SDR machine runs them: their frames, the coding they write, the lines
// they log, and that they never write while no dispatcher owns a configuration.
#include "BtTestSupport.h"
#include "ccc/CCCAnalyzer.h"
#include "ccc/CCCB_MLANE.h"
#include <algorithm>
#include <gtest/gtest.h>

using namespace bttest;

namespace
{
// Reads every debug log line and matches `text` anywhere within a line, so a fragment such as
// "coding set to 2." is enough.
bool Logged( const std::string& text )
{
    const std::vector<std::string> lines = DebugLogLines();
    return std::any_of( lines.begin(), lines.end(),
                        [ & ]( const std::string& line ) { return line.find( text ) != std::string::npos; } );
}

// Counts the markers of one kind, e.g. AnalyzerResults::X.
size_t CountMarkers( const DecodeResult& result, int kind )
{
    return size_t( std::count_if( result.markers.begin(), result.markers.end(),
                                  [ & ]( const standin::StoredMarker& m ) { return m.kind == kind; } ) );
}

// START, broadcast address and command code are the three frames that open every CCC in these
// tests.
const std::vector<std::string> cHeader = { "START", "I3C BC ADDR", "CCC CMD" };
// Prefixes the three opening frames to the frame types that follow the command.
std::vector<std::string> After( const std::vector<std::string>& more )
{
    std::vector<std::string> all = cHeader;
    all.insert( all.end(), more.begin(), more.end() );
    return all;
}
}

TEST( BtMlane, CodingIsWrittenOnlyForHdrBtAndKnownCodingsAndNeverWithoutAConfiguration )
{
    // CCCAnalyzer::mMlConfig is static and shared, so the test saves it and puts it back; the
    // checks use EXPECT rather than ASSERT, so the restore is always reached.
    I3C::MultiLaneConfig* const saved = CCCAnalyzer::mMlConfig;
    // A local object whose address must not outlive the test, hence the restore at the end.
    I3C::MultiLaneConfig config;
    CCCAnalyzer::mMlConfig = &config;
    for( U8 coding : { 0, 1, 3 } )
        EXPECT_EQ( CCCB_MLANE::CodingTarget( 0x23, coding ), &config ) << int( coding );
    for( U8 coding : { 2, 4, 0xFF } )
        EXPECT_EQ( CCCB_MLANE::CodingTarget( 0x23, coding ), nullptr ) << int( coding );
    // With defining byte 0x22, even a known coding gets no target.
    EXPECT_EQ( CCCB_MLANE::CodingTarget( 0x22, 1 ), nullptr );
    // A dispatcher that has gone clears the pointer; MLANE then writes nothing.
    CCCAnalyzer::mMlConfig = nullptr;
    EXPECT_EQ( CCCB_MLANE::CodingTarget( 0x23, 1 ), nullptr );
    CCCAnalyzer::mMlConfig = saved;
}

TEST( BtMlane, BroadcastFramesAndLogLines )
{
    BtWaveform bus( cSampleRate, cSclHz, 0, BtWaveform::IdleBus );
    // 0x2D opens the broadcast MLANE; the defining byte 0x23 and then the coding follow as data.
    BroadcastCommand( bus, 0x2D );
    bus.Write( 0x23 );
    bus.Write( 0x03 );
    StopBus( bus );
    BroadcastCommand( bus, 0x2D ); // a defining byte alone completes the command
    bus.Write( 0x23 );
    StopBus( bus );
    BroadcastCommand( bus, 0x2D );
    bus.Write( 0x23 );
    bus.Write( 0x02 ); // not a coding: shown, not written
    StopBus( bus );
    const DecodeResult result = RunBt( bus, 0, 0 );

    std::vector<std::string> expected = After( { "DATA", "DATA", "STOP" } );
    Append( expected, After( { "DATA", "STOP" } ) );
    Append( expected, After( { "DATA", "DATA", "STOP" } ) );
    EXPECT_EQ( Types( result ), expected );
    // Frame 4 is the coding byte of the first command: START, BC ADDR, CCC CMD, then 0x23 at 3 and
    // 0x03 at 4.
    EXPECT_EQ( result.bubbles.at( 4 ), ( std::vector<std::string>{ "0x03", "[0x03]", "DATA[0x03]", "Data:[0x03]" } ) );
    // Coding 2 in the third command raises no error marker either.
    EXPECT_EQ( CountMarkers( result, AnalyzerResults::X ), 0u );
    EXPECT_TRUE( Logged( "[CheckEvent] B MLANE - HDR-BT broadcast coding set to 3." ) );
    EXPECT_TRUE( Logged( "[CheckEvent] B MLANE - DecDefiningByte - Next event is a STOP or START condition." ) );
    EXPECT_FALSE( Logged( "coding set to 2." ) );
}

TEST( BtMlane, DirectForTwoTargetsThenBroadcastAddressEndsTheCommand )
{
    // A lane argument of 1 gives the bus one lane besides SDA, enough for the dual-lane message to
    // 0x2A.
    BtWaveform bus( cSampleRate, cSclHz, 1, BtWaveform::IdleBus );
    BroadcastCommand( bus, 0x9D );
    bus.Write( 0x23 );
    bus.Start();
    bus.Address( 0x2A, false );
    bus.Write( 0x01 );
    bus.Start();
    bus.Address( 0x2B, false );
    bus.Write( 0x00 );
    // A repeated START and the broadcast address end the command; ENTHDR3 follows on it.
    bus.Start();
    bus.Address( 0x7E, false );
    bus.Write( 0x23 );
    bus.EnterHdr();
    const BtMessage message = BtWaveform::Message( 0x2A, false, false, { 1, 2, 3, 4 } );
    // 0x2A was given coding 1, so its message goes out on two lanes.
    bus.Send( message, 2 );
    bus.ExitAndStop();
    const DecodeResult result = RunBt( bus, 0, 0 );

    const std::vector<std::string> reference = Reference( message );
    // These 13 frames come first: 3 CCC, 1 defining byte, 3 for each of the two targets and 3 for
    // the closing broadcast, so the HDR-BT rows begin at index 13.
    std::vector<std::string> expected =
        After( { "DATA", "R-START", "ADDRESS", "DATA", "R-START", "ADDRESS", "DATA", "R-START", "I3C BC ADDR",
                 "CCC CMD" } );
    for( const std::string& row : reference )
        expected.push_back( row.substr( 0, row.find( '{' ) ) );
    Append( expected, { "BT HDR EXIT", "BT STOP" } );
    EXPECT_EQ( Types( result ), expected );
    EXPECT_EQ( Rendered( result ).at( 13 ), reference.at( 0 ) );
    // Index 13 + 7 skips the seven header rows to reach the first transition byte.
    EXPECT_EQ( Rendered( result ).at( 13 + 7 ), reference.at( 7 ) ); // the transition byte, read on two lanes
    EXPECT_TRUE( Logged( "[CheckEvent] D MLANE - HDR-BT coding for addr 0x2A set to 1." ) );
    EXPECT_TRUE( Logged( "[CheckEvent] D MLANE - HDR-BT coding for addr 0x2B set to 0." ) );
    EXPECT_TRUE( Logged( "[CheckEvent] D MLANE - Start + I3C Broadcast Address -> Completed sequence." ) );
}

TEST( BtMlane, DirectWithoutItsDataByteIsAnErrorAndChangesNothing )
{
    BtWaveform bus( cSampleRate, cSclHz, 1, BtWaveform::IdleBus );
    BroadcastCommand( bus, 0x9D );
    bus.Write( 0x23 );
    bus.Start();
    bus.Address( 0x2A, false );
    bus.Start(); // no coding byte for 0x2A
    // The single X marker is expected exactly at this repeated START, where 0x2A's coding byte is
    // missing.
    const U64 cut = bus.LastCondition();
    bus.Address( 0x2B, false );
    bus.Write( 0x01 );
    StopBus( bus );
    // 0x23 here is the ENTHDR3 broadcast, the same command EnterHdrBt sends.
    BroadcastCommand( bus, 0x23 );
    bus.EnterHdr();
    const BtMessage message = BtWaveform::Message( 0x2A, false, false, { 1, 2, 3, 4 } );
    bus.Send( message, 1 ); // 0x2A keeps the default: one lane
    bus.ExitAndStop();
    const DecodeResult result = RunBt( bus, 0, 0 );

    std::vector<size_t> xs;
    for( const auto& marker : result.markers )
        if( marker.kind == AnalyzerResults::X )
            xs.push_back( marker.sample );
    EXPECT_EQ( xs, std::vector<size_t>{ size_t( cut ) } );
    const std::vector<std::string> reference = Reference( message );
    const std::vector<std::string> rows = Rendered( result );
    ASSERT_GE( rows.size(), reference.size() + 2 );
    // The message rows end two rows before the end, which leaves room for the exit and stop rows.
    EXPECT_EQ( std::vector<std::string>( rows.end() - long( reference.size() + 2 ), rows.end() - 2 ), reference );
}
