// Bubble texts, details and error words of stored HDR-BT frames, as the results side wraps
// them: the odd cases that whole messages do not reach.
#include "hdr_bt/I3cBTFrame.h"
#include <AnalyzerHelpers.h>
#include <gtest/gtest.h>

namespace
{
// Builds a frame as the decoder stores one, over samples 1000 to 1100: type, value in mData1, the
// address of the template list in mData2, error flags in mFlags.
Frame Stored( U8 type, U64 value, U8 flags, const I3C::TemplateList* list )
{
    Frame frame;
    frame.mStartingSampleInclusive = 1000;
    frame.mEndingSampleInclusive = 1100;
    frame.mType = type;
    frame.mData1 = value;
    // GetData2Length reports the size of the list whose address is stored here, as the first test
    // checks.
    frame.mData2 = reinterpret_cast<U64>( list );
    frame.mFlags = flags;
    return frame;
}

// The field after the last comma without the trailing newline: "...,TCTRL PAR-TERM\n" gives "TCTRL
// PAR-TERM", and a line ending in ",\n" gives an empty string.
std::string LastColumn( const std::string& line )
{
    return line.substr( line.rfind( ',' ) + 1, line.size() - line.rfind( ',' ) - 2 );
}

// One stored frame with the texts of its shortest and longest templates and the error column of
// its export line.
struct TextCase
{
    const char* what;
    U8 type;
    U64 value;
    U8 flags;
    const I3C::TemplateList* list;
    const char* shortest;
    const char* longest;
    const char* errors;
};

// mData1 carries the block index above the low byte: 0x543 is index 5 with byte 0x43, 0x1F5A is
// [31]=0x5A, and index 0xFF marks the transition byte, shown as [TC]; the flags add error words
// such as HDR PAR-NACK for 0x03.
const TextCase cTextCases[] = {
    { "address byte, read", 0x40, 0x0A1, 0, &I3cBT::cTextBTHeader, "0xA1", "HDR-BT Header Block [0]=0xA1 Addr=0x50 R", "" },
    { "first command byte", 0x40, 0x1C5, 0, &I3cBT::cTextBTHeader, "0xC5", "HDR-BT Header Block [1]=0xC5 Cmd0", "" },
    { "control byte", 0x40, 0x543, 0, &I3cBT::cTextBTHeader, "0x43", "HDR-BT Header Block [5]=0x43 CTRL R CRC32", "" },
    { "last header byte, parity and NACK", 0x40, 0x602, 0x03, &I3cBT::cTextBTHeader, "0x02",
      "HDR-BT Header Block [6]=0x02 TRN NACK", "HDR PAR-NACK" },
    { "LAST transition", 0x41, 0xFF07, 0x80, &I3cBT::cTextBTData, "0x07", "HDR-BT Data Block [TC]=0x07 LAST LEN=2", "" },
    { "TERM transition", 0x41, 0xFF09, 0xA0, &I3cBT::cTextBTData, "0x09", "HDR-BT Data Block [TC]=0x09 TERM", "TERM" },
    { "DELAY with a parity fault", 0x41, 0xFF13, 0xC4, &I3cBT::cTextBTData, "0x13", "HDR-BT Data Block [TC]=0x13 DELAY",
      "TCTRL PAR-DELAY" },
    // The detail reads the byte alone: DELAY in a write transfer, LAST with TERM.
    { "DELAY-shaped byte of a write", 0x41, 0xFF13, 0x80, &I3cBT::cTextBTData, "0x13",
      "HDR-BT Data Block [TC]=0x13 DELAY", "" },
    { "LAST and TERM", 0x41, 0xFF35, 0xA0, &I3cBT::cTextBTData, "0x35", "HDR-BT Data Block [TC]=0x35 LAST LEN=8", "TERM" },
    { "last data byte", 0x41, 0x1F5A, 0, &I3cBT::cTextBTData, "0x5A", "HDR-BT Data Block [31]=0x5A", "" },
    { "CRC control", 0x42, 0x020, 0, &I3cBT::cTextBTCRC, "0x20", "HDR-BT CRC Block [0]=0x20 CTRL CRC32", "" },
    { "CRC value byte", 0x42, 0x3AB, 0, &I3cBT::cTextBTCRC, "0xAB", "HDR-BT CRC Block [3]=0xAB", "" },
    { "verdict, both faults", 0x42, 0x502, 0x18, &I3cBT::cTextBTCRC, "0x02", "HDR-BT CRC Block [5]=0x02 VERIFY NACK ERROR",
      "CRC-VERIFY" },
    { "verdict, agreed", 0x42, 0x500, 0, &I3cBT::cTextBTCRC, "0x00", "HDR-BT CRC Block [5]=0x00 VERIFY ACK OK", "" },
    { "exit", 0x43, 0x55, 0, &I3C::cTextHDRExit, "HDREXIT", "HDR Exit Pattern", "" },
    { "restart", 0x44, 0x55, 0, &I3C::cTextHDRRestart, "HDRRES", "HDR Restart Pattern", "" },
    { "error", 0x46, 0x55, 0, &I3cBT::cTextBTUnknown, "U", "Unknown Transaction detected", "" },
};
}

