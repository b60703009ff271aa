// Direct CCCs with one data byte per target, end to end: ENEC, DISEC, SETDASA, SETNEWDA, GETBCR,
// GETDCR, GETHDRCAP (1.0), SETGRPA (from 1.1) and GETACCCR, which ends at the first address
// returned.
#include "CCCExpect.h"
#include <functional>

namespace
{
using namespace ccctest;

std::string ParityWord( U8 value )
{
    return SdrWaveform::OddParityBit( value ) ? "EVEN" : "ODD";
}

struct DirectCase
{
    const char* name;
    U8 code;
    Version version;
    bool returned; // the target returns the byte (read address, ninth bit ends the data)
    const char* frameType;
    U8 values[ 2 ];
    std::function<std::vector<std::string>( U8 )> bubbles;
};

const DirectCase cCases[] = {
    // 0x7E itself is no broadcast header byte.
    { "ENEC", 0x80, V1_1_1, false, "DATA", { 0x0B, 0x7E },
      []( U8 v ) {
          return std::vector<std::string>{ Hex( v ), V( v ), "EN TGT EVT:" + Bits( v ),
                                           "Enable Target Events Bits:" + Bits( v ) + " + Parity " + ParityWord( v ) };
      } },
    { "DISEC", 0x81, V1_0, false, "DATA", { 0x08, 0x01 },
      []( U8 v ) {
          return std::vector<std::string>{ Hex( v ), V( v ), "DIS EVT:" + Bits( v ),
                                           "Disable Target Events Bits:" + Bits( v ) + " + Parity " + ParityWord( v ) };
      } },
    { "SETDASA", 0x87, V1_1_1, false, "ADDRESS", { 0x52 << 1, 0x09 << 1 },
      []( U8 v ) {
          const std::string a = A7( v >> 1 );
          return std::vector<std::string>{ Hex( v >> 1, 7 ), a, "NEW DADR" + a,
                                           "New Dynamic Address:" + a + " + Parity " + ParityWord( v ) };
      } },
    { "SETNEWDA", 0x88, V1_2, false, "ADDRESS", { 0x3F << 1, 0x40 << 1 },
      []( U8 v ) {
          const std::string a = A7( v >> 1 );
          return std::vector<std::string>{ Hex( v >> 1, 7 ), a, "NEW ADR" + a,
                                           "New Address: " + a + " + Parity " + ParityWord( v ) };
      } },
    { "GETBCR", 0x8E, V1_1_1, true, "DATA", { 0x03, 0x27 },
      []( U8 v ) {
          return std::vector<std::string>{ Hex( v ), V( v ), "GETBCR:" + Bits( v ),
                                           "Get Bus Characteristics Register Bits::" + Bits( v ) + " + EOD" };
      } },
    { "GETDCR", 0x8F, V1_1, true, "DATA", { 0x63, 0xC6 },
      []( U8 v ) {
          return std::vector<std::string>{ Hex( v ), V( v ), "GETDCR:" + Bits( v ),
                                           "Get Bus Characteristics Register Bits:" + Bits( v ) + " + EOD" };
      } },
    // The capabilities byte has no broadcast-address test: 0xFC is data.
    { "GETHDRCAP", 0x95, V1_0, true, "DATA", { 0xFC, 0x01 },
      []( U8 v ) {
          return std::vector<std::string>{ Hex( v ), V( v ), "GETHDRCAP" + V( v ), "GETHDRCAP Byte " + V( v ) + " + EOD" };
      } },
    { "SETGRPA", 0x9B, V1_1, false, "ADDRESS", { 0x70 << 1, 0x71 << 1 },
      []( U8 v ) {
          const std::string a = A7( v >> 1 );
          return std::vector<std::string>{ Hex( v >> 1, 7 ), a, "GRP ADR" + a, "7-bit Group Address:" + a };
      } },
};

// Two targets, each a repeated START, its address and its byte, then the STOP.
TEST( DirectCcc, EachTargetGetsItsAddressAndByte )
{
    for( const DirectCase& c : cCases )
    {
        SCOPED_TRACE( c.name );
        SdrWaveform wave = Command( c.code );
        std::vector<U64> restarts;
        for( int target = 0; target < 2; ++target )
        {
            wave.Start();
            restarts.push_back( wave.LastCondition() );
            wave.Address( U8( 0x30 + target ), c.returned );
            if( c.returned )
                wave.Read( c.values[ target ], false );
            else
                wave.Write( c.values[ target ] );
        }
        StopBus( wave );
        const DecodeResult result = DecodeAs( wave, c.version );

        std::vector<Expected> frames = CommandHeader();
        for( int target = 0; target < 2; ++target )
        {
            const U8 value = c.values[ target ];
            frames.push_back( Condition( "R-START" ) );
            frames.push_back( Target( U8( 0x30 + target ), c.returned ) );
            frames.push_back( c.returned ? Byte( c.frameType, value, Role::EndOfData, false, c.bubbles( value ) )
                                         : Byte( c.frameType, value, Role::Parity,
                                                 SdrWaveform::OddParityBit( value ) == 1, c.bubbles( value ) ) );
        }
        frames.push_back( Condition( "STOP" ) );
        ExpectFrames( result, frames );
        EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
        std::vector<U64> starts = MarkerSamples( result, AnalyzerResults::Start );
        starts.erase( starts.begin() );
        EXPECT_EQ( starts, restarts );
    }
}

// A repeated START and the broadcast address end the command; the SDR machine decodes the
// header and the command that follows it.
TEST( DirectCcc, BroadcastAddressAfterRepeatedStartEndsTheCommand )
{
    for( bool read : { false, true } )
    {
        SCOPED_TRACE( read );
        SdrWaveform wave = Command( 0x88 );
        wave.Start();
        wave.Address( 0x30, false );
        wave.Write( 0x40 << 1 );
        wave.Start();
        wave.Address( 0x7E, read );
        if( !read )
        {
            wave.Write( 0x00 ); // broadcast ENEC
            wave.Write( 0x08 );
        }
        StopBus( wave );
        const DecodeResult result = DecodeAs( wave );

        std::vector<std::string> types{ "START", "I3C BC ADDR", "CCC CMD", "R-START", "ADDRESS",
                                        "ADDRESS", "R-START", "I3C BC ADDR" };
        if( !read )
            types.insert( types.end(), { "CCC CMD", "DATA" } );
        types.push_back( "STOP" );
        ASSERT_EQ( TypeNames( result ), types );
        EXPECT_EQ( result.bubbles[ 7 ].back(), Broadcast( read ).bubbles.back() );
        if( !read )
        {
            EXPECT_EQ( result.bubbles[ 8 ].back(), "Broadcast ENEC [0x00]" );
        }
        EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
    }
}

// What breaks a direct command; the X stands at the event passed last.
TEST( DirectCcc, UnexpectedEventIsMarked )
{
    const BrokenCase cases[] = {
        { "STOP where the target address belongs", 0x80, []( SdrWaveform& w ) { w.Start(); }, { "R-START", "STOP" }, 3 },
        { "no repeated START before the address", 0x8E, []( SdrWaveform& w ) { w.Address( 0x30, true ); },
          { "STOP" }, 0 },
        { "SETNEWDA refuses the broadcast address as new address", 0x88,
          []( SdrWaveform& w ) {
              w.Start();
              w.Address( 0x30, false );
              w.Write( 0xFC );
          },
          { "R-START", "ADDRESS", "STOP" }, 0 },
        { "GETBCR refuses 0xFD as BCR", 0x8E,
          []( SdrWaveform& w ) {
              w.Start();
              w.Address( 0x30, true );
              w.Read( 0xFD, false );
          },
          { "R-START", "ADDRESS", "STOP" }, 0 },
        // The decoder still waits for the byte; the repeated START gets no frame of its own, and
        // what follows is stray data to the idle SDR machine.
        { "NACKed target followed by a repeated START", 0x81,
          []( SdrWaveform& w ) {
              w.Start();
              w.Address( 0x30, false, false );
              w.Start();
              w.Address( 0x31, false );
          },
          { "R-START", "ADDRESS", "DATA", "STOP" }, 0 },
        // The byte after the data byte is read with eight bits only.
        { "a second byte without a repeated START", 0x80,
          []( SdrWaveform& w ) {
              w.Start();
              w.Address( 0x30, false );
              w.Write( 0x01 );
              w.Write( 0x02 );
          },
          { "R-START", "ADDRESS", "DATA", "DATA", "STOP" }, 5 },
    };
    for( const BrokenCase& c : cases )
        ExpectBroken( c );
}

TEST( DirectCcc, NackedTargetAddressShowsTheNack )
{
    SdrWaveform wave = Command( 0x80 );
    wave.Start();
    wave.Address( 0x30, false, false );
    wave.Write( 0x01 );
    StopBus( wave );
    const DecodeResult result = DecodeAs( wave );

    std::vector<Expected> frames = CommandHeader();
    frames.push_back( Condition( "R-START" ) );
    frames.push_back( Target( 0x30, false, false ) );
    frames.push_back( Byte( "DATA", 0x01, Role::Parity, false, cCases[ 0 ].bubbles( 0x01 ) ) );
    frames.push_back( Condition( "STOP" ) );
    ExpectFrames( result, frames );
}

// The target offers more data after its BCR and the controller breaks off with a repeated
// START: the SDR machine takes it, and the next target's byte is a private read.
TEST( DirectCcc, RepeatedStartAfterAByteWithMoreDataLeavesTheCommand )
{
    SdrWaveform wave = Command( 0x8E );
    wave.Start();
    wave.Address( 0x30, true );
    wave.Read( 0x03, true );
    wave.Start();
    wave.Address( 0x31, true );
    wave.Read( 0x27, false );
    StopBus( wave );
    const DecodeResult result = DecodeAs( wave );

    std::vector<Expected> frames = CommandHeader();
    frames.push_back( Condition( "R-START" ) );
    frames.push_back( Target( 0x30, true ) );
    frames.push_back( Byte( "DATA", 0x03, Role::EndOfData, true,
                            { Hex( 0x03 ), V( 0x03 ), "GETBCR:" + Bits( 0x03 ),
                              "Get Bus Characteristics Register Bits::" + Bits( 0x03 ) + " + nEOD" } ) );
    frames.push_back( Condition( "R-START" ) );
    frames.push_back( Target( 0x31, true ) );
    frames.push_back( Byte( "DATA", 0x27, Role::EndOfData, false,
                            { Hex( 0x27 ), V( 0x27 ), "D" + V( 0x27 ) + "-EOD", "DATA " + V( 0x27 ) + " - T-bit: EOD" } ) );
    frames.push_back( Condition( "STOP" ) );
    ExpectFrames( result, frames );
}

// 0x95 is GETHDRCAP under 1.0 only; 0x9B is SETGRPA from 1.1 on and generic before, so under
// 1.0 its target and byte are a private write of the SDR machine.
TEST( DirectCcc, CodesDecodeByTheClassOfTheirVersion )
{
    for( Version version : { V1_0, V1_1, V1_1_1 } )
    {
        SCOPED_TRACE( version );
        SdrWaveform wave = Command( 0x9B );
        wave.Start();
        wave.Address( 0x30, false );
        wave.Write( 0x70 << 1 );
        StopBus( wave );
        const DecodeResult result = DecodeAs( wave, version );

        const std::vector<std::string> types{ "START", "I3C BC ADDR", "CCC CMD", "R-START", "ADDRESS",
                                              version == V1_0 ? "DATA" : "ADDRESS", "STOP" };
        ASSERT_EQ( TypeNames( result ), types );
        EXPECT_EQ( result.bubbles[ 5 ].back(), version == V1_0 ? "DATA " + V( 0xE0 ) + " - T-bit: ODD"
                                                               : "7-bit Group Address:" + A7( 0x70 ) );
    }
    for( Version version : { V1_0, V1_1 } )
    {
        SCOPED_TRACE( version );
        SdrWaveform wave = Command( 0x95 );
        wave.Start();
        wave.Address( 0x30, true );
        wave.Read( 0x01, false );
        StopBus( wave );
        const DecodeResult result = DecodeAs( wave, version );
        ASSERT_GE( result.bubbles.size(), 6u );
        if( version == V1_0 )
        {
            EXPECT_EQ( result.bubbles[ 5 ].back(), "GETHDRCAP Byte " + V( 0x01 ) + " + EOD" );
        }
        else
        {
            EXPECT_NE( result.bubbles[ 5 ].back(), "GETHDRCAP Byte " + V( 0x01 ) + " + EOD" );
        }
    }
}

// GETACCCR: the target returns its dynamic address with parity; the command ends there, so a
// further target is an ordinary address header to the SDR machine.
TEST( DirectCcc, GetaccrEndsAtTheReturnedAddress )
{
    const U8 returned = 0x52 << 1; // three ones in 0x52: the parity bit is 0
    for( bool secondTarget : { false, true } )
    {
        SCOPED_TRACE( secondTarget );
        SdrWaveform wave = Command( 0x91 );
        wave.Start();
        wave.Address( 0x30, true );
        wave.Read( returned, false );
        if( secondTarget )
        {
            wave.Start();
            wave.Address( 0x31, true );
            wave.Read( 0x44, false );
        }
        StopBus( wave );
        const DecodeResult result = DecodeAs( wave );

        std::vector<Expected> frames = CommandHeader();
        frames.push_back( Condition( "R-START" ) );
        frames.push_back( Target( 0x30, true ) );
        const std::string a = A7( 0x52 );
        frames.push_back( Byte( "ADDRESS", returned, Role::EndOfData, false,
                                { Hex( 0x52, 7 ), a, "DYN ADR" + a,
                                  "7-bit Dynamic Address Received " + a + " + Parity ODD + EOD" } ) );
        if( secondTarget )
        {
            frames.push_back( Condition( "R-START" ) );
            frames.push_back( Target( 0x31, true ) );
            frames.push_back( Byte( "DATA", 0x44, Role::EndOfData, false,
                                    { Hex( 0x44 ), V( 0x44 ), "D" + V( 0x44 ) + "-EOD", "DATA " + V( 0x44 ) + " - T-bit: EOD" } ) );
        }
        frames.push_back( Condition( "STOP" ) );
        ExpectFrames( result, frames );
        EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
    }
}
}
