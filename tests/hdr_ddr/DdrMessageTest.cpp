// Whole HDR-DDR messages through the stand-in host: frames, samples, markers, bubble texts,
// FrameV2 fields and export lines.
#include "DdrTestBus.h"
#include <gtest/gtest.h>

using Strings = std::vector<std::string>;

namespace
{
const U64 cRate = 250000000;

// Collects the samples of one marker kind in the order the decoder stored them, so comparing
// against a built vector checks positions, order and that no extra markers of that kind exist.
std::vector<U64> MarkerSamples( const DecodeResult& result, int kind )
{
    std::vector<U64> samples;
    for( const auto& marker : result.markers )
        if( marker.kind == kind )
            samples.push_back( marker.sample );
    return samples;
}
}

// A write command with two data words, its CRC, the exit pattern and a STOP; the returned spans
// give the expected samples for every check below.
TEST( DdrMessage, PrivateWriteDecodesWithItsTextsFieldsAndExportLines )
{
    DdrTestBus t( cRate );
    const auto command = t.ddr.Command( false, 0x20, 0x50 );
    const auto data0 = t.ddr.Word( 0x1234 );
    const auto data1 = t.ddr.Word( 0xABCD );
    // The waveform's running CRC over the two data words must already be 0x08 here; crcInfo below
    // expects the decoder to report the same CRC5.
    EXPECT_EQ( 0x08, t.ddr.PendingCrc() );
    const auto crc = t.ddr.CrcWord();
    const auto exit = t.ddr.Exit();
    const auto stop = t.ddr.Stop();
    const DecodeResult r = t.Decode();

    // The frame count is asserted before indexing, because every check below reads frames, bubbles
    // and table rows 0 to 5 directly.
    ASSERT_EQ( ( Strings{ "DDR CMD", "DDR DATA", "DDR DATA", "DDR CRC", "DDR HDR EXIT", "DDR STOP" } ),
               FrameTypes( r ) );
    ASSERT_EQ( 6u, r.frames.size() );
    for( const Frame& f : r.frames )
        EXPECT_EQ( 0, f.mFlags );

    // Samples: a word runs from its first to its 20th edge, a CRC word to its 11th, a pattern
    // from the last SCL fall to the closing rise; a STOP lasts one sample.
    const std::pair<U64, U64> spans[] = { { command.start, command.end }, { data0.start, data0.end },
                                          { data1.start, data1.end },     { crc.start, crc.edges[ 10 ] },
                                          { exit.start, exit.end },       { stop.start, stop.start + 1 } };
    // Each frame is checked twice: as the signed samples of the Frame and as the unsigned start
    // and end of its FrameV2 table row.
    for( size_t i = 0; i < 6; ++i )
    {
        EXPECT_EQ( S64( spans[ i ].first ), r.frames[ i ].mStartingSampleInclusive ) << i;
        EXPECT_EQ( S64( spans[ i ].second ), r.frames[ i ].mEndingSampleInclusive ) << i;
        EXPECT_EQ( spans[ i ].first, r.table[ i ].start ) << i;
        EXPECT_EQ( spans[ i ].second, r.table[ i ].end ) << i;
    }
    // mData1 holds the whole 20-bit word: preamble 0x1 in bits 19-18, the 16 payload bits 0x20A0
    // (command 0x20 high, address 0x50 shifted left once gives 0xA0 low) in bits 17-2, parity 0x3
    // in bits 1-0.
    EXPECT_EQ( U64( 0x1 ) << 18 | 0x20A0 << 2 | 0x3, r.frames[ 0 ].mData1 );

    const std::string cmdInfo =
        "HDR-DDR Command Word: Preamble [0x1] W/R. [W] Command [0x20] Address [0x50] Parity [0x3] OK";
    const std::string data0Info = "HDR-DDR Data Word: Preamble [0x3] Data Byte 0 [0x12] Data Byte 1 [0x34] Parity [0x0] OK";
    const std::string data1Info = "HDR-DDR Data Word: Preamble [0x3] Data Byte 0 [0xAB] Data Byte 1 [0xCD] Parity [0x1] OK";
    const std::string crcInfo = "HDR-DDR CRC Word: Preamble [0x1] Token [0xC] CRC5 [0x08] OK";

    // Bubble texts run from shortest to longest; the longest equals the Info text that the FrameV2
    // field and the export line also carry.
    EXPECT_EQ( ( Strings{ "DDR [0x1][0x20][0x50][0x3]",
                          "DDR: Pre. [0x1] W/R. [W] Cmd. [0x20] Addr. [0x50] Par. [0x3] OK", cmdInfo } ),
               r.bubbles[ 0 ] );
    EXPECT_EQ( ( Strings{ "DDR [0x3][0x12][0x34][0x0]", "DDR: Pre. [0x3] DB0 [0x12] DB1 [0x34] Par. [0x0] OK", data0Info } ),
               r.bubbles[ 1 ] );
    EXPECT_EQ( ( Strings{ "DDR [0x3][0xAB][0xCD][0x1]", "DDR: Pre. [0x3] DB0 [0xAB] DB1 [0xCD] Par. [0x1] OK", data1Info } ),
               r.bubbles[ 2 ] );
    EXPECT_EQ( ( Strings{ "DDR [0x1][0xC][0x08]", "DDR: Pre. [0x1] Tok. [0xC] CRC5 [0x08] OK", crcInfo } ),
               r.bubbles[ 3 ] );
    // The exit pattern has fixed texts with no values in them.
    EXPECT_EQ( ( Strings{ "HDREXIT", "HDR Exit", "HDR Exit Pattern" } ), r.bubbles[ 4 ] );
    // The STOP frame gets no bubble text at all, and below it has no FrameV2 fields either.
    EXPECT_EQ( Strings{}, r.bubbles[ 5 ] );

    // Command words list Preamble, Command, Address, Parity and W/R as separate fields, numbers in
    // decimal (0x20 is 32, 0x50 is 80), with an empty Error when all checks pass.
    EXPECT_EQ( ( Strings{ "DDR Preamble=1", "DDR Command=32", "DDR Address=80", "DDR Parity=3", "DDR W/R=\"W\"",
                          "DDR Info=\"" + cmdInfo + "\"", "DDR Error=\"\"" } ),
               FieldTexts( r.table[ 0 ] ) );
    // A data word has no Command or Address fields; its 16 bits appear as one hex string instead.
    EXPECT_EQ( ( Strings{ "DDR Preamble=3", "DDR Data=\"0x1234\"", "DDR Parity=0", "DDR Info=\"" + data0Info + "\"",
                          "DDR Error=\"\"" } ),
               FieldTexts( r.table[ 1 ] ) );
    // The CRC word has no Parity field; its Data field carries the CRC5 value.
    EXPECT_EQ( ( Strings{ "DDR Preamble=1", "DDR Data=\"0x08\"", "DDR Info=\"" + crcInfo + "\"", "DDR Error=\"\"" } ),
               FieldTexts( r.table[ 3 ] ) );
    EXPECT_EQ( ( Strings{ "DDR Info=\"HDR Exit Pattern\"" } ), FieldTexts( r.table[ 4 ] ) );
    EXPECT_EQ( Strings{}, FieldTexts( r.table[ 5 ] ) );

    // One header line comes before the six frame lines, so frame i is at lines[i + 1].
    const Strings lines = ExportLines( r );
    ASSERT_EQ( 7u, lines.size() );
    // The command's export line shows the 16 payload bits as one value (0x20A0), not the command
    // and address separately.
    EXPECT_EQ( DdrLine( 0, "DDR CMD", command.start, cRate, "0x1", "0x20A0", "0x3", "W", cmdInfo, "" ), lines[ 1 ] );
    EXPECT_EQ( DdrLine( 1, "DDR DATA", data0.start, cRate, "0x3", "0x1234", "0x0", "", data0Info, "" ), lines[ 2 ] );
    EXPECT_EQ( DdrLine( 2, "DDR DATA", data1.start, cRate, "0x3", "0xABCD", "0x1", "", data1Info, "" ), lines[ 3 ] );
    // A CRC word's line leaves the parity and W/R columns empty.
    EXPECT_EQ( DdrLine( 3, "DDR CRC", crc.start, cRate, "0x1", "0x08", "", "", crcInfo, "" ), lines[ 4 ] );
    EXPECT_EQ( DdrLine( 4, "DDR HDR EXIT", exit.start, cRate, "", "", "", "", "HDR Exit Pattern", "" ), lines[ 5 ] );
    EXPECT_EQ( DdrLine( 5, "DDR STOP", stop.start, cRate, "", "", "", "", "", "" ), lines[ 6 ] );

    // An up arrow at every rising edge taken as a bit, a down arrow at every falling edge but
    // the CRC word's last one, a stop marker at the STOP.
    std::vector<U64> up, down;
    // Even edge indices are rising edges and odd ones falling, matching the order a word is
    // clocked in.
    for( const auto* span : { &command, &data0, &data1, &crc } )
        for( size_t i = 0; i < span->edges.size(); ++i )
            ( i % 2 ? down : up ).push_back( span->edges[ i ] );
    // The CRC word's last falling edge gets no arrow; since crc is the last span pushed, its final
    // odd edge is the last entry of down.
    down.pop_back();
    EXPECT_EQ( up, MarkerSamples( r, AnalyzerResults::UpArrow ) );
    EXPECT_EQ( down, MarkerSamples( r, AnalyzerResults::DownArrow ) );
    EXPECT_EQ( std::vector<U64>{ stop.start }, MarkerSamples( r, AnalyzerResults::Stop ) );
}

