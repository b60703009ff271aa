// HDR-BT entered from SDR through ENTHDR3 and left through the exit pattern, with the lane
// coding that the MLANE CCCs and the default setting select for each target.
#include "BtTestSupport.h"
#include "hdr_bt/I3cBTHighLevelStateMachine.h"
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace bttest;

namespace
{
// The expected rendered rows for the three patterns: the frame type followed by its FrameV2 fields
// in braces.
const std::string cExitRow = "BT HDR EXIT{BT Block=HDR EXIT;BT Info=HDR Exit Pattern}";
const std::string cStopRow = "BT STOP{BT Block=STOP}";
const std::string cRestartRow = "BT HDR R-START{BT Block=HDR R-START;BT Info=HDR Restart Pattern}";

// The third argument selects CRC-32; the same six-byte payload goes to each address.
BtMessage To( U8 address, bool read = false )
{
    return BtWaveform::Message( address, read, true, { 0x5A, 0xA5, 0x0F, 0xF0, 0x3C, 0xC3 } );
}

void EnterHdrBt( BtWaveform& bus )
{
    // 0x23 broadcast is ENTHDR3; EnterHdr then puts the bus into HDR-BT.
    BroadcastCommand( bus, 0x23 );
    bus.EnterHdr();
}

// Back in SDR after the exit: a private write of 0x5A to 0x28.
void SdrWrite( BtWaveform& bus )
{
    bus.Idle();
    bus.Start();
    bus.Address( 0x28, false );
    bus.Write( 0x5A );
    bus.Stop();
}

// Sends 0x9D and the defining byte, then for each target a repeated START, its write address and
// its coding byte, and finally a STOP.
void DirectMlane( BtWaveform& bus, U8 definingByte, const std::vector<std::pair<U8, U8>>& targets )
{
    BroadcastCommand( bus, 0x9D );
    bus.Write( definingByte );
    for( const auto& target : targets )
    {
        bus.Start();
        bus.Address( target.first, false );
        bus.Write( target.second );
    }
    StopBus( bus );
}

void BroadcastMlane( BtWaveform& bus, U8 definingByte, U8 coding )
{
    // 0x2D with the defining byte and one coding for all targets.
    BroadcastCommand( bus, 0x2D );
    bus.Write( definingByte );
    bus.Write( coding );
    StopBus( bus );
}

std::vector<std::string> Slice( const std::vector<std::string>& rows, size_t from, size_t count )
{
    // Past the end the slice comes back empty and near the end it comes back short, so a missing
    // row fails the comparison instead of reading out of range.
    if( from >= rows.size() )
        return {};
    return std::vector<std::string>( rows.begin() + long( from ), rows.begin() + long( std::min( rows.size(), from + count ) ) );
}

// The FrameV2 type names of `count` records from `from` on.
std::vector<std::string> Types( const DecodeResult& result, size_t from, size_t count )
{
    // The call must be qualified: inside this namespace the three-argument overload hides
    // bttest::Types.
    return Slice( bttest::Types( result ), from, count );
}

}

TEST( BtModeChange, Enthdr3ThenExitTwiceWithSdrBetween )
{
    BtWaveform bus( cSampleRate, cSclHz, 0, BtWaveform::IdleBus );
    EnterHdrBt( bus );
    bus.Send( To( 0x50 ) );
    bus.ExitAndStop();
    SdrWrite( bus );
    EnterHdrBt( bus );
    bus.Send( To( 0x31, true ) );
    bus.ExitAndStop();
    bus.Idle();
    const DecodeResult result = RunBt( bus, 0, 0 );

    const std::vector<std::string> first = Reference( To( 0x50 ) ), second = Reference( To( 0x31, true ) );
    const std::vector<std::string> rows = Rendered( result );
    size_t at = 0;
    // `at` walks the rendered rows and frame types in step, one section at a time.
    EXPECT_EQ( Types( result, at, 3 ), ( std::vector<std::string>{ "START", "I3C BC ADDR", "CCC CMD" } ) );
    at += 3;
    EXPECT_EQ( Slice( rows, at, first.size() ), first );
    at += first.size();
    EXPECT_EQ( Slice( rows, at, 2 ), ( std::vector<std::string>{ cExitRow, cStopRow } ) );
    at += 2;
    EXPECT_EQ( Types( result, at, 7 ),
               ( std::vector<std::string>{ "START", "ADDRESS", "DATA", "STOP", "START", "I3C BC ADDR", "CCC CMD" } ) );
    // at + 2 is the DATA frame of the SDR write, shown with its T-bit parity.
    EXPECT_EQ( result.bubbles.at( at + 2 ).back(), "DATA [0x5A] - T-bit: EVEN" );
    at += 7;
    EXPECT_EQ( Slice( rows, at, second.size() ), second );
    at += second.size();
    // Three rows are asked for but only two are expected, so any frame after the final stop makes
    // the slice longer and fails.
    EXPECT_EQ( Slice( rows, at, 3 ), ( std::vector<std::string>{ cExitRow, cStopRow } ) ); // and nothing after
}

