// Whole single-lane HDR-BT messages from the start of a capture in HDR-BT mode: frames,
// FrameV2 fields, bubbles and export lines.
#include "BtTestSupport.h"
#include <gtest/gtest.h>

using namespace bttest;

namespace
{
// Returns `count` bytes rising by 3 from `first`; the cast wraps each value modulo 256, so long
// payloads cycle instead of overflowing.
std::vector<U8> Payload( int count, U8 first )
{
    std::vector<U8> bytes;
    for( int i = 0; i < count; ++i )
        bytes.push_back( static_cast<U8>( first + 3 * i ) );
    return bytes;
}

// Any block name other than "HEADER" or "DATA" maps to the "BT CRC" frame type, so callers must
// spell the first two exactly.
std::string Row( const std::string& block, U8 byte, const std::string& info, const std::string& error = "" )
{
    const std::string type = block == "HEADER" ? "BT HEADER" : block == "DATA" ? "BT DATA" : "BT CRC";
    return ByteRow( type, block, byte, info, error );
}

// `detail` is appended with no separator, so any detail passed must begin with its own space, as "
// CTRL CRC16" does.
std::string Crc( int index, U8 byte, const std::string& detail = "" )
{
    return Row( "CRC", byte, "HDR-BT CRC Block [" + std::to_string( index ) + "]=" + Hex( byte ) + detail );
}

// Every export line carries what the frame's FrameV2 record carries.
void ExpectExportMatchesTable( const DecodeResult& result )
{
    const std::vector<std::string> lines = ExportLines( result );
    ASSERT_EQ( lines.size(), result.table.size() + 1 );
    EXPECT_EQ( lines[ 0 ], "Index,Frame Type,Time [s],T-bit,W/R,Parity,Data,Info,DDR Preamble Value,DDR Data,"
                           "DDR Parity Value,DDR R/W,DDR Info,DDR Error,BT Block,BT Data,BT Info,BT Error" );
    for( size_t i = 0; i < result.table.size(); ++i )
    {
        // Keys a frame does not carry stay empty, which is what ExportLine expects for a blank
        // column.
        std::string fields[ 4 ];
        static const char* const cKeys[ 4 ] = { "BT Block", "BT Data", "BT Info", "BT Error" };
        // When a key occurs more than once, the last field carrying it wins.
        for( const FrameV2::Field& field : result.table[ i ].frame.Fields() )
            for( int k = 0; k < 4; ++k )
                if( field.key == cKeys[ k ] )
                    fields[ k ] = field.text;
        EXPECT_EQ( lines[ i + 1 ],
                   ExportLine( result, i, result.table[ i ].type, fields[ 0 ], fields[ 1 ], fields[ 2 ], fields[ 3 ] ) );
    }
}
}

