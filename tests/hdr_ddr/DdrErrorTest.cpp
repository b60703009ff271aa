// Failed checks and broken message structure: flags, "ERROR" texts, error frames, recovery.
#include "DdrTestBus.h"
#include <gtest/gtest.h>

using Strings = std::vector<std::string>;

namespace
{
// All tests here sample at 250 MHz and pass the same rate to DdrLine for the time column.
const U64 cRate = 250000000;
}

TEST( DdrErrors, ParityErrorIsFlaggedAndTheMessageGoesOn )
{
    DdrTestBus t( cRate );
    t.ddr.Command( false, 0x20, 0x50 );
    t.ddr.WordWithParity( 0x1234, 0x3 ); // the right parity is 0
    t.ddr.Word( 0x5678 );
    t.ddr.CrcWord();
    t.ddr.Restart(); // a CRC word is known as such by the pattern after it
    const DecodeResult r = t.Decode();

    ASSERT_EQ( ( Strings{ "DDR CMD", "DDR DATA", "DDR DATA", "DDR CRC", "DDR HDR R-START" } ), FrameTypes( r ) );
    // Only the word sent with the wrong parity carries flag 1; the words after it decode
    // unflagged, so one parity error does not end the message.
    EXPECT_EQ( ( std::vector<int>{ 0, 1, 0, 0 } ),
               ( std::vector<int>{ r.frames[ 0 ].mFlags, r.frames[ 1 ].mFlags, r.frames[ 2 ].mFlags,
                                   r.frames[ 3 ].mFlags } ) );
    const std::string info = "HDR-DDR Data Word: Preamble [0x3] Data Byte 0 [0x12] Data Byte 1 [0x34] Parity [0x3] ERROR";
    EXPECT_EQ( info, r.bubbles[ 1 ].back() );
    EXPECT_EQ( "DDR Error=\"Parity Error\"", FieldTexts( r.table[ 1 ] ).back() );
    // The export line keeps the preamble, the data and the received parity 0x3, with "Parity
    // Error" as its error column.
    EXPECT_EQ( DdrLine( 1, "DDR DATA", r.table[ 1 ].start, cRate, "0x3", "0x1234", "0x3", "", info, "Parity Error" ),
               ExportLines( r )[ 2 ] );
}

TEST( DdrErrors, ParityErrorOfCccCommandStaysOutOfTheExport )
{
    DdrTestBus t( cRate );
    t.ddr.Command( false, 0x00, 0x7E );
    t.ddr.WordWithParity( 0x0100, 0x3 ); // the right parity is 0
    t.ddr.CrcWord();
    t.ddr.Restart();
    const DecodeResult r = t.Decode();

    // A command to 0x7E splits into a CCC indicator frame and a CCC command frame, so the broken
    // parity lands on frame 1.
    ASSERT_EQ( ( Strings{ "DDR CCC IND", "DDR CCC CMD", "DDR CRC", "DDR HDR R-START" } ), FrameTypes( r ) );
    EXPECT_EQ( 1, r.frames[ 1 ].mFlags );
    EXPECT_EQ( "DDR Error=\"Parity Error\"", FieldTexts( r.table[ 1 ] ).back() );
    const std::string info = "HDR-DDR CCC Command Word: Preamble [0x3] CCC [0x01] Defining Byte [0x00] Parity [0x3] ERROR";
    // Unlike the data word case, the export's error column stays empty here, although the frame is
    // flagged and its FrameV2 record carries the error text.
    EXPECT_EQ( DdrLine( 1, "DDR CCC CMD", r.table[ 1 ].start, cRate, "0x3", "0x0100", "0x3", "", info, "" ),
               ExportLines( r )[ 2 ] );
}

