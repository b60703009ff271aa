// Direct ENDXFER (from 1.1), end to end: a defining byte, then per target a repeated START, its
// address and one data byte.
#include "CCCPayloadExpect.h"

namespace
{
using namespace ccctest;

const U8 cCode = 0x92;

Expected DefiningByte( U8 value )
{
    return Written( value, Texts( value, "DEF BYT", "Defining Byte:" ) );
}
Expected DataByte( U8 value )
{
    return Written( value, Texts( value, "DATA", "Data byte:" ) );
}

TEST( EndxferDirect, DefiningByteOnceThenEveryTarget )
{
    SdrWaveform wave = Command( cCode );
    wave.Write( 0xAA );
    for( U8 target : { 0x30, 0x31 } )
    {
        wave.Start();
        wave.Address( target, false );
        wave.Write( U8( target + 0x10 ) );
    }
    StopBus( wave );
    const DecodeResult result = DecodeAs( wave, V1_1 );

    std::vector<Expected> frames = CommandHeader();
    frames.push_back( DefiningByte( 0xAA ) );
    for( U8 target : { 0x30, 0x31 } )
        Append( frames, { Condition( "R-START" ), Target( target, false ), DataByte( U8( target + 0x10 ) ) } );
    frames.push_back( Condition( "STOP" ) );
    ExpectFrames( result, frames );
    EXPECT_EQ( result.bubbles[ 2 ].back(), "Direct ENDXFER [0x92]" );
    EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
}

// A repeated START and the broadcast address after the defining byte end the command; the SDR
// machine decodes the header and the command after it.
TEST( EndxferDirect, BroadcastAddressAfterTheDefiningByteEndsIt )
{
    SdrWaveform wave = Command( cCode );
    wave.Write( 0xAA );
    wave.Start();
    wave.Address( 0x7E, false );
    wave.Write( 0x00 ); // broadcast ENEC
    wave.Write( 0x08 );
    StopBus( wave );
    const DecodeResult result = DecodeAs( wave );

    const std::vector<std::string> types{ "START",       "I3C BC ADDR", "CCC CMD", "DATA", "R-START",
                                          "I3C BC ADDR", "CCC CMD",     "DATA",    "STOP" };
    ASSERT_EQ( TypeNames( result ), types );
    EXPECT_EQ( result.bubbles[ 6 ].back(), "Broadcast ENEC [0x00]" );
    EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
}

TEST( EndxferDirect, UnexpectedEventIsMarked )
{
    const BrokenCase cases[] = {
        // After the defining byte only a repeated START may come: a byte there is read with
        // eight bits and refused.
        { "a byte right after the defining byte",
          cCode,
          []( SdrWaveform& w ) {
              w.Write( 0xAA );
              w.Write( 0x33 );
          },
          { "DATA", "STOP" },
          0 },
        { "defining byte 0xFC", cCode, []( SdrWaveform& w ) { w.Write( 0xFC ); }, { "STOP" }, 0 },
        { "STOP after the repeated START",
          cCode,
          []( SdrWaveform& w ) {
              w.Write( 0xAA );
              w.Start();
          },
          { "DATA", "R-START", "STOP" },
          4 },
        { "data byte 0xFD",
          cCode,
          []( SdrWaveform& w ) {
              w.Write( 0xAA );
              w.Start();
              w.Address( 0x30, false );
              w.Write( 0xFD );
          },
          { "DATA", "R-START", "ADDRESS", "STOP" },
          0 },
        // The byte after the data byte is read with eight bits and left to the idle SDR machine.
        { "a second data byte",
          cCode,
          []( SdrWaveform& w ) {
              w.Write( 0xAA );
              w.Start();
              w.Address( 0x30, false );
              w.Write( 0x01 );
              w.Write( 0x02 );
          },
          { "DATA", "R-START", "ADDRESS", "DATA", "DATA", "STOP" },
          6 },
    };
    for( const BrokenCase& c : cases )
        ExpectBroken( c );
}

// Under 1.0 the code is reserved: every byte is generic data up to the repeated START.
TEST( EndxferDirect, Version1_0IsGeneric )
{
    SdrWaveform wave = Command( cCode );
    wave.Write( 0xAA );
    wave.Start();
    wave.Address( 0x30, false );
    wave.Write( 0x40 );
    StopBus( wave );
    const DecodeResult result = DecodeAs( wave, V1_0 );

    const std::vector<std::string> types{ "START",   "I3C BC ADDR", "CCC CMD", "DATA",
                                          "R-START", "ADDRESS",     "DATA",    "STOP" };
    ASSERT_EQ( TypeNames( result ), types );
    EXPECT_EQ( result.bubbles[ 3 ].back(), "Generic Data " + V( 0xAA ) );
}
}
