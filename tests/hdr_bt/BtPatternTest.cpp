// HDR restart and exit patterns at every point of a message: how each ends the message, what
// the next message or the SDR traffic after the exit decodes to.
#include "BtTestSupport.h"
#include <gtest/gtest.h>

using namespace bttest;

namespace
{
const std::string cRestartRow = "BT HDR R-START{BT Block=HDR R-START;BT Info=HDR Restart Pattern}";
const std::string cExitRow = "BT HDR EXIT{BT Block=HDR EXIT;BT Info=HDR Exit Pattern}";
const std::string cErrorRow = "BT ERROR{BT Block=ERROR;BT Info=Unknown Transaction detected}";
const std::string cStopRow = "BT STOP{BT Block=STOP}";

// 46 bytes: header 0..6 (byte 0 ends with SDA high, byte 6 low), transition 7, data 8..39,
// CRC block 40..45 (its verdict byte ends with SDA high).
BtMessage First()
{
    BtMessage message = BtWaveform::Message( 0x50, false, false, { 0x11, 0x22, 0x33, 0x44 } );
    message.crcBlock[ 5 ] = 0x80;
    return message;
}

BtMessage Second()
{
    return BtWaveform::Message( 0x31, true, true, { 0xC0, 0xFF, 0xEE }, { { 9, 8, 7, 6 } } );
}

std::vector<std::string> Head( const std::vector<std::string>& rows, size_t count )
{
    return std::vector<std::string>( rows.begin(), rows.begin() + long( count ) );
}

// Where a pattern may cut the first message: the bytes sent before it.
struct Cut
{
    const char* where;
    size_t bytes;
};
const Cut cCuts[] = {
    { "before any byte", 0 },      { "after header byte 0", 1 },   { "after the header", 7 },
    { "inside a data block", 9 },  { "after the data block", 40 }, { "inside the CRC block", 43 },
    { "after the CRC block", 46 },
};
bool InDataBlock( size_t bytes )
{
    return bytes > 8 && bytes < 40;
}
}

TEST( BtPatterns, RestartEndsTheMessageAndTheNextOneDecodesWhole )
{
    const std::vector<std::string> first = Reference( First() ), second = Reference( Second() );
    ASSERT_EQ( first.size(), 46u );
    for( const Cut& cut : cCuts )
    {
        SCOPED_TRACE( cut.where );
        BtWaveform bus( cSampleRate, cSclHz );
        bus.Send( First(), 1, cut.bytes );
        bus.Restart();
        bus.Send( Second() );
        const DecodeResult result = RunBt( bus );

        // A restart inside a data block leaves an error frame, and still starts the next message.
        std::vector<std::string> expected = Head( first, cut.bytes );
        expected.push_back( InDataBlock( cut.bytes ) ? cErrorRow : cRestartRow );
        Append( expected, second );
        EXPECT_EQ( Rendered( result ), expected );
    }
}

TEST( BtPatterns, RestartFrameSpansThePatternAndExports )
{
    BtWaveform bus( cSampleRate, cSclHz );
    bus.Send( First() );
    bus.Restart();
    bus.Send( Second() );
    const Capture capture = bus.ToCapture();
    const DecodeResult result = RunBt( bus );
    ASSERT_GT( result.frames.size(), 47u );

    // From the last falling edge of the verdict byte to the SCL rise that ends the pattern.
    const std::vector<U64>& scl = capture.channels[ 0 ].transitions;
    const size_t lastFall = 46 * 8 - 1;
    EXPECT_EQ( U64( result.frames[ 46 ].mStartingSampleInclusive ), scl[ lastFall ] );
    EXPECT_EQ( U64( result.frames[ 46 ].mEndingSampleInclusive ), scl[ lastFall + 1 ] );
    EXPECT_EQ( result.frames[ 46 ].mType, 0x44 );
    EXPECT_EQ( result.bubbles[ 46 ], ( std::vector<std::string>{ "HDRRES", "HDR Restart", "HDR Restart Pattern" } ) );
    EXPECT_EQ( ExportLines( result ).at( 47 ),
               ExportLine( result, 46, "BT HDR R-START", "HDR R-START", "", "HDR Restart Pattern", "" ) );
}