// A read message, a restart and a write message; the restart must leave the decoder ready for a
// fresh command word.
TEST( DdrMessage, ReadThenRestartThenNextMessage )
{
    DdrTestBus t( cRate );
    t.ddr.Command( true, 0x05, 0x50 );
    t.ddr.Word( 0xBEEF );
    t.ddr.CrcWord();
    t.ddr.Restart();
    t.ddr.Command( false, 0x05, 0x51 );
    t.ddr.Word( 0x0001, 0x2 );
    t.ddr.CrcWord();
    t.ddr.Exit();
    t.ddr.Stop();
    const DecodeResult r = t.Decode();

    ASSERT_EQ( ( Strings{ "DDR CMD", "DDR DATA", "DDR CRC", "DDR HDR R-START", "DDR CMD", "DDR DATA", "DDR CRC",
                          "DDR HDR EXIT", "DDR STOP" } ),
               FrameTypes( r ) );
    for( const Frame& f : r.frames )
        EXPECT_EQ( 0, f.mFlags );
    const std::string readInfo =
        "HDR-DDR Command Word: Preamble [0x1] W/R. [R] Command [0x85] Address [0x50] Parity [0x3] OK";
    // With the read bit set the command byte shows as 0x85: command 0x05 with 0x80 on top.
    EXPECT_EQ( ( Strings{ "DDR [0x1][0x85][0x50][0x3]", "DDR: Pre. [0x1] W/R. [R] Cmd. [0x85] Addr. [0x50] Par. [0x3] OK",
                          readInfo } ),
               r.bubbles[ 0 ] );
    EXPECT_EQ( ( Strings{ "HDRRES", "HDR Restart", "HDR Restart Pattern" } ), r.bubbles[ 3 ] );
    // W/R is the fifth field of a command word, as the field list in the write test shows.
    EXPECT_EQ( "DDR W/R=\"R\"", FieldTexts( r.table[ 0 ] )[ 4 ] );
    const Strings lines = ExportLines( r );
    // Header plus nine frames.
    ASSERT_EQ( 10u, lines.size() );
    EXPECT_EQ( DdrLine( 3, "DDR HDR R-START", r.table[ 3 ].start, cRate, "", "", "", "", "HDR Restart Pattern", "" ),
               lines[ 4 ] );
    EXPECT_EQ( DdrLine( 0, "DDR CMD", r.table[ 0 ].start, cRate, "0x1", "0x85A0", "0x3", "R", readInfo, "" ), lines[ 1 ] );
}

