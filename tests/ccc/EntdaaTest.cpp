// ENTDAA end to end: per target a repeated START, the broadcast address read, eight identity
// bytes without ninth bits and the assigned dynamic address with its parity; a broadcast
// address nobody acknowledges ends the command.
#include "CCCExpect.h"
#include <array>

namespace
{
using namespace ccctest;

struct Device
{
    std::array<U8, 8> id; // PID5..PID0, BCR, DCR
    U8 dynamicAddress;
};

const Device cDevices[] = {
    { { 0x04, 0x6A, 0x00, 0x00, 0x10, 0x21, 0x27, 0x63 }, 0x09 }, // 0x09: two ones, parity bit 1
    { { 0x07, 0x70, 0x12, 0x34, 0x56, 0x78, 0x06, 0xC6 }, 0x0B }, // 0x0B: three ones, parity bit 0
};

// The dynamic address with its odd-parity bit in bit 0.
U8 AddressByte( U8 address )
{
    return U8( address << 1 | SdrWaveform::OddParityBit( U8( address << 1 ) ) );
}

// One target's turn: repeated START, 0x7E read, identity, dynamic address acknowledged.
void Assign( SdrWaveform& wave, const Device& device, bool broadcastRead = true )
{
    wave.Start();
    wave.Address( 0x7E, broadcastRead );
    for( U8 byte : device.id )
        wave.Byte8( byte );
    wave.Bits( AddressByte( device.dynamicAddress ), 0 );
}

// The repeated START and the broadcast address that no target acknowledges.
void Unanswered( SdrWaveform& wave )
{
    wave.Start();
    wave.Address( 0x7E, true, false );
}

std::vector<Expected> TurnFrames( const Device& device )
{
    std::vector<Expected> frames{ Condition( "R-START" ), Broadcast( true ) };
    for( int i = 0; i < 6; ++i )
    {
        const U8 v = device.id[ i ];
        const std::string name = "I3CxPID" + std::to_string( 5 - i );
        frames.push_back( Byte( "DATA", v, Role::None, false, { Hex( v ), V( v ), name, name + ": " + V( v ) } ) );
    }
    const U8 bcr = device.id[ 6 ], dcr = device.id[ 7 ];
    frames.push_back( Byte( "DATA", bcr, Role::None, false, { Hex( bcr ), V( bcr ), "I3CxBCR" + V( bcr ), "I3CxBCR:" + Bits( bcr ) } ) );
    frames.push_back( Byte( "DATA", dcr, Role::None, false, { Hex( dcr ), V( dcr ), "I3CxDCR" + V( dcr ), "I3CxDCR:" + Bits( dcr ) } ) );
    const U8 address = device.dynamicAddress;
    const std::string a = A7( address );
    // "$par" names the parity of the seven address bits: EVEN when they hold an even number of ones.
    const std::string par = AddressByte( address ) & 1 ? "EVEN" : "ODD";
    frames.push_back( Byte( "ADDRESS", AddressByte( address ), Role::AckNack, false,
                            { Hex( address, 7 ), a, "DYN ADR" + a, "Dynamic Address " + a + " + Parity " + par + " + ACK" } ) );
    return frames;
}

std::vector<Expected> EndFrames()
{
    return { Condition( "R-START" ), Broadcast( true, false ), Condition( "STOP" ) };
}

TEST( Entdaa, TwoTargetsGetTheirIdentityAndAddressInEveryVersion )
{
    for( Version version : { V1_0, V1_1, V1_1_1, V1_2 } )
    {
        SCOPED_TRACE( version );
        SdrWaveform wave = Command( 0x07 );
        for( const Device& device : cDevices )
            Assign( wave, device );
        Unanswered( wave );
        StopBus( wave );
        const DecodeResult result = DecodeAs( wave, version );

        std::vector<Expected> frames = CommandHeader();
        for( const Device& device : cDevices )
        {
            const std::vector<Expected> turn = TurnFrames( device );
            frames.insert( frames.end(), turn.begin(), turn.end() );
        }
        const std::vector<Expected> end = EndFrames();
        frames.insert( frames.end(), end.begin(), end.end() );
        ExpectFrames( result, frames );
        EXPECT_EQ( result.bubbles.at( 2 ).back(), "Broadcast ENTDAA [0x07]" );
        EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
        EXPECT_EQ( MarkerSamples( result, AnalyzerResults::Start ).size(), 4u );
    }
}

// The broadcast address with the write bit opens a target's turn all the same.
TEST( Entdaa, BroadcastAddressWithWriteBitIsAccepted )
{
    SdrWaveform wave = Command( 0x07 );
    Assign( wave, cDevices[ 0 ], false );
    StopBus( wave );
    const DecodeResult result = DecodeAs( wave );

    std::vector<Expected> frames = CommandHeader();
    const std::vector<Expected> turn = TurnFrames( cDevices[ 0 ] );
    frames.insert( frames.end(), turn.begin(), turn.end() );
    frames[ 4 ] = Broadcast( false );
    frames.push_back( Condition( "STOP" ) );
    ExpectFrames( result, frames );
}

// After the unanswered broadcast address a repeated START instead of the STOP: the command is
// over and the SDR machine decodes the private write that follows.
TEST( Entdaa, RepeatedStartAfterTheLastBroadcastEndsCleanly )
{
    SdrWaveform wave = Command( 0x07 );
    Assign( wave, cDevices[ 1 ] );
    Unanswered( wave );
    wave.Start();
    wave.Address( cDevices[ 1 ].dynamicAddress, false );
    wave.Write( 0x5A );
    StopBus( wave );
    const DecodeResult result = DecodeAs( wave );

    std::vector<std::string> types{ "START", "I3C BC ADDR", "CCC CMD" };
    for( const Expected& frame : TurnFrames( cDevices[ 1 ] ) )
        types.push_back( frame.type );
    types.insert( types.end(), { "R-START", "I3C BC ADDR", "R-START", "ADDRESS", "DATA", "STOP" } );
    ASSERT_EQ( TypeNames( result ), types );
    EXPECT_EQ( result.bubbles.at( types.size() - 2 ).back(), "DATA " + V( 0x5A ) + " - T-bit: EVEN" );
    EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
}

TEST( Entdaa, TargetAddressInsteadOfBroadcastIsAnError )
{
    ExpectBroken( { "target address after the repeated START", 0x07,
                    []( SdrWaveform& w ) {
                        w.Start();
                        w.Address( 0x50, true );
                    },
                    { "R-START", "STOP" }, 0 } );
}

// A target that stops in the middle of its identity: the STOP ends the command, and the next
// ENTDAA reads whole bytes with the ninth bit where it belongs.
TEST( Entdaa, StopInsideTheIdentityLeavesTheNextEntdaaIntact )
{
    SdrWaveform wave = Command( 0x07 );
    wave.Start();
    wave.Address( 0x7E, true );
    for( int i = 0; i < 3; ++i )
        wave.Byte8( cDevices[ 0 ].id[ i ] );
    StopBus( wave );
    wave.Start();
    wave.Address( 0x7E, false );
    wave.Write( 0x07 );
    Assign( wave, cDevices[ 1 ] );
    Unanswered( wave );
    StopBus( wave );
    const DecodeResult result = DecodeAs( wave );

    std::vector<Expected> frames = CommandHeader();
    std::vector<Expected> partial = TurnFrames( cDevices[ 0 ] );
    frames.insert( frames.end(), partial.begin(), partial.begin() + 5 );
    frames.push_back( Condition( "STOP" ) );
    const std::vector<Expected> header = CommandHeader();
    frames.insert( frames.end(), header.begin(), header.end() );
    const std::vector<Expected> turn = TurnFrames( cDevices[ 1 ] );
    frames.insert( frames.end(), turn.begin(), turn.end() );
    const std::vector<Expected> end = EndFrames();
    frames.insert( frames.end(), end.begin(), end.end() );
    ExpectFrames( result, frames );
    EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
}
}