TEST( DdrErrors, CrcWordChecks )
{
    struct Case
    {
        U8 token;
        bool goodCrc;
        U8 flags;
        const char* error;
    };
    // Flag bits per failure are 2 for a wrong CRC value, 4 for a token other than 0xC, and 6 for
    // both, whose error text joins the two with a dash, value first.
    const Case cases[] = { { 0xC, true, 0, "" },
                           { 0xC, false, 2, "CRC Value Error" },
                           { 0x5, true, 4, "CRC Token Error" },
                           { 0x5, false, 6, "CRC Value Error-CRC Token Error" } };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.error );
        DdrTestBus t( cRate );
        t.ddr.Command( false, 0x20, 0x50 );
        t.ddr.Word( 0x0000 );
        const U8 crc = t.ddr.PendingCrc();
        // The CRC over the command word and one 0x0000 data word is 0x12; the bad cases build on
        // it.
        EXPECT_EQ( 0x12, crc );
        // XOR with 0x04 flips one CRC bit, so the bad value sent is 0x16.
        t.ddr.CrcWord( c.token, c.goodCrc ? crc : crc ^ 0x04 );
        t.ddr.Exit();
        t.ddr.Stop();
        const DecodeResult r = t.Decode();

        ASSERT_EQ( ( Strings{ "DDR CMD", "DDR DATA", "DDR CRC", "DDR HDR EXIT", "DDR STOP" } ), FrameTypes( r ) );
        EXPECT_EQ( c.flags, r.frames[ 2 ].mFlags );
        char tok[ 8 ], val[ 8 ];
        // The token prints without padding and the CRC with two hex digits, e.g. "Token [0xC] CRC5
        // [0x12]".
        std::snprintf( tok, sizeof tok, "0x%X", c.token );
        std::snprintf( val, sizeof val, "0x%02X", c.goodCrc ? crc : crc ^ 0x04 );
        const std::string info = std::string( "HDR-DDR CRC Word: Preamble [0x1] Token [" ) + tok + "] CRC5 [" + val +
                                 "] " + ( c.flags ? "ERROR" : "OK" );
        EXPECT_EQ( info, r.bubbles[ 2 ].back() );
        EXPECT_EQ( std::string( "DDR Error=\"" ) + c.error + "\"", FieldTexts( r.table[ 2 ] ).back() );
        EXPECT_EQ( DdrLine( 2, "DDR CRC", r.table[ 2 ].start, cRate, "0x1", val, "", "", info, c.error ),
                   ExportLines( r )[ 3 ] );
    }
}

TEST( DdrErrors, AbortThenRestartStartsAFreshMessage )
{
    DdrTestBus t( cRate );
    t.ddr.Command( true, 0x05, 0x50 );
    t.ddr.Word( 0x1111 );
    const auto abort = t.ddr.Abort( 0x2 );
    // The restart after the abort opens a fresh message, which a new command word then starts.
    t.ddr.Restart();
    t.ddr.Command( false, 0x20, 0x50 );
    t.ddr.Word( 0x2222 );
    t.ddr.CrcWord(); // covers the new message only
    t.ddr.Restart();
    const DecodeResult r = t.Decode();

    ASSERT_EQ( ( Strings{ "DDR CMD", "DDR DATA", "DDR ABORT", "DDR HDR R-START", "DDR CMD", "DDR DATA", "DDR CRC",
                          "DDR HDR R-START" } ),
               FrameTypes( r ) );
    // Frame 6, the CRC word, must be unflagged, so the CRC the decoder checks against starts
    // afresh at the new command.
    EXPECT_EQ( 0, r.frames[ 6 ].mFlags );
    // The abort frame spans exactly the samples the abort pattern took, and mData1 holds its
    // preamble 2.
    EXPECT_EQ( S64( abort.start ), r.frames[ 2 ].mStartingSampleInclusive );
    EXPECT_EQ( S64( abort.end ), r.frames[ 2 ].mEndingSampleInclusive );
    EXPECT_EQ( 0x2u, r.frames[ 2 ].mData1 );
    EXPECT_EQ( ( Strings{ "Abort", "Aborted Transaction", "Aborted Transaction" } ), r.bubbles[ 2 ] );
    EXPECT_EQ( ( Strings{ "DDR Preamble=2", "DDR Info=\"Aborted Transaction\"" } ), FieldTexts( r.table[ 2 ] ) );
    EXPECT_EQ( DdrLine( 2, "DDR ABORT", abort.start, cRate, "0x2", "", "", "", "Aborted Transaction", "" ),
               ExportLines( r )[ 3 ] );
    // The aborted word's second bit gets its down arrow.
    bool arrow = false;
    // A down arrow must sit on the abort's last sample.
    for( const auto& m : r.markers )
        arrow = arrow || ( m.kind == AnalyzerResults::DownArrow && m.sample == abort.end );
    EXPECT_TRUE( arrow );
}