// A command word to 0x7E with command 0x00 is taken as a CCC indicator; code 0x01 has bit 7 clear,
// so the word after the CCC command word is CCC data. The write after the restart decodes as a
// plain command, so CCC state does not outlast the restart.
TEST( DdrMessage, BroadcastCcc )
{
    DdrTestBus t( cRate );
    t.ddr.Command( false, 0x00, 0x7E );
    t.ddr.CccCommand( 0x01, 0x00 );
    t.ddr.Word( 0x0F00 );
    t.ddr.CrcWord();
    t.ddr.Restart();
    t.ddr.Command( false, 0x20, 0x50 );
    t.ddr.CrcWord();
    t.ddr.Restart();
    const DecodeResult r = t.Decode();

    ASSERT_EQ( ( Strings{ "DDR CCC IND", "DDR CCC CMD", "DDR CCC DATA", "DDR CRC", "DDR HDR R-START", "DDR CMD",
                          "DDR CRC", "DDR HDR R-START" } ),
               FrameTypes( r ) );
    for( const Frame& f : r.frames )
        EXPECT_EQ( 0, f.mFlags );

    const std::string indInfo =
        "HDR-DDR CCC Indicator Word: Preamble [0x1] W/R. [W] Command [0x00] Address [0x7E] Parity [0x2] OK";
    const std::string cmdInfo = "HDR-DDR CCC Command Word: Preamble [0x3] CCC [0x01] Defining Byte [0x00] Parity [0x0] OK";
    const std::string dataInfo =
        "HDR-DDR CCC Data World: Preamble [0x3] Data Byte 0 [0x0F] Data Byte 1 [0x00] Parity [0x1] OK";
    EXPECT_EQ( ( Strings{ "HDR-DDR CCC Indicator",
                          "HDR-DDR CCC Ind.: Pre. [0x1] W/R. [W] Cmd. [0x00] Addr. [0x7E] Par. [0x2] OK", indInfo } ),
               r.bubbles[ 0 ] );
    EXPECT_EQ( ( Strings{ "HDR-DDR CCC Command", "HDR-DDR CCC Cmd.: Pre. [0x3] CCC [0x01] Def. Byte [0x00] Par. [0x0] OK",
                          cmdInfo } ),
               r.bubbles[ 1 ] );
    EXPECT_EQ( ( Strings{ "HDR-DDR CCC Data", "HDR-DDR CCC Data: Pre. [0x3] DB0 [0x0F] DB1 [0x00] Par. [0x1] OK", dataInfo } ),
               r.bubbles[ 2 ] );

    // The indicator's fields have the same layout as a command word's; 0x7E shows as 126.
    EXPECT_EQ( ( Strings{ "DDR Preamble=1", "DDR Command=0", "DDR Address=126", "DDR Parity=2", "DDR W/R=\"W\"",
                          "DDR Info=\"" + indInfo + "\"", "DDR Error=\"\"" } ),
               FieldTexts( r.table[ 0 ] ) );
    // The CCC command word's Data field holds the code in the high byte and the defining byte in
    // the low byte (0x0100).
    EXPECT_EQ( ( Strings{ "DDR Preamble=3", "DDR Data=\"0x0100\"", "DDR Parity=0", "DDR Info=\"" + cmdInfo + "\"",
                          "DDR Error=\"\"" } ),
               FieldTexts( r.table[ 1 ] ) );
    EXPECT_EQ( ( Strings{ "DDR Preamble=3", "DDR Data=\"0x0F00\"", "DDR Parity=1", "DDR Info=\"" + dataInfo + "\"",
                          "DDR Error=\"\"" } ),
               FieldTexts( r.table[ 2 ] ) );

    // The export shows command words' 16 data bits and leaves CCC data lines to their Info.
    const Strings lines = ExportLines( r );
    // The indicator's payload 0x00FC is command 0x00 above address 0x7E shifted left once.
    EXPECT_EQ( DdrLine( 0, "DDR CCC IND", r.table[ 0 ].start, cRate, "0x1", "0x00FC", "0x2", "W", indInfo, "" ),
               lines[ 1 ] );
    EXPECT_EQ( DdrLine( 1, "DDR CCC CMD", r.table[ 1 ].start, cRate, "0x3", "0x0100", "0x0", "", cmdInfo, "" ),
               lines[ 2 ] );
    // A CCC data line has empty value columns; only its Info text is filled in.
    EXPECT_EQ( DdrLine( 2, "DDR CCC DATA", r.table[ 2 ].start, cRate, "", "", "", "", dataInfo, "" ), lines[ 3 ] );
}

