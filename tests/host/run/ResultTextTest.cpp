/*
 * Checks the text forms of a decode result: each table record as one JSON line with its fields in
 * the order added, and bubbles and markers as tab-separated lines.
 */
#include "ResultText.h"
#include <gtest/gtest.h>

TEST( ResultTextTest, TableRecordsAreJsonWithTheirFieldsInOrder )
{
    DecodeResult result;
    standin::StoredFrameV2 record{ "DATA", 10, 20, FrameV2() };
    record.frame.AddString( "Info", "say \"hi\"\\\n, ok" );
    // A byte is written as a decimal number, so 0xA5 becomes 165.
    record.frame.AddByte( "Data", 0xA5 );
    record.frame.AddBoolean( "Ok", false );
    record.frame.AddDouble( "MHz", 0.5 );
    record.frame.AddInteger( "Count", -3 );
    result.table.push_back( record );
    EXPECT_EQ( TableText( result ), "{\"type\":\"DATA\",\"start\":10,\"end\":20,\"fields\":{\"Info\":\"say \\\"hi\\\"\\\\\\u000a, ok\","
                                    "\"Data\":165,\"Ok\":false,\"MHz\":0.5,\"Count\":-3}}\n" );
}

TEST( ResultTextTest, BubblesAndMarkersAreTabSeparatedLines )
{
    DecodeResult result;
    // The empty first bubble gives the line "0". In the second bubble, the tab, CR and LF each
    // become a space, so "x\r\ny" becomes "x  y".
    result.bubbles = { {}, { "0x52", "A[0x52]\tx\r\ny" } };
    result.channelNames = { "SCL", "SDA" };
    // Channel 5 has no name and is written "channel 5". Type 99 is written "Unknown".
    result.markers = { { 7, 8, Channel( 0, 1 ) }, { 9, 4, Channel( 0, 0 ) }, { 11, 6, Channel( 0, 5 ) }, { 12, 99, Channel( 0, 0 ) } };
    EXPECT_EQ( BubbleText( result ), "0\n1\t0x52\tA[0x52] x  y\n" );
    EXPECT_EQ( MarkerText( result ), "7\tStart\tSDA\n9\tUpArrow\tSCL\n11\tX\tchannel 5\n12\tUnknown\tSCL\n" );
}
