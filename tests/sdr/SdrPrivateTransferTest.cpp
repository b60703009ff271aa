// An I3C private write end to end, at several SCL and sample rates: frames, samples, FrameV2
// fields, bubbles, export lines and markers.
#include "SdrDecode.h"
#include <gtest/gtest.h>

namespace
{
// One case of the suite: the capture's sample rate, the SCL rate the waveform is built at, and the
// text the decoder must show in the Clock Freq. field of every byte.
struct Rate
{
    U64 sampleRate;
    double sclHz;
    const char* frequencyText;
};

class SdrPrivateWrite : public ::testing::TestWithParam<Rate>
{
};

// Key and text pairs in the order Fields returns them, so each comparison below also checks the
// order of the fields.
typedef std::vector<std::pair<std::string, std::string>> FieldList;
}

TEST_P( SdrPrivateWrite, FramesTextsExportAndMarkers )
{
    const Rate rate = GetParam();
    SdrWaveform wave( rate.sampleRate, rate.sclHz );
    wave.Idle();
    wave.Start();
    const U64 start = wave.LastCondition();
    wave.Address( 0x50, false );
    // The address frame's table entry must span from the first sample of the byte to the SCL rise
    // of its ninth bit, both as recorded by the waveform.
    const U64 addressFirst = wave.LastByteStart(), addressLast = wave.LastSclRise();
    wave.Write( 0xA5 );
    const U64 goodByte = wave.LastByteStart();
    wave.Write( 0x00, false ); // the T-bit breaks odd parity
    const U64 badByte = wave.LastByteStart();
    wave.Stop();
    const U64 stop = wave.LastCondition();
    wave.Idle();

    const DecodeResult result = DecodeSdr( wave );
    ASSERT_EQ( TypeNames( result ), ( std::vector<std::string>{ "START", "ADDRESS", "DATA", "DATA", "STOP" } ) );
    const std::string freq = rate.frequencyText;

    // A START has no fields, and its table entry starts and ends on the condition's sample, while
    // the classic frame ends one sample later.
    EXPECT_EQ( Fields( result.table[ 0 ] ), FieldList{} );
    EXPECT_EQ( result.table[ 0 ].start, start );
    EXPECT_EQ( result.table[ 0 ].end, start );
    EXPECT_EQ( result.frames[ 0 ].mStartingSampleInclusive, S64( start ) );
    EXPECT_EQ( result.frames[ 0 ].mEndingSampleInclusive, S64( start + 1 ) );

    const std::string address = "Target Address [" + Hex( 0x50, 7 ) + "] W + ACK";
    // Data holds the byte as it went on the bus: 0x50 shifted left once with the W bit 0 gives
    // 0xA0, while Address shows the 7-bit value 0x50.
    EXPECT_EQ( Fields( result.table[ 1 ] ), ( FieldList{ { "T-Bit", "ACK" },
                                                          { "Data", Hex( 0xA0 ) },
                                                          { "Address", Hex( 0x50 ) },
                                                          { "Clock Freq. (MHz)", freq },
                                                          { "W/R", "W" },
                                                          { "Info", address } } ) );
    EXPECT_EQ( result.table[ 1 ].start, addressFirst );
    EXPECT_EQ( result.table[ 1 ].end, addressLast );
    EXPECT_EQ( result.frames[ 1 ].mType, 4 );
    EXPECT_EQ( result.frames[ 1 ].mData1, 0xA0u );

    // T-Bit and Info name the T-bit as EVEN or ODD, while Parity gives the verdict: OK here, ERROR
    // for the byte written with a wrong T-bit.
    const std::string good = "DATA [" + Hex( 0xA5 ) + "] - T-bit: EVEN";
    EXPECT_EQ( Fields( result.table[ 2 ] ), ( FieldList{ { "Parity", "OK" },
                                                          { "T-Bit", "EVEN" },
                                                          { "Data", Hex( 0xA5 ) },
                                                          { "Clock Freq. (MHz)", freq },
                                                          { "Info", good } } ) );
    const std::string bad = "DATA [" + Hex( 0x00 ) + "] - T-bit: ODD";
    EXPECT_EQ( Fields( result.table[ 3 ] ), ( FieldList{ { "Parity", "ERROR" },
                                                          { "T-Bit", "ODD" },
                                                          { "Data", Hex( 0x00 ) },
                                                          { "Clock Freq. (MHz)", freq },
                                                          { "Info", bad } } ) );
    // The STOP, like the START, carries no fields; only its start sample is checked.
    EXPECT_EQ( Fields( result.table[ 4 ] ), FieldList{} );
    EXPECT_EQ( result.table[ 4 ].start, stop );

    // Bubbles: none for START and STOP, the four templates shortest first otherwise.
    ASSERT_EQ( result.bubbles.size(), 5u );
    EXPECT_TRUE( result.bubbles[ 0 ].empty() );
    // The address bubbles grow from the bare 7-bit value to the full text, the longest of the four
    // being the same text as the Info field.
    EXPECT_EQ( result.bubbles[ 1 ], ( std::vector<std::string>{ Hex( 0x50, 7 ), "A[" + Hex( 0x50, 7 ) + "]",
                                                                  "TRG ADDR [" + Hex( 0x50, 7 ) + "] + ACK", address } ) );
    EXPECT_EQ( result.bubbles[ 2 ], ( std::vector<std::string>{ Hex( 0xA5 ), "[" + Hex( 0xA5 ) + "]",
                                                                  "D[" + Hex( 0xA5 ) + "]-EVEN", good } ) );
    EXPECT_TRUE( result.bubbles[ 4 ].empty() );

    // One header line plus one line per frame: five frames give six lines.
    const std::vector<std::string> lines = ExportLines( result );
    ASSERT_EQ( lines.size(), 6u );
    EXPECT_EQ( lines[ 0 ], "Index,Frame Type,Time [s],T-bit,W/R,Parity,Data,Info,DDR Preamble Value,DDR Data,"
                           "DDR Parity Value,DDR R/W,DDR Info,DDR Error,BT Block,BT Data,BT Info,BT Error" );
    // Fifteen empty columns after index, type and time make up the 18 columns of the header for a
    // START or STOP, which fill none of the others.
    const std::string conditionColumns = ",,,,,,,,,,,,,,,";
    EXPECT_EQ( lines[ 1 ], "0,START," + TimeText( start, rate.sampleRate ) + conditionColumns );
    // SdrColumns is given T-bit, W/R, Parity, Data and Info in the header's order; the address
    // line shows 0x50 in Data, not the 0xA0 of the frame field, and leaves Parity empty.
    EXPECT_EQ( lines[ 2 ], "1,ADDRESS," + TimeText( addressFirst, rate.sampleRate ) + "," +
                               SdrColumns( "ACK", "W", "", Hex( 0x50 ), address ) );
    // A data line leaves W/R empty and fills Parity; each line's time comes from the first sample
    // of its byte.
    EXPECT_EQ( lines[ 3 ], "2,DATA," + TimeText( goodByte, rate.sampleRate ) + "," +
                               SdrColumns( "EVEN", "", "OK", Hex( 0xA5 ), good ) );
    EXPECT_EQ( lines[ 4 ], "3,DATA," + TimeText( badByte, rate.sampleRate ) + "," +
                               SdrColumns( "ODD", "", "ERROR", Hex( 0x00 ), bad ) );
    EXPECT_EQ( lines[ 5 ], "4,STOP," + TimeText( stop, rate.sampleRate ) + conditionColumns );

    EXPECT_EQ( MarkerSamples( result, AnalyzerResults::Start ), std::vector<U64>{ start } );
    EXPECT_EQ( MarkerSamples( result, AnalyzerResults::Stop ), std::vector<U64>{ stop } );
    // Nine bits per byte, and the SCL rise of the STOP, which samples a bit until SDA rises.
    EXPECT_EQ( MarkerSamples( result, AnalyzerResults::UpArrow ).size(), 28u );
    // No missed edge is marked at any of the three rates, even at 8 samples per SCL period.
    EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::ErrorX ).empty() );
    ExpectMarkersOnTheirLines( result );
}