// Payload( 38, 0x10 ) yields 38 bytes, so the data splits into one full block of 32 and a LAST
// block of 6, as the LEN=6 row expects; the rows come to 7 header, 1 transition, 32 data, 1
// transition, 6 data and 6 CRC, 53 in all.
TEST( BtMessage, Crc16WriteWithFullAndLastBlock )
{
    const std::vector<U8> payload = Payload( 38, 0x10 );
    const BtMessage message = BtWaveform::Message( 0x50, false, false, payload );
    BtWaveform bus( cSampleRate, cSclHz );
    bus.Send( message );
    const DecodeResult result = RunBt( bus );

    // The CRC-16 goes out low byte first in CRC[1] and CRC[2]; CRC[3] and CRC[4] stay zero for
    // this CRC kind.
    const U16 crc = BtWaveform::Crc16( message.CoveredBytes() );
    std::vector<std::string> expected = {
        Row( "HEADER", 0xA0, "HDR-BT Header Block [0]=0xA0 Addr=0x50 W" ),
        Row( "HEADER", 0x01, "HDR-BT Header Block [1]=0x01 Cmd0" ),
        Row( "HEADER", 0x02, "HDR-BT Header Block [2]=0x02 Cmd1" ),
        Row( "HEADER", 0x03, "HDR-BT Header Block [3]=0x03 Cmd2" ),
        Row( "HEADER", 0x04, "HDR-BT Header Block [4]=0x04 Cmd3" ),
        Row( "HEADER", 0x00, "HDR-BT Header Block [5]=0x00 CTRL W CRC16" ),
        Row( "HEADER", 0x00, "HDR-BT Header Block [6]=0x00 TRN ACK" ),
        Row( "DATA", 0x0B, "HDR-BT Data Block [TC]=0x0B" ),
    };
    // blocks[0] holds the 32-byte full block; blocks[1] holds the 6-byte LAST block.
    Append( expected, DataRows( message.blocks[ 0 ].data ) );
    expected.push_back( Row( "DATA", 0x2F, "HDR-BT Data Block [TC]=0x2F LAST LEN=6" ) );
    Append( expected, DataRows( message.blocks[ 1 ].data ) );
    Append( expected, { Crc( 0, 0x08, " CTRL CRC16" ), Crc( 1, U8( crc ) ), Crc( 2, U8( crc >> 8 ) ), Crc( 3, 0 ),
                        Crc( 4, 0 ), Crc( 5, 0, " VERIFY ACK OK" ) } );
    EXPECT_EQ( Rendered( result ), expected );

    // Flags word for word: only the transition bytes carry one (0x80).
    ASSERT_EQ( result.frames.size(), expected.size() );
    // Frame 7 is the first transition byte, right after the seven header bytes.
    EXPECT_EQ( result.frames[ 7 ].mFlags, 0x80 );
    // Transition bytes carry 0xFF above the byte value, while data bytes carry their position in
    // the block there, e.g. byte 31 gives (31 << 8) | value.
    EXPECT_EQ( result.frames[ 7 ].mData1, 0xFF0Bu );
    EXPECT_EQ( result.frames[ 8 + 31 ].mData1, ( 31u << 8 ) | message.blocks[ 0 ].data[ 31 ] );
    EXPECT_EQ( result.frames.back().mFlags, 0 );

    // Each bubble list runs from the shortest label to the longest, ending with the full info
    // text.
    EXPECT_EQ( result.bubbles[ 0 ], ( std::vector<std::string>{ "0xA0", "H[0]=0xA0", "HDR-BT H[0]=0xA0",
                                                                 "HDR-BT Header Block [0]=0xA0 Addr=0x50 W" } ) );
    // Bubble 40 is the LAST transition byte: 7 header + 1 transition + 32 data = 40.
    EXPECT_EQ( result.bubbles[ 40 ][ 1 ], "D[TC]=0x2F" );
    EXPECT_EQ( result.bubbles.back()[ 1 ], "CRC[5]=0x00" );
    ExpectExportMatchesTable( result );
    const std::vector<std::string> lines = ExportLines( result );
    // lines[1] is frame 0 because lines[0] is the header.
    EXPECT_EQ( lines[ 1 ], ExportLine( result, 0, "BT HEADER", "HEADER", "0xA0",
                                       "HDR-BT Header Block [0]=0xA0 Addr=0x50 W", "" ) );
    EXPECT_EQ( lines.back(),
               ExportLine( result, expected.size() - 1, "BT CRC", "CRC", "0x00", "HDR-BT CRC Block [5]=0x00 VERIFY ACK OK",
                           "" ) );
}

TEST( BtMessage, Crc32ReadWithDelayThenTwoBlocks )
{
    // The command bytes 0x80, 0, 0, 0 show up as Cmd0..Cmd3 in the expected header rows.
    BtMessage message = BtWaveform::Message( 0x2A, true, true, Payload( 34, 0x80 ), { { 0x80, 0x00, 0x00, 0x00 } } );
    message.header = BtWaveform::Header( 0x2A, true, { { 0x80, 0x00, 0x00, 0x00 } }, true, true );
    // The DELAY block carries no data, so the payload moves to blocks[1] and blocks[2].
    message.blocks.insert( message.blocks.begin(), BtMessage::Block{ BtWaveform::TransitionDelay(), {} } );
    // SealCrc runs after the block list changes, and CoveredBytes below is taken from the same
    // final message.
    message.SealCrc();
    BtWaveform bus( cSampleRate, cSclHz );
    bus.Send( message );
    const DecodeResult result = RunBt( bus );

    // The CRC-32 goes out low byte first across CRC[1] to CRC[4].
    const U32 crc = BtWaveform::Crc32( message.CoveredBytes() );
    std::vector<std::string> expected = {
        Row( "HEADER", 0x55, "HDR-BT Header Block [0]=0x55 Addr=0x2A R" ),
        Row( "HEADER", 0x80, "HDR-BT Header Block [1]=0x80 Cmd0" ),
        Row( "HEADER", 0x00, "HDR-BT Header Block [2]=0x00 Cmd1" ),
        Row( "HEADER", 0x00, "HDR-BT Header Block [3]=0x00 Cmd2" ),
        Row( "HEADER", 0x00, "HDR-BT Header Block [4]=0x00 Cmd3" ),
        Row( "HEADER", 0x03, "HDR-BT Header Block [5]=0x03 CTRL R CRC32" ),
        Row( "HEADER", 0x00, "HDR-BT Header Block [6]=0x00 TRN ACK" ),
        Row( "DATA", 0x13, "HDR-BT Data Block [TC]=0x13 DELAY", "DELAY" ),
        Row( "DATA", 0x0B, "HDR-BT Data Block [TC]=0x0B" ),
    };
    Append( expected, DataRows( message.blocks[ 1 ].data ) );
    // Payload( 34, ... ) leaves 2 bytes after the 32-byte block, hence LEN=2.
    expected.push_back( Row( "DATA", 0x07, "HDR-BT Data Block [TC]=0x07 LAST LEN=2" ) );
    Append( expected, DataRows( message.blocks[ 2 ].data ) );
    Append( expected, { Crc( 0, 0x20, " CTRL CRC32" ), Crc( 1, U8( crc ) ), Crc( 2, U8( crc >> 8 ) ),
                        Crc( 3, U8( crc >> 16 ) ), Crc( 4, U8( crc >> 24 ) ), Crc( 5, 0, " VERIFY ACK OK" ) } );
    EXPECT_EQ( Rendered( result ), expected );
    ASSERT_EQ( result.frames.size(), expected.size() );
    // A DELAY transition in a read carries 0xC0, against 0x80 for a plain transition byte.
    EXPECT_EQ( result.frames[ 7 ].mFlags, 0xC0 );
    ExpectExportMatchesTable( result );
}