TEST( BtModeChange, EveryVisitStartsAtTheEndOfTheEnthdr3 )
{
    // The same bus traffic twice over: each visit must decode alike, whatever the ENTHDR3's
    // T-bit left on SDA, with a pattern right at the start beginning at the SCL fall that ends
    // the T-bit.
    struct
    {
        const char* what;
        bool goodParity;
        bool restartFirst;
    } cases[] = { { "exit at once", true, false },
                  { "exit at once after a T-bit of the wrong parity", false, false },
                  { "restart at once, then a message", true, true },
                  { "restart at once after a T-bit of the wrong parity", false, true } };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.what );
        BtWaveform bus( cSampleRate, cSclHz, 0, BtWaveform::IdleBus );
        // Each entry is the time right after the ENTHDR3 data byte and its T-bit, where the first
        // HDR-BT pattern must begin.
        U64 entries[ 2 ];
        for( U64& entry : entries )
        {
            bus.Idle();
            bus.Start();
            bus.Address( 0x7E, false );
            // With goodParity false, the byte goes out with a T-bit of the wrong parity.
            bus.Write( 0x23, c.goodParity );
            entry = bus.Now();
            bus.EnterHdr();
            if( c.restartFirst )
            {
                bus.Restart();
                bus.Send( To( 0x50 ) );
            }
            bus.ExitAndStop();
            SdrWrite( bus );
        }
        bus.Idle();
        const DecodeResult result = RunBt( bus, 0, 0 );

        std::vector<std::string> visit = { "START", "I3C BC ADDR", "CCC CMD" };
        if( c.restartFirst )
        {
            visit.push_back( "BT HDR R-START" );
            for( const std::string& row : Reference( To( 0x50 ) ) )
                visit.push_back( row.substr( 0, row.find( '{' ) ) );
        }
        Append( visit, { "BT HDR EXIT", "BT STOP", "START", "ADDRESS", "DATA", "STOP" } );
        std::vector<std::string> expected = visit;
        Append( expected, visit );
        ASSERT_EQ( bttest::Types( result ), expected );
        for( int v = 0; v < 2; ++v )
        {
            // Each visit starts with the three CCC frames, so index 3 of a visit is its first
            // pattern, either R-START or EXIT.
            const Frame& pattern = result.frames.at( v * visit.size() + 3 );
            EXPECT_EQ( U64( pattern.mStartingSampleInclusive ), entries[ v ] ) << "visit " << v;
        }
        for( const standin::StoredMarker& marker : result.markers )
        {
            // The checks require no X or ErrorX marker at all, even in the wrong-parity cases.
            EXPECT_NE( marker.kind, AnalyzerResults::X ) << marker.sample;
            EXPECT_NE( marker.kind, AnalyzerResults::ErrorX ) << marker.sample;
        }
    }
}

TEST( BtModeChange, LeavingForHdrDdrIsOnlyLogged )
{
    // Built with every dependency null; only the log line is checked.
    I3cBTStateMachine machine( nullptr, nullptr, nullptr, {}, nullptr, nullptr );
    machine.ExitToNextMode( I3C::HdrDdr );
    const std::vector<std::string> lines = DebugLogLines();
    EXPECT_TRUE( std::any_of( lines.begin(), lines.end(), []( const std::string& line ) {
        // 23 is the length of "Unsupported mode change", so this tests that some line ends with
        // that phrase.
        return line.size() >= 23 && line.compare( line.size() - 23, 23, "Unsupported mode change" ) == 0;
    } ) );
}