TEST( BtPatterns, BackToBackRestartsEachSpanTheirOwnPattern )
{
    BtWaveform bus( cSampleRate, cSclHz );
    bus.Send( First() );
    bus.Restart();
    bus.Restart();
    bus.Send( Second() );
    const Capture capture = bus.ToCapture();
    const DecodeResult result = RunBt( bus );

    std::vector<std::string> expected = Reference( First() );
    Append( expected, { cRestartRow, cRestartRow } );
    Append( expected, Reference( Second() ) );
    EXPECT_EQ( Rendered( result ), expected );
    // The second pattern begins at the SCL fall that ended the first.
    const std::vector<U64>& scl = capture.channels[ 0 ].transitions;
    const size_t firstRise = 46 * 8;
    ASSERT_GT( result.frames.size(), 48u );
    EXPECT_EQ( U64( result.frames[ 46 ].mStartingSampleInclusive ), scl[ firstRise - 1 ] );
    EXPECT_EQ( U64( result.frames[ 46 ].mEndingSampleInclusive ), scl[ firstRise ] );
    EXPECT_EQ( U64( result.frames[ 47 ].mStartingSampleInclusive ), scl[ firstRise + 1 ] );
    EXPECT_EQ( U64( result.frames[ 47 ].mEndingSampleInclusive ), scl[ firstRise + 2 ] );
}

TEST( BtPatterns, ExitAndStopReturnTheBusToSdr )
{
    const std::vector<std::string> first = Reference( First() );
    for( const Cut& cut : cCuts )
    {
        SCOPED_TRACE( cut.where );
        BtWaveform bus( cSampleRate, cSclHz );
        bus.Send( First(), 1, cut.bytes );
        bus.ExitAndStop();
        bus.Idle();
        bus.Start();
        bus.Address( 0x50, false );
        bus.Write( 0x5A );
        bus.Stop();
        bus.Idle();
        const DecodeResult result = RunBt( bus );

        std::vector<std::string> expected = Head( first, cut.bytes );
        expected.push_back( InDataBlock( cut.bytes ) ? cErrorRow : cExitRow );
        expected.push_back( cStopRow );
        const std::vector<std::string> rows = Rendered( result );
        ASSERT_EQ( rows.size(), expected.size() + 4 );
        EXPECT_EQ( Head( rows, expected.size() ), expected );

        // The SDR machine takes over at the STOP and decodes the private write after it.
        std::vector<std::string> sdr;
        for( size_t i = expected.size(); i < result.table.size(); ++i )
            sdr.push_back( result.table[ i ].type );
        EXPECT_EQ( sdr, ( std::vector<std::string>{ "START", "ADDRESS", "DATA", "STOP" } ) );
        EXPECT_EQ( result.bubbles.at( expected.size() + 1 ).back(), "Target Address [0x50] W + ACK" );
        const std::vector<std::string> lines = ExportLines( result );
        EXPECT_EQ( lines.at( expected.size() ), ExportLine( result, expected.size() - 1, "BT STOP", "STOP", "", "", "" ) );
    }
}

TEST( BtPatterns, StopMarkerAtTheStopAfterTheExit )
{
    BtWaveform bus( cSampleRate, cSclHz );
    bus.Send( First() );
    bus.ExitAndStop();
    const Capture capture = bus.ToCapture();
    const DecodeResult result = RunBt( bus );
    ASSERT_EQ( result.frames.size(), 48u );
    const U64 stop = capture.channels[ 1 ].transitions.back(); // SDA's rise under SCL high
    EXPECT_EQ( U64( result.frames.back().mStartingSampleInclusive ), stop );
    EXPECT_EQ( result.frames.back().mType, 0x45 );
    // No template list: the frame before it (the exit's) left nothing behind.
    EXPECT_EQ( result.frames.back().mData2, 0u );
    EXPECT_TRUE( result.bubbles.back().empty() );
    ASSERT_FALSE( result.markers.empty() );
    EXPECT_EQ( result.markers.back().sample, stop );
    EXPECT_EQ( result.markers.back().kind, AnalyzerResults::Stop );
}