// Samples per SCL period: 50 for 1 MHz at 50 MS/s, then 20 and 8 for 12.5 MHz at 250 and 100 MS/s;
// the frequency text must come out exact at each.
INSTANTIATE_TEST_SUITE_P( Rates, SdrPrivateWrite,
                          ::testing::Values( Rate{ 50000000, 1e6, "1.000000" }, Rate{ 250000000, 12.5e6, "12.500000" },
                                             Rate{ 100000000, 12.5e6, "12.500000" } ) );

TEST( SdrPrivateRead, EndOfDataTBitsAfterBroadcastAndRepeatedStart )
{
    // As the expected frame types show, OpenPrivateRead leaves the bus after the broadcast
    // address, a repeated START and the read header of 0x28; Read with true is reported nEOD, with
    // false EOD.
    SdrWaveform wave = OpenPrivateRead( 0x28 );
    wave.Read( 0x12, true );
    wave.Read( 0x34, false );
    wave.Stop();
    wave.Idle();

    const DecodeResult result = DecodeSdr( wave );
    ASSERT_EQ( TypeNames( result ), ( std::vector<std::string>{ "START", "I3C BC ADDR", "R-START", "ADDRESS", "DATA",
                                                                "DATA", "STOP" } ) );
    EXPECT_EQ( result.table[ 1 ].frame.Fields().back().text, "I3C Broadcast [" + Hex( 0x7E, 7 ) + "] W + ACK" );
    EXPECT_EQ( result.table[ 3 ].frame.Fields().back().text, "Target Address [" + Hex( 0x28, 7 ) + "] R + ACK" );
    EXPECT_EQ( Fields( result.table[ 4 ] ).front(), std::make_pair( std::string( "T-Bit" ), std::string( "nEOD" ) ) );
    EXPECT_EQ( result.table[ 4 ].frame.Fields().back().text, "DATA [" + Hex( 0x12 ) + "] - T-bit: nEOD" );
    EXPECT_EQ( result.table[ 5 ].frame.Fields().back().text, "DATA [" + Hex( 0x34 ) + "] - T-bit: EOD" );
    const std::vector<std::string> lines = FrameLines( result );
    // The line is compared from its T-bit column on, so the time column does not enter the check.
    EXPECT_EQ( lines[ 3 ].substr( lines[ 3 ].find( ",ACK," ) ),
               "," + SdrColumns( "ACK", "R", "", Hex( 0x28 ), "Target Address [" + Hex( 0x28, 7 ) + "] R + ACK" ) );
    EXPECT_EQ( lines[ 5 ].substr( lines[ 5 ].find( ",EOD," ) ),
               "," + SdrColumns( "EOD", "", "", Hex( 0x34 ), "DATA [" + Hex( 0x34 ) + "] - T-bit: EOD" ) );
    // A START and a repeated START.
    EXPECT_EQ( MarkerSamples( result, AnalyzerResults::Start ).size(), 2u );
}