TEST( BtFrameText, BubblesDetailsAndErrorWords )
{
    for( const TextCase& c : cTextCases )
    {
        SCOPED_TRACE( c.what );
        I3cBTFrame frame( Stored( c.type, c.value, c.flags, c.list ) );
        // A frame with a template list is wanted; the STOP frame, which has none, is not, as the
        // last test checks.
        ASSERT_TRUE( frame.CheckIfFrameIsNeeded( c.type ) );
        ASSERT_EQ( frame.GetData2Length(), c.list->size() );
        // Template 0 is the shortest bubble text and the last template the longest.
        EXPECT_EQ( frame.ReplaceValueInBubbleString( 0 ), c.shortest );
        EXPECT_EQ( frame.ReplaceValueInBubbleString( U8( c.list->size() - 1 ) ), c.longest );
        // The 7 only fills the first column and the rate only sets the time column, neither of
        // which LastColumn reads.
        EXPECT_EQ( LastColumn( frame.GetLineForCSV( 7, 0, 100000000 ) ), c.errors );
    }
}

TEST( BtFrameText, MiddleTemplatesFillIndexAndByte )
{
    // The middle templates fill in index and byte, the short form first and then the one with the
    // HDR-BT prefix; for the transition byte the index reads [TC] in place of 0xFF.
    I3cBTFrame data( Stored( 0x41, 0x1F5A, 0, &I3cBT::cTextBTData ) );
    EXPECT_EQ( data.ReplaceValueInBubbleString( 1 ), "D[31]=0x5A" );
    EXPECT_EQ( data.ReplaceValueInBubbleString( 2 ), "HDR-BT D[31]=0x5A" );
    I3cBTFrame crc( Stored( 0x42, 0x412, 0, &I3cBT::cTextBTCRC ) );
    EXPECT_EQ( crc.ReplaceValueInBubbleString( 1 ), "CRC[4]=0x12" );
    I3cBTFrame transition( Stored( 0x41, 0xFF0B, 0x80, &I3cBT::cTextBTData ) );
    EXPECT_EQ( transition.ReplaceValueInBubbleString( 1 ), "D[TC]=0x0B" );
    EXPECT_EQ( transition.ReplaceValueInBubbleString( 3 ), "HDR-BT Data Block [TC]=0x0B" );
}

TEST( BtFrameText, ExportLinesOfEachShape )
{
    char time[ 128 ];
    // 1000 samples after sample 0 at 100000000 Hz: the time the starting sample 1000 of each frame
    // should export as.
    AnalyzerHelpers::GetTimeString( 1000, 0, 100000000, time, sizeof( time ) );
    const std::string t = time;
    struct
    {
        U8 type;
        U64 value;
        U8 flags;
        const I3C::TemplateList* list;
        std::string line;
    } cases[] = {
        { 0x40, 0x0A0, 0, &I3cBT::cTextBTHeader,
          "3,BT HEADER," + t + ",,,,,,,,,,,,HEADER,0xA0,HDR-BT Header Block [0]=0xA0 Addr=0x50 W,\n" },
        { 0x41, 0xFF09, 0xA4, &I3cBT::cTextBTData,
          "3,BT DATA," + t + ",,,,,,,,,,,,DATA,0x09,HDR-BT Data Block [TC]=0x09 TERM,TCTRL PAR-TERM\n" },
        { 0x43, 0x12, 0, &I3C::cTextHDRExit, "3,BT HDR EXIT," + t + ",,,,,,,,,,,,HDR EXIT,,HDR Exit Pattern,\n" },
        { 0x44, 0x12, 0, &I3C::cTextHDRRestart,
          "3,BT HDR R-START," + t + ",,,,,,,,,,,,HDR R-START,,HDR Restart Pattern,\n" },
        { 0x45, 0x12, 0, nullptr, "3,BT STOP," + t + ",,,,,,,,,,,,STOP,,,\n" },
        { 0x46, 0x12, 0, &I3cBT::cTextBTUnknown, "3,BT ERROR," + t + ",,,,,,,,,,,,ERROR,,Unknown Transaction detected,\n" },
        // A type outside the seven has no name and no block word.
        { 0x47, 0x12, 0, &I3cBT::cTextBTUnknown, "3,," + t + ",,,,,,,,,,,,,,Unknown Transaction detected,\n" },
    };
    // The type picks the name in the second column and the block word; the value byte is shown
    // only for header, data and CRC frames.
    for( const auto& c : cases )
    {
        I3cBTFrame frame( Stored( c.type, c.value, c.flags, c.list ) );
        EXPECT_EQ( frame.GetLineForCSV( 3, 0, 100000000 ), c.line );
    }
    // STOP carries no template list and is not wanted, yet it still gets an export line above.
    I3cBTFrame stop( Stored( 0x45, 0, 0, nullptr ) );
    EXPECT_FALSE( stop.CheckIfFrameIsNeeded( 0x45 ) );
}