TEST( BtModeChange, DirectMlaneSetsTheLanesOfItsTargetOnly )
{
    BtWaveform bus( cSampleRate, cSclHz, 1, BtWaveform::IdleBus );
    DirectMlane( bus, 0x23, { { 0x50, 0x01 } } );
    EnterHdrBt( bus );
    bus.Send( To( 0x50 ), 2 );
    bus.Restart();
    // 0x51 has no table entry, so its message goes out on one lane.
    bus.Send( To( 0x51 ), 1 ); // no entry: the default, one lane
    bus.Restart();
    bus.Send( To( 0x7E ), 1 ); // broadcast messages stay on SDA
    bus.ExitAndStop();
    const DecodeResult result = RunBt( bus, 0, 0 );

    // The MLANE frames: command, defining byte, repeated START, target, coding.
    EXPECT_EQ( Types( result, 0, 8 ), ( std::vector<std::string>{ "START", "I3C BC ADDR", "CCC CMD", "DATA",
                                                                   "R-START", "ADDRESS", "DATA", "STOP" } ) );
    // Frame 3 is the defining byte; frames 4 to 6 are the repeated START, the target address and
    // its coding.
    EXPECT_EQ( result.bubbles.at( 3 ), ( std::vector<std::string>{ "0x23", "[0x23]", "DEF BYT[0x23]",
                                                                   "Defining Byte:[0x23]" } ) );
    EXPECT_EQ( result.bubbles.at( 5 ).back(), "Target Address [0x50] W + ACK" );
    EXPECT_EQ( result.bubbles.at( 6 ), ( std::vector<std::string>{ "0x01", "[0x01]", "DATA[0x01]", "Data:[0x01]" } ) );

    std::vector<std::string> expected = Reference( To( 0x50 ) );
    expected.push_back( cRestartRow );
    Append( expected, Reference( To( 0x51 ) ) );
    expected.push_back( cRestartRow );
    Append( expected, Reference( To( 0x7E ) ) );
    Append( expected, { cExitRow, cStopRow } );
    // The decoded messages begin at row 11, after the 8 MLANE frames and the 3 frames of the
    // ENTHDR3; the extra row asked for makes anything after the stop fail.
    EXPECT_EQ( Slice( Rendered( result ), 11, expected.size() + 1 ), expected );
}

TEST( BtModeChange, CodingTableFollowsTheSettingAndTheLatestMlane )
{
    // Default setting dual lane. Which MLANE commands change the lanes of target 0x50, and to what.
    struct
    {
        const char* what;
        // Passed to RunBt; 0 is the I3C 1.0 case, where the MLANE commands must leave the lanes
        // unchanged.
        double version;
        std::function<void( BtWaveform& )> commands;
        int lanes;
    } cases[] = {
        { "setting alone", 2, []( BtWaveform& ) {}, 2 },
        { "direct single lane", 2, []( BtWaveform& b ) { DirectMlane( b, 0x23, { { 0x50, 0x00 } } ); }, 1 },
        { "broadcast quad erases the direct entry", 2,
          []( BtWaveform& b ) {
              DirectMlane( b, 0x23, { { 0x50, 0x00 } } );
              BroadcastMlane( b, 0x23, 0x03 );
          },
          4 },
        { "direct quad for two targets", 3,
          []( BtWaveform& b ) { DirectMlane( b, 0x23, { { 0x2A, 0x01 }, { 0x50, 0x03 } } ); }, 4 },
        { "unknown coding 2 is ignored", 2, []( BtWaveform& b ) { BroadcastMlane( b, 0x23, 0x02 ); }, 2 },
        { "other defining byte has no effect", 2, []( BtWaveform& b ) { BroadcastMlane( b, 0x24, 0x03 ); }, 2 },
        { "I3C 1.0 has no MLANE", 0, []( BtWaveform& b ) { BroadcastMlane( b, 0x23, 0x03 ); }, 2 },
    };
    const std::vector<std::string> reference = Reference( To( 0x50 ) );
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.what );
        // A lane argument of 3 gives the bus four lanes, enough for any case below.
        BtWaveform bus( cSampleRate, cSclHz, 3, BtWaveform::IdleBus );
        c.commands( bus );
        EnterHdrBt( bus );
        // The message goes out on the lanes each case expects, so its rows match the reference
        // only if the decoder picks that same count.
        bus.Send( To( 0x50 ), c.lanes );
        bus.ExitAndStop();
        // Setting 1 is the dual-lane default, which the cases fall back to when no MLANE takes
        // effect.
        const DecodeResult result = RunBt( bus, 1, 0, c.version );
        const std::vector<std::string> rows = Rendered( result );
        // Besides the message, at least the 3 ENTHDR3 frames and the 2 closing rows must be
        // present.
        ASSERT_GE( rows.size(), reference.size() + 5 );
        // The message rows sit directly before the exit and stop rows, whatever MLANE frames come
        // first.
        EXPECT_EQ( Slice( rows, rows.size() - reference.size() - 2, reference.size() ), reference );
        EXPECT_EQ( Slice( rows, rows.size() - 2, 2 ), ( std::vector<std::string>{ cExitRow, cStopRow } ) );
    }
}
