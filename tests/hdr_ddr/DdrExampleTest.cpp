// The HDR-DDR section of the bundled example session: ENTHDR0, a write, a read and a direct
// CCC with restarts between them, the exit, and the SDR write after it.
#include "DdrTestBus.h"
#include <algorithm>
#include <gtest/gtest.h>

namespace
{
// A frame as "TYPE: Info" (its longest text), or its type alone when it has none.
std::string Shown( const standin::StoredFrameV2& record )
{
    for( const auto& field : record.frame.Fields() )
        if( field.key == "Info" || field.key == "DDR Info" )
            return record.type + ": " + field.text;
    return record.type;
}

TEST( DdrExample, SessionDecodesEveryWordAndReturnsToSdr )
{
    const DecodeResult result = RunDecoder( ReadCapture( std::string( I3C_SOURCE_DIR ) + "/examples/bus-session.csv" ) );
    std::vector<std::string> shown;
    for( const auto& record : result.table )
        shown.push_back( Shown( record ) );

    const std::vector<std::string> expected = {
        "START",
        "I3C BC ADDR: I3C Broadcast [0x7E] W + ACK",
        "CCC CMD: Broadcast ENTHDR0 [0x20]",
        // Write of register 0x10 to target 0x09.
        "DDR CMD: HDR-DDR Command Word: Preamble [0x1] W/R. [W] Command [0x10] Address [0x09] Parity [0x3] OK",
        "DDR DATA: HDR-DDR Data Word: Preamble [0x3] Data Byte 0 [0xA5] Data Byte 1 [0x5A] Parity [0x1] OK",
        "DDR DATA: HDR-DDR Data Word: Preamble [0x3] Data Byte 0 [0x01] Data Byte 1 [0x02] Parity [0x2] OK",
        "DDR CRC: HDR-DDR CRC Word: Preamble [0x1] Token [0xC] CRC5 [0x0E] OK",
        "DDR HDR R-START: HDR Restart Pattern",
        // Read of register 0x12: the command byte carries the R/W bit on top.
        "DDR CMD: HDR-DDR Command Word: Preamble [0x1] W/R. [R] Command [0x92] Address [0x09] Parity [0x3] OK",
        "DDR DATA: HDR-DDR Data Word: Preamble [0x3] Data Byte 0 [0x34] Data Byte 1 [0x56] Parity [0x0] OK",
        "DDR DATA: HDR-DDR Data Word: Preamble [0x3] Data Byte 0 [0x78] Data Byte 1 [0x9A] Parity [0x2] OK",
        "DDR CRC: HDR-DDR CRC Word: Preamble [0x1] Token [0xC] CRC5 [0x18] OK",
        "DDR HDR R-START: HDR Restart Pattern",
        // Direct SETMWL: indicator, code and CRC, a restart, then selector, data and CRC.
        "DDR CCC IND: HDR-DDR CCC Indicator Word: Preamble [0x1] W/R. [W] Command [0x00] Address [0x7E] Parity [0x2] OK",
        "DDR CCC CMD: HDR-DDR CCC Command Word: Preamble [0x3] CCC [0x89] Defining Byte [0x00] Parity [0x0] OK",
        "DDR CRC: HDR-DDR CRC Word: Preamble [0x1] Token [0xC] CRC5 [0x12] OK",
        "DDR HDR R-START: HDR Restart Pattern",
        "DDR CCC SEL: HDR-DDR CCC Selector Word: Preamble [0x1] W/R. [W] Command [0x00] Address [0x09] Parity [0x2] OK",
        "DDR CCC DATA: HDR-DDR CCC Data World: Preamble [0x3] Data Byte 0 [0x01] Data Byte 1 [0x00] Parity [0x0] OK",
        "DDR CRC: HDR-DDR CRC Word: Preamble [0x1] Token [0xC] CRC5 [0x0B] OK",
        "DDR HDR EXIT: HDR Exit Pattern",
        "DDR STOP",
        // Back in SDR: a private write to the same target.
        "START",
        "I3C BC ADDR: I3C Broadcast [0x7E] W + ACK",
        "R-START",
        "ADDRESS: Target Address [0x09] W + ACK",
        "DATA: DATA [0x20] - T-bit: ODD",
        "DATA: DATA [0x01] - T-bit: ODD",
        "STOP",
    };
    const auto enter = std::find( shown.begin(), shown.end(), expected[ 2 ] );
    ASSERT_NE( enter, shown.end() );
    const size_t from = size_t( enter - shown.begin() ) - 2;
    ASSERT_LE( from + expected.size(), shown.size() );
    EXPECT_EQ( std::vector<std::string>( shown.begin() + long( from ), shown.begin() + long( from + expected.size() ) ),
               expected );
    // Nothing later is taken for HDR-DDR.
    EXPECT_EQ( std::count_if( shown.begin() + long( from + expected.size() ), shown.end(),
                              []( const std::string& s ) { return s.rfind( "DDR", 0 ) == 0; } ),
               0 );
}
}