TEST( DdrErrors, IncompleteWordBeforeExit )
{
    DdrTestBus t( cRate );
    t.ddr.Command( false, 0x20, 0x50 );
    t.ddr.Word( 0x1234 );
    const auto partial = t.ddr.Bits( 0x2D, 6 );
    t.ddr.Exit();
    t.ddr.Stop();
    const DecodeResult r = t.Decode();

    ASSERT_EQ( ( Strings{ "DDR CMD", "DDR DATA", "DDR ERROR", "DDR HDR EXIT", "DDR STOP" } ), FrameTypes( r ) );
    // The six received bits, 0x2D, are kept in the error frame's mData1, and the frame spans only
    // those bits.
    EXPECT_EQ( 0x2Du, r.frames[ 2 ].mData1 );
    EXPECT_EQ( S64( partial.start ), r.frames[ 2 ].mStartingSampleInclusive );
    EXPECT_EQ( S64( partial.end ), r.frames[ 2 ].mEndingSampleInclusive );
    EXPECT_EQ( ( Strings{ "U", "Unknown", "Unknown Transaction detected" } ), r.bubbles[ 2 ] );
    EXPECT_EQ( ( Strings{ "DDR Info=\"Unknown Transaction detected\"" } ), FieldTexts( r.table[ 2 ] ) );
    EXPECT_EQ( DdrLine( 2, "DDR ERROR", partial.start, cRate, "", "", "", "", "Unknown Transaction detected", "" ),
               ExportLines( r )[ 3 ] );
    // No down arrow for the incomplete word's last falling edge.
    for( const auto& m : r.markers )
        EXPECT_FALSE( m.kind == AnalyzerResults::DownArrow && m.sample == partial.end );
}

TEST( DdrErrors, CrcWordWithoutCommandIsAnError )
{
    DdrTestBus t( cRate );
    t.ddr.Command( false, 0x20, 0x50 );
    t.ddr.CrcWord();
    t.ddr.Restart();
    t.ddr.CrcWord(); // no command word opened this message
    t.ddr.Restart();
    t.ddr.Command( false, 0x20, 0x50 );
    t.ddr.Word( 0x1234 );
    t.ddr.CrcWord();
    t.ddr.Exit();
    t.ddr.Stop();
    const DecodeResult r = t.Decode();

    // The CRC word after a restart, with no command word before it, decodes as an error frame
    // between the two restarts; the message after it decodes as normal.
    EXPECT_EQ( ( Strings{ "DDR CMD", "DDR CRC", "DDR HDR R-START", "DDR ERROR", "DDR HDR R-START", "DDR CMD", "DDR DATA",
                          "DDR CRC", "DDR HDR EXIT", "DDR STOP" } ),
               FrameTypes( r ) );
    // Frame 7 is the last message's CRC word and must be clean, so nothing from the broken message
    // carries into it.
    EXPECT_EQ( 0, r.frames[ 7 ].mFlags );
}

TEST( DdrErrors, PreambleIsShownNeverChecked )
{
    // Preambles a controller would not send here (a command with 2, a data word with 1, a CRC
    // word with 3): each is shown as it came, and no check fails for it.
    DdrTestBus t( cRate );
    t.ddr.Command( false, 0x20, 0x50, 0x2 );
    t.ddr.Word( 0x1234, 0x1 );
    t.ddr.CrcWord( 0x3 );
    t.ddr.Restart();
    const DecodeResult r = t.Decode();

    ASSERT_EQ( ( Strings{ "DDR CMD", "DDR DATA", "DDR CRC", "DDR HDR R-START" } ), FrameTypes( r ) );
    // No frame is flagged, though each preamble differs from the usual one.
    for( const Frame& f : r.frames )
        EXPECT_EQ( 0, f.mFlags );
    // The bubble shows the command's preamble as sent, 0x2, ahead of its command and address
    // bytes.
    EXPECT_EQ( "DDR [0x2][0x20][0x50][0x3]", r.bubbles[ 0 ][ 0 ] );
    EXPECT_EQ( "DDR [0x1][0x12][0x34][0x0]", r.bubbles[ 1 ][ 0 ] );
    EXPECT_EQ( "DDR Preamble=3", FieldTexts( r.table[ 2 ] ).front() );
}
