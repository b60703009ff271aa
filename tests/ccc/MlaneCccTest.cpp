// MLANE (from I3C 1.1) as the user sees it: the defining byte, the repeated START, the target
// and the coding of each, with their fields and export lines. The coding it writes into the
// HDR-BT lane set-up is checked with the HDR-BT decoding.
#include "CCCExpect.h"

namespace
{
using namespace ccctest;

Expected Written( U8 value, const std::string& shortText, const std::string& longText )
{
    return Byte( "DATA", value, Role::Parity, SdrWaveform::OddParityBit( value ) == 1,
                 { Hex( value ), V( value ), shortText + V( value ), longText + V( value ) } );
}
Expected DefiningByte( U8 value )
{
    return Written( value, "DEF BYT", "Defining Byte:" );
}
Expected Coding( U8 value )
{
    return Written( value, "DATA", "Data:" );
}

TEST( MlaneCcc, BroadcastAndDirectShowTheirBytes )
{
    SdrWaveform wave = Command( 0x2D );
    wave.Write( 0x23 );
    wave.Write( 0x03 );
    StopBus( wave );
    wave.Start();
    wave.Address( 0x7E, false );
    wave.Write( 0x9D );
    wave.Write( 0x23 );
    for( U8 target : { 0x2A, 0x2B } )
    {
        wave.Start();
        wave.Address( target, false );
        wave.Write( U8( target - 0x2A ) );
    }
    StopBus( wave );
    const DecodeResult result = DecodeAs( wave, V1_1 );

    std::vector<Expected> frames = CommandHeader();
    frames.insert( frames.end(), { DefiningByte( 0x23 ), Coding( 0x03 ), Condition( "STOP" ) } );
    const std::vector<Expected> header = CommandHeader();
    frames.insert( frames.end(), header.begin(), header.end() );
    frames.push_back( DefiningByte( 0x23 ) );
    for( U8 target : { 0x2A, 0x2B } )
        frames.insert( frames.end(), { Condition( "R-START" ), Target( target, false ), Coding( U8( target - 0x2A ) ) } );
    frames.push_back( Condition( "STOP" ) );
    ExpectFrames( result, frames );
    EXPECT_EQ( result.bubbles[ 2 ].back(), "Broadcast MLANE [0x2D]" );
    EXPECT_EQ( result.bubbles[ 8 ].back(), "Direct MLANE [0x9D]" );
    EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
}

// Under 1.0 both codes are reserved: their bytes are generic data.
TEST( MlaneCcc, Version1_0HasNoMlane )
{
    for( U8 code : { 0x2D, 0x9D } )
    {
        SCOPED_TRACE( Hex( code ) );
        SdrWaveform wave = Command( code );
        wave.Write( 0x23 );
        wave.Write( 0x01 );
        StopBus( wave );
        const DecodeResult result = DecodeAs( wave, V1_0 );

        const std::vector<std::string> types{ "START", "I3C BC ADDR", "CCC CMD", "DATA", "DATA", "STOP" };
        ASSERT_EQ( TypeNames( result ), types );
        EXPECT_EQ( result.bubbles[ 3 ].back(), "Generic Data " + V( 0x23 ) );
        EXPECT_EQ( result.bubbles[ 4 ].back(), "Generic Data " + V( 0x01 ) );
    }
}

TEST( MlaneCcc, UnexpectedEventIsMarked )
{
    const BrokenCase cases[] = {
        // After the defining byte a direct MLANE reads without the ninth bit until its START.
        { "direct: a byte where the repeated START belongs", 0x9D,
          []( SdrWaveform& w ) {
              w.Write( 0x23 );
              w.Byte8( 0x2A );
          },
          { "DATA", "STOP" }, 0 },
        { "direct: repeated START and STOP", 0x9D,
          []( SdrWaveform& w ) {
              w.Write( 0x23 );
              w.Start();
          },
          { "DATA", "R-START", "STOP" }, 4 },
    };
    for( const BrokenCase& c : cases )
        ExpectBroken( c, V1_1 );
}
}
