// How address headers open transfers under the three S+Addr/R handlings, In-Band Interrupts,
// Hot-Join, and the 7-bit and 8-bit address display.
#include "SdrDecode.h"
#include <functional>
#include <gtest/gtest.h>

namespace
{
// One parameterized case: `name` becomes the test name through the generator given to
// INSTANTIATE_TEST_SUITE_P. `handling` goes into settings.readHeader (0, 1 or 2). `traffic` draws
// the bus activity that FramesAndTexts wraps in idle time and a closing STOP.
struct HeaderCase
{
    const char* name;
    double handling;
    std::function<void( SdrWaveform& )> traffic;
    std::vector<std::string> types;
    std::vector<std::string> infos; // the "Info" field of every frame that has one, in order
};

// Collects the "Info" field of each table frame in order. START and STOP carry none, so
// IbiFromIdle expects six types but only four infos.
std::vector<std::string> Infos( const DecodeResult& result )
{
    std::vector<std::string> infos;
    for( const auto& frame : result.table )
        for( const auto& field : frame.frame.Fields() )
            if( field.key == "Info" )
                infos.push_back( field.text );
    return infos;
}

// A7 brackets the address in Hex's 7-bit form, and V brackets a byte in Hex's default form.
std::string A7( U8 address )
{
    return "[" + Hex( address, 7 ) + "]";
}
std::string V( U8 value )
{
    return "[" + Hex( value ) + "]";
}

// The vector is a function-local static, so it is built on the first call, the one ValuesIn makes
// at instantiation.
const std::vector<HeaderCase>& Cases()
{
    static const std::vector<HeaderCase> cases = {
        { "IbiFromIdle", 0,
          []( SdrWaveform& w ) {
              // Under handling 0 a read header right after START is an In-Band Interrupt: the
              // first byte is the Mandatory Data Byte, the rest are IBI DATA, and the last one
              // ends with EOD.
              w.Start();
              w.Address( 0x28, true );
              w.Read( 0x11, true );
              w.Read( 0x22, true );
              w.Read( 0x33, false );
          },
          { "START", "IBI ADDR", "IBI MDB", "IBI DATA", "IBI DATA", "STOP" },
          { "In-Band Interrupt address " + A7( 0x28 ) + " + ACK", "Mandatory Data Byte " + V( 0x11 ) + " + nEOD",
            "DATA " + V( 0x22 ) + " - T-bit: nEOD", "DATA " + V( 0x33 ) + " - T-bit: EOD" } },
        { "IbiPresumedWriteIsPrivate", 0,
          []( SdrWaveform& w ) {
              // Under handling 0 a write header opens an ordinary private write. The T-bit text
              // follows the byte's set bits: 0x44 has two and shows EVEN, and 0x01 in the next
              // case has one and shows ODD.
              w.Start();
              w.Address( 0x28, false );
              w.Write( 0x44 );
          },
          { "START", "ADDRESS", "DATA", "STOP" },
          { "Target Address " + A7( 0x28 ) + " W + ACK", "DATA " + V( 0x44 ) + " - T-bit: EVEN" } },
        { "IbiPresumedReadAfterRepeatedStartIsPrivate", 0,
          []( SdrWaveform& w ) {
              // A read header after a repeated START is never taken as an IBI, even under handling
              // 0.
              w.Start();
              w.Address( 0x28, false );
              w.Write( 0x01 );
              w.Start();
              w.Address( 0x28, true );
              w.Read( 0x33, false );
          },
          { "START", "ADDRESS", "DATA", "R-START", "ADDRESS", "DATA", "STOP" },
          { "Target Address " + A7( 0x28 ) + " W + ACK", "DATA " + V( 0x01 ) + " - T-bit: ODD",
            "Target Address " + A7( 0x28 ) + " R + ACK", "DATA " + V( 0x33 ) + " - T-bit: EOD" } },
        { "I2cRead", 1,
          []( SdrWaveform& w ) {
              // Under handling 1 a read from idle is legacy I2C, so each byte ends with ACK or
              // NACK instead of a T-bit.
              w.Start();
              w.Address( 0x28, true );
              w.I2cByte( 0x55, true );
              w.I2cByte( 0x66, false );
          },
          { "START", "ADDRESS", "DATA", "DATA", "STOP" },
          { "Target Address " + A7( 0x28 ) + " R + ACK", "DATA " + V( 0x55 ) + " - ACK",
            "DATA " + V( 0x66 ) + " - NACK" } },
        { "I2cWrite", 1,
          []( SdrWaveform& w ) {
              w.Start();
              // The third argument false makes the target refuse its address, which shows as "W +
              // NACK".
              w.Address( 0x28, false, false );
              w.I2cByte( 0x55, false );
          },
          { "START", "ADDRESS", "DATA", "STOP" },
          { "Target Address " + A7( 0x28 ) + " W + NACK", "DATA " + V( 0x55 ) + " - NACK" } },
        { "I2cPresumedAfterBroadcastIsPrivate", 1,
          []( SdrWaveform& w ) {
              // After the 0x7E broadcast, a repeated-START read is a private I3C read even under
              // handling 1, so its byte shows a T-bit.
              w.Start();
              w.Address( 0x7E, false );
              w.Start();
              w.Address( 0x28, true );
              w.Read( 0x33, false );
          },
          { "START", "I3C BC ADDR", "R-START", "ADDRESS", "DATA", "STOP" },
          { "I3C Broadcast " + A7( 0x7E ) + " W + ACK", "Target Address " + A7( 0x28 ) + " R + ACK",
            "DATA " + V( 0x33 ) + " - T-bit: EOD" } },
        { "I3cRead", 2,
          []( SdrWaveform& w ) {
              // Under handling 2 a read from idle is decoded as an I3C private read.
              w.Start();
              w.Address( 0x28, true );
              w.Read( 0x33, false );
          },
          { "START", "ADDRESS", "DATA", "STOP" },
          { "Target Address " + A7( 0x28 ) + " R + ACK", "DATA " + V( 0x33 ) + " - T-bit: EOD" } },
        { "HotJoinRead", 0,
          []( SdrWaveform& w ) {
              // Address 0x02 gives HOT-JOIN instead of an IBI header, whichever direction it
              // carries.
              w.Start();
              w.Address( 0x02, true );
          },
          { "START", "HOT-JOIN", "STOP" },
          { "I3C Hot-Join " + A7( 0x02 ) + " R + ACK" } },
        { "HotJoinWriteThenByteOutsideTransfer", 2,
          []( SdrWaveform& w ) {
              // A byte after a Hot-Join write belongs to no transfer: it shows as an unknown byte
              // with its ACK, even under handling 2.
              w.Start();
              w.Address( 0x02, false );
              w.I2cByte( 0x99, true );
          },
          { "START", "HOT-JOIN", "DATA", "STOP" },
          { "I3C Hot-Join " + A7( 0x02 ) + " W + ACK", "Unknown Byte - " + V( 0x99 ) + " + ACK" } },
        { "BroadcastReadHeaderAndRepeatedStarts", 0,
          []( SdrWaveform& w ) {
              // A broadcast header with R set still decodes as I3C BC ADDR, with "R + ACK" in its
              // text.
              w.Start();
              w.Address( 0x7E, true );
              w.Start();
              w.Start();
              w.Address( 0x7E, false );
          },
          // A START while the target address after 0x7E is awaited is a "START" again.
          { "START", "I3C BC ADDR", "R-START", "START", "I3C BC ADDR", "STOP" },
          { "I3C Broadcast " + A7( 0x7E ) + " R + ACK", "I3C Broadcast " + A7( 0x7E ) + " W + ACK" } },
    };
    return cases;
}

class SdrAddressHeader : public ::testing::TestWithParam<HeaderCase>
{
};
}