// Code 0x8D has bit 7 set, so after the CRC and restart the next command word is read as a
// selector for the target, not as a new message.
TEST( DdrMessage, DirectCccWithSelector )
{
    DdrTestBus t( cRate );
    t.ddr.Command( false, 0x00, 0x7E );
    t.ddr.CccCommand( 0x8D, 0x00 ); // a direct CCC: code bit 7 set
    t.ddr.CrcWord();
    t.ddr.Restart();
    t.ddr.Command( true, 0x00, 0x50 ); // the selector
    t.ddr.Word( 0x1234 );
    t.ddr.CrcWord();
    t.ddr.Exit();
    t.ddr.Stop();
    const DecodeResult r = t.Decode();

    ASSERT_EQ( ( Strings{ "DDR CCC IND", "DDR CCC CMD", "DDR CRC", "DDR HDR R-START", "DDR CCC SEL", "DDR CCC DATA",
                          "DDR CRC", "DDR HDR EXIT", "DDR STOP" } ),
               FrameTypes( r ) );
    for( const Frame& f : r.frames )
        EXPECT_EQ( 0, f.mFlags );
    // The selector's command byte shows 0x80: command 0x00 with the read bit on top.
    const std::string selInfo =
        "HDR-DDR CCC Selector Word: Preamble [0x1] W/R. [R] Command [0x80] Address [0x50] Parity [0x3] OK";
    EXPECT_EQ( ( Strings{ "HDR-DDR CCC Selector",
                          "HDR-DDR CCC Sel.: Pre. [0x1] W/R. [R] Cmd. [0x80] Addr. [0x50] Par. [0x3] OK", selInfo } ),
               r.bubbles[ 4 ] );
    EXPECT_EQ( ( Strings{ "DDR Preamble=1", "DDR Command=128", "DDR Address=80", "DDR Parity=3", "DDR W/R=\"R\"",
                          "DDR Info=\"" + selInfo + "\"", "DDR Error=\"\"" } ),
               FieldTexts( r.table[ 4 ] ) );
    // A selector's export line carries its Info only.
    EXPECT_EQ( DdrLine( 4, "DDR CCC SEL", r.table[ 4 ].start, cRate, "", "", "", "", selInfo, "" ),
               ExportLines( r )[ 5 ] );
}

// The same waveform is decoded whole and again in 37-sample pieces; the decoder's state must carry
// across piece boundaries, including through an abort.
TEST( DdrMessage, SlowDeliveryDecodesTheSame )
{
    // At 100 MHz an SCL edge every 4 samples; the capture arrives in small pieces.
    DdrTestBus t( 100000000 );
    t.ddr.Command( false, 0x20, 0x50 );
    t.ddr.Word( 0x1234 );
    t.ddr.CrcWord();
    t.ddr.Restart();
    t.ddr.Command( true, 0x20, 0x50 );
    // The abort follows a read command; it appears as its own frame before the exit pattern.
    t.ddr.Abort( 0x2 );
    t.ddr.Exit();
    t.ddr.Stop();
    const DecodeResult whole = t.Decode();
    const DecodeResult pieces = t.Decode( 37 );
    EXPECT_EQ( ( Strings{ "DDR CMD", "DDR DATA", "DDR CRC", "DDR HDR R-START", "DDR CMD", "DDR ABORT", "DDR HDR EXIT",
                          "DDR STOP" } ),
               FrameTypes( whole ) );
    // Frames, markers, bubbles and table rows must match between the two runs.
    ExpectSameDecode( whole, pieces );
}
