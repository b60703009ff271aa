// Faults inside a message only flag frames; decoding goes on to the end of the message.
#include "BtTestSupport.h"
#include <functional>
#include <gtest/gtest.h>

using namespace bttest;

namespace
{
// Header 0..6, transition 7, data 8..39, CRC block 40..45.
constexpr size_t cLastHeader = 6, cTransition = 7, cCrcControl = 40, cVerdict = 45;

// The "BT Error" value of a rendered record.
std::string ErrorField( const std::string& row )
{
    // 9 is the length of "BT Error="; the last character of the row, which closes the record, is
    // left out of the value.
    const size_t at = row.rfind( "BT Error=" ) + 9;
    return row.substr( at, row.size() - at - 1 );
}

// What a case changes in a good message before it is sent, the row that must show the fault, and
// that row's full rendering.
struct ErrorCase
{
    const char* what;
    std::function<void( BtMessage& )> spoil;
    size_t row;
    std::string expected;
};
}

TEST( BtErrors, EachFaultFlagsItsFrame )
{
    const std::string crcVerdict = "HDR-BT CRC Block [5]=";
    const ErrorCase cases[] = {
        { "header parity", []( BtMessage& m ) { m.header[ 5 ] ^= 0x80; }, cLastHeader,
          ByteRow( "BT HEADER", "HEADER", 0x00, "HDR-BT Header Block [6]=0x00 TRN ACK", "HDR PAR" ) },
        { "target NACKs the header", []( BtMessage& m ) { m.header[ 6 ] = 0x02; }, cLastHeader,
          ByteRow( "BT HEADER", "HEADER", 0x02, "HDR-BT Header Block [6]=0x02 TRN NACK", "NACK" ) },
        { "transition parity",
          []( BtMessage& m ) {
              // Flipping 0x08 turns the byte into the 0x0F of the expected row, so the good
              // transition byte is 0x07; the message is resealed with SealCrc before sending, as
              // in the next case.
              m.blocks[ 0 ].transition ^= 0x08;
              m.SealCrc();
          },
          cTransition, ByteRow( "BT DATA", "DATA", 0x0F, "HDR-BT Data Block [TC]=0x0F LAST LEN=2", "TCTRL PAR" ) },
        { "transition without bit 0",
          []( BtMessage& m ) {
              // 0x06 has bit 0 clear; the expected row reports this with the same TCTRL PAR word
              // as a parity fault.
              m.blocks[ 0 ].transition = 0x06;
              m.SealCrc();
          },
          cTransition, ByteRow( "BT DATA", "DATA", 0x06, "HDR-BT Data Block [TC]=0x06 LAST LEN=2", "TCTRL PAR" ) },
        { "CRC differs, target says ACK", []( BtMessage& m ) { m.crcBlock[ 1 ] ^= 0x5A; }, cVerdict,
          ByteRow( "BT CRC", "CRC", 0x00, crcVerdict + "0x00 VERIFY ACK ERROR", "CRC-VERIFY" ) },
        { "CRC differs, target says NACK",
          []( BtMessage& m ) {
              // A wrong CRC that the target NACKs: target and decoder agree, so only CRC is
              // flagged, whereas the ACK case above also gets VERIFY and a good CRC with NACK gets
              // VERIFY alone.
              m.crcBlock[ 2 ] ^= 0x01;
              m.crcBlock[ 5 ] = 0x02;
          },
          cVerdict, ByteRow( "BT CRC", "CRC", 0x02, crcVerdict + "0x02 VERIFY NACK ERROR", "CRC" ) },
        { "good CRC, target says NACK", []( BtMessage& m ) { m.crcBlock[ 5 ] = 0x02; }, cVerdict,
          ByteRow( "BT CRC", "CRC", 0x02, crcVerdict + "0x02 VERIFY NACK ERROR", "VERIFY" ) },
        { "CRC control with bit 2 set", []( BtMessage& m ) { m.crcBlock[ 0 ] = 0x04; }, cVerdict,
          ByteRow( "BT CRC", "CRC", 0x00, crcVerdict + "0x00 VERIFY ACK ERROR", "CRC" ) },
        { "CRC block names CRC-32 after a CRC-16 header", []( BtMessage& m ) { m.crcBlock[ 0 ] = 0x20; }, cVerdict,
          ByteRow( "BT CRC", "CRC", 0x00, crcVerdict + "0x00 VERIFY ACK ERROR", "CRC" ) },
        { "CRC block names CRC-32 after a CRC-16 header (control)", []( BtMessage& m ) { m.crcBlock[ 0 ] = 0x20; },
          cCrcControl, ByteRow( "BT CRC", "CRC", 0x20, "HDR-BT CRC Block [0]=0x20 CTRL CRC32" ) },
    };
    // Each case starts from the same good message to 0x50 carrying 0x11 and 0x22, hence LEN=2 in
    // the transition row.
    for( const ErrorCase& c : cases )
    {
        SCOPED_TRACE( c.what );
        BtMessage message = BtWaveform::Message( 0x50, false, false, { 0x11, 0x22 } );
        c.spoil( message );
        BtWaveform bus( cSampleRate, cSclHz );
        bus.Send( message );
        const DecodeResult result = RunBt( bus );
        const std::vector<std::string> rows = Rendered( result );
        // 7 header, 1 transition, 32 data and 6 CRC rows: no fault ends or shortens the message.
        ASSERT_EQ( rows.size(), 46u );
        EXPECT_EQ( rows[ c.row ], c.expected );
        // The fault stays on its own frame.
        for( size_t i = 0; i < rows.size(); ++i )
        {
            // The verdict row is left out of this check, as is the faulted row.
            if( i != c.row && i != cVerdict )
            {
                EXPECT_EQ( ErrorField( rows[ i ] ), "" ) << "row " << i;
            }
        }
        // Export line c.row + 1 holds frame c.row, since one line comes before the frames; its
        // last column holds the error word alone.
        const std::string line = ExportLines( result ).at( c.row + 1 );
        EXPECT_EQ( line.substr( line.rfind( ',' ) + 1 ), ErrorField( c.expected ) );
    }
}

TEST( BtErrors, CrcBlockFlagsWordForWord )
{
    // The flags byte of the verdict frame for the CRC cases above, as the host stores it.
    struct
    {
        // Verdict byte sent, mask flipped into CRC byte 4, and the flags expected on the verdict
        // frame.
        U8 verdict;
        U8 crcXor;
        U8 flags;
    } cases[] = { { 0x00, 0x00, 0x00 }, { 0x02, 0x00, 0x10 }, { 0x00, 0x01, 0x18 }, { 0x02, 0x01, 0x08 } };
    for( const auto& c : cases )
    {
        BtMessage message = BtWaveform::Message( 0x50, false, true, { 0x11, 0x22 } );
        message.crcBlock[ 4 ] ^= c.crcXor;
        message.crcBlock[ 5 ] = c.verdict;
        BtWaveform bus( cSampleRate, cSclHz );
        bus.Send( message );
        const DecodeResult result = RunBt( bus );
        ASSERT_EQ( result.frames.size(), 46u );
        // The verdict is the last frame; set beside the words of the first test, 0x10 goes with
        // VERIFY, 0x08 with CRC and 0x18 with both, and a good CRC with ACK gives 0.
        EXPECT_EQ( result.frames.back().mFlags, c.flags ) << int( c.verdict ) << "/" << int( c.crcXor );
        // mData1 holds the block index 5 above the verdict byte, so a NACK gives 0x502.
        EXPECT_EQ( result.frames.back().mData1, 0x500u | c.verdict );
    }
}