TEST_P( SdrAddressHeader, FramesAndTexts )
{
    const HeaderCase& c = GetParam();
    SdrWaveform wave( 100000000, 12.5e6 );
    wave.Idle();
    c.traffic( wave );
    // Each case ends with STOP and idle time, so every expected type list ends with "STOP".
    wave.Stop();
    wave.Idle();
    SdrSettings settings;
    settings.readHeader = c.handling;
    const DecodeResult result = DecodeSdr( wave, settings );
    EXPECT_EQ( TypeNames( result ), c.types );
    EXPECT_EQ( Infos( result ), c.infos );
}

INSTANTIATE_TEST_SUITE_P( Cases, SdrAddressHeader, ::testing::ValuesIn( Cases() ),
                          []( const ::testing::TestParamInfo<HeaderCase>& info ) { return info.param.name; } );

// Decodes the same read under address display 0 and 1. The 8-bit form puts the R/W bit at the
// bottom: 0x50 shifted left with R set gives 0xA1.
TEST( SdrAddressDisplay, SevenAndEightBitsInBubblesFieldsAndExport )
{
    SdrWaveform wave( 50000000, 1e6 );
    wave.Idle();
    wave.Start();
    wave.Address( 0x50, true );
    wave.Read( 0x01, false );
    wave.Stop();
    wave.Idle();

    struct Expected
    {
        double display;
        std::string address, info, data;
    };
    for( const Expected& e :
         { Expected{ 0, Hex( 0x50 ), "Target Address [" + Hex( 0x50, 7 ) + "] R + ACK", Hex( 0x50 ) },
           // The R/W bit is part of the 8-bit address: "$srw" goes, and the gap it leaves.
           Expected{ 1, Hex( 0xA1 ), "Target Address [" + Hex( 0xA1 ) + "] + ACK", Hex( 0xA1 ) } } )
    {
        SdrSettings settings;
        settings.readHeader = 2;
        settings.addressDisplay = e.display;
        const DecodeResult result = DecodeSdr( wave, settings );
        ASSERT_EQ( TypeNames( result ), ( std::vector<std::string>{ "START", "ADDRESS", "DATA", "STOP" } ) );
        // Frame 1 is the ADDRESS frame: its third field is "Address", and its last field is the
        // Info text.
        const auto fields = Fields( result.table[ 1 ] );
        EXPECT_EQ( fields[ 2 ], std::make_pair( std::string( "Address" ), e.address ) ) << e.display;
        EXPECT_EQ( fields.back().second, e.info );
        EXPECT_EQ( result.bubbles[ 1 ].back(), e.info );
        // The export line must show the read direction, then the address in the chosen display as
        // the data column, then the same Info text.
        EXPECT_EQ( FrameLines( result )[ 1 ].find( ",R,," + e.data + "," + e.info + "," ) == std::string::npos, false )
            << FrameLines( result )[ 1 ];
    }
}
