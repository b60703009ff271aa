// Broadcast DEFGRPA (from 1.1), end to end: a group address, its descriptor, a count and as many
// target dynamic addresses as the count says (at least one), all written by the controller.
#include "CCCPayloadExpect.h"

namespace
{
using namespace ccctest;

const U8 cCode = 0x2B;

// An address value the controller writes: parity T-bit, the 7-bit address in the texts.
Expected WrittenAddress( U8 byte, const std::string& shortText, const std::string& longText )
{
    const std::string a = A7( byte >> 1 );
    return Byte( "ADDRESS", byte, Role::Parity, SdrWaveform::OddParityBit( byte ) == 1,
                 { Hex( byte >> 1, 7 ), a, shortText + a, longText + a } );
}
// The group address shows a write whatever its bit 0 is.
Expected GroupAddress( U8 byte )
{
    Expected expected = WrittenAddress( byte, "GR ADDR", "Group Address " );
    for( auto& field : expected.fields )
        if( field.first == "W/R" )
            field.second = "W";
    expected.columns = SdrColumns( ParityWord( byte ), "W", "OK", Hex( byte >> 1 ), expected.bubbles.back() );
    return expected;
}
Expected Descriptor( U8 value )
{
    return Written( value, Texts( value, "GR DESC", "Group Descriptor " ) );
}
Expected Count( U8 value )
{
    return Written( value, Texts( value, "COUNT ", "Count: number of targets " ) );
}
Expected TargetAddress( U8 byte )
{
    return WrittenAddress( byte, "TA ADDR", "Target Dynamic Address " );
}

// The command with a group address byte of 0xC3 (bit 0 set) and descriptor 0x05.
SdrWaveform Defgrpa( U8 count, const std::vector<U8>& targets )
{
    SdrWaveform wave = Command( cCode );
    wave.Write( 0xC3 );
    wave.Write( 0x05 );
    wave.Write( count );
    for( U8 target : targets )
        wave.Write( target );
    return wave;
}

// The count says how many target addresses follow; a count of 0 still takes one. Fewer than
// the count before the STOP is no error. Target addresses show their own R/W bit.
TEST( Defgrpa, CountDecidesTheTargetAddresses )
{
    struct Case
    {
        U8 count;
        std::vector<U8> targets;
        size_t taken;
    };
    const Case cases[] = {
        { 2, { 0x60, 0x63 }, 2 }, { 0, { 0x60 }, 1 }, { 0, {}, 0 }, { 3, { 0x60, 0x63 }, 2 }, { 0xFC, { 0x60 }, 1 },
    };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( "count " + std::to_string( c.count ) + ", " + std::to_string( c.targets.size() ) + " addresses" );
        SdrWaveform wave = Defgrpa( c.count, c.targets );
        StopBus( wave );
        const DecodeResult result = DecodeAs( wave, V1_1 );

        std::vector<Expected> frames = CommandHeader();
        Append( frames, { GroupAddress( 0xC3 ), Descriptor( 0x05 ), Count( c.count ) } );
        for( size_t i = 0; i < c.taken; ++i )
            frames.push_back( TargetAddress( c.targets[ i ] ) );
        frames.push_back( Condition( "STOP" ) );
        ExpectFrames( result, frames );
        EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
    }
}

// A byte past the count is not the command's: after count 1 and its address, the next byte is
// a new address header to the SDR machine.
TEST( Defgrpa, ByteAfterTheLastAddressIsTheSdrMachines )
{
    SdrWaveform wave = Defgrpa( 1, { 0x60, 0x22 } );
    StopBus( wave );
    const DecodeResult result = DecodeAs( wave, V1_2 );

    std::vector<Expected> frames = CommandHeader();
    Append( frames, { GroupAddress( 0xC3 ), Descriptor( 0x05 ), Count( 1 ), TargetAddress( 0x60 ),
                      Target( 0x11, false, false ), Condition( "STOP" ) } );
    ExpectFrames( result, frames );
}

TEST( Defgrpa, UnexpectedEventIsMarked )
{
    const BrokenCase cases[] = {
        { "group address 0xFD", cCode, []( SdrWaveform& w ) { w.Write( 0xFD ); }, { "STOP" }, 0 },
        { "descriptor 0xFC",
          cCode,
          []( SdrWaveform& w ) {
              w.Write( 0xC3 );
              w.Write( 0xFC );
          },
          { "ADDRESS", "STOP" },
          0 },
        { "target address 0xFC",
          cCode,
          []( SdrWaveform& w ) {
              w.Write( 0xC3 );
              w.Write( 0x05 );
              w.Write( 2 );
              w.Write( 0x60 );
              w.Write( 0xFC );
          },
          { "ADDRESS", "DATA", "DATA", "ADDRESS", "STOP" },
          0 },
        // The address after the repeated START is a stray byte to the idle SDR machine.
        { "a repeated START before the count",
          cCode,
          []( SdrWaveform& w ) {
              w.Write( 0xC3 );
              w.Write( 0x05 );
              w.Start();
              w.Address( 0x30, false );
          },
          { "ADDRESS", "DATA", "DATA", "STOP" },
          0 },
    };
    for( const BrokenCase& c : cases )
        ExpectBroken( c, V1_1 );
}

TEST( Defgrpa, Version1_0IsGeneric )
{
    SdrWaveform wave = Defgrpa( 1, { 0x60 } );
    StopBus( wave );
    const DecodeResult result = DecodeAs( wave, V1_0 );

    const std::vector<std::string> types{ "START", "I3C BC ADDR", "CCC CMD", "DATA", "DATA", "DATA", "DATA", "STOP" };
    ASSERT_EQ( TypeNames( result ), types );
    EXPECT_EQ( result.bubbles[ 3 ].back(), "Generic Data " + V( 0xC3 ) );
}
}