TEST( BtMessage, BlockThenTermWhichEndsTheDataAndIsCovered )
{
    // A DELAY-shaped 0x13 announces a delay only in a read transfer: in a write a 32-byte
    // block follows and the byte is covered. Its detail still reads DELAY, without the flag.
    const std::pair<U8, std::string> firstTransitions[] = { { BtWaveform::TransitionMore(), "" },
                                                            { BtWaveform::TransitionDelay(), " DELAY" } };
    for( const auto& first : firstTransitions )
    {
        // The 32-byte payload fills exactly one block, so the TERM block pushed below has no data
        // of its own.
        BtMessage message = BtWaveform::Message( 0x50, false, false, Payload( 32, 0x01 ) );
        message.blocks[ 0 ].transition = first.first;
        message.blocks.push_back( BtMessage::Block{ BtWaveform::TransitionTerm(), {} } );
        message.SealCrc();
        BtWaveform bus( cSampleRate, cSclHz );
        bus.Send( message );
        const DecodeResult result = RunBt( bus );

        const std::vector<std::string> rows = Rendered( result );
        // 7 header + 1 transition + 32 data + 1 TERM + 6 CRC = 47 rows.
        ASSERT_EQ( rows.size(), 7u + 1 + 32 + 1 + 6 );
        EXPECT_EQ( rows[ 7 ], Row( "DATA", first.first, "HDR-BT Data Block [TC]=" + Hex( first.first ) + first.second ) );
        // 0x80 holds for both first transitions: in a write the DELAY-shaped byte gets no extra
        // flag.
        EXPECT_EQ( result.frames[ 7 ].mFlags, 0x80 );
        EXPECT_EQ( rows[ 8 ], DataRows( message.blocks[ 0 ].data )[ 0 ] );
        EXPECT_EQ( rows[ 40 ], Row( "DATA", 0x09, "HDR-BT Data Block [TC]=0x09 TERM", "TERM" ) );
        // The TERM transition byte carries 0xA0.
        EXPECT_EQ( result.frames[ 40 ].mFlags, 0xA0 );
        EXPECT_EQ( rows[ 41 ], Crc( 0, 0x08, " CTRL CRC16" ) );
        EXPECT_EQ( rows.back(), Crc( 5, 0, " VERIFY ACK OK" ) );
        EXPECT_EQ( ExportLines( result ).at( 41 ),
                   ExportLine( result, 40, "BT DATA", "DATA", "0x09", "HDR-BT Data Block [TC]=0x09 TERM", "TERM" ) );
    }
}

TEST( BtMessage, ByteSpansFromFirstRisingToLastFallingEdgeWithArrows )
{
    BtWaveform bus( cSampleRate, cSclHz );
    // A lone byte with no header produces exactly the eight SCL edges checked below.
    bus.Byte( 0x8D );
    const Capture capture = bus.ToCapture();
    const std::vector<U64>& scl = capture.channels[ 0 ].transitions;
    ASSERT_EQ( scl.size(), 8u );
    const DecodeResult result = RunBt( bus );

    ASSERT_EQ( result.frames.size(), 1u );
    EXPECT_EQ( result.frames[ 0 ].mData1, 0x8Du ); // SDA 1,0,1,1,0,0,0,1: the first bit is bit 0
    EXPECT_EQ( U64( result.frames[ 0 ].mStartingSampleInclusive ), scl[ 0 ] );
    EXPECT_EQ( U64( result.frames[ 0 ].mEndingSampleInclusive ), scl[ 7 ] );
    // One arrow is expected per SCL edge, alternating up and down starting with an up arrow at the
    // first edge.
    std::vector<std::pair<U64, int>> arrows, expected;
    for( const standin::StoredMarker& marker : result.markers )
        arrows.emplace_back( marker.sample, marker.kind );
    for( size_t i = 0; i < scl.size(); ++i )
        expected.emplace_back( scl[ i ], i % 2 == 0 ? AnalyzerResults::UpArrow : AnalyzerResults::DownArrow );
    EXPECT_EQ( arrows, expected );
}
