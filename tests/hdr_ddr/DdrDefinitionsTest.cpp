// Word layout: field functions and the parity rule.
#include "hdr_ddr/I3cDDRDefinitions.h"
#include <gtest/gtest.h>

using namespace I3cDDR;

namespace
{
// Lays a 20-bit word out as the tests read it: preamble in bits 19..18, data in 17..2, parity in
// 1..0; Word(0x2, 0x1234, 0) is 0x848D0.
U64 Word( U8 preamble, U16 data, U8 parity )
{
    return U64( preamble ) << 18 | U64( data ) << 2 | parity;
}
}

TEST( DdrDefinitions, ParityAcceptsOnlyTheRightBits )
{
    struct Case
    {
        U16 data;
        U8 goodParity;
    };
    // Exactly one parity value of the four passes per data word. Against 0x0000 (good 1), setting
    // data bit 0 flips the low parity bit to give 0, and setting bit 15 flips the high one to give
    // 3.
    for( const Case c : { Case{ 0x0000, 1 }, Case{ 0xFFFF, 1 }, Case{ 0x0001, 0 }, Case{ 0x8000, 3 },
                          Case{ 0x1234, 0 }, Case{ 0xABCD, 1 } } )
        for( U8 parity = 0; parity < 4; ++parity )
            EXPECT_EQ( parity == c.goodParity, checkIfParityIsOK( Word( 0x2, c.data, parity ) ) )
                << std::hex << c.data << " parity " << int( parity );
    // The preamble is not part of the check.
    EXPECT_TRUE( checkIfParityIsOK( Word( 0x0, 0x0000, 1 ) ) );
}

TEST( DdrDefinitions, CommandWordFields )
{
    // Read, command 0x05, address 0x7E, lowest data bit set: a broadcast word whatever R/W.
    const U64 value = Word( 0x1, 0x8000 | 0x0500 | 0x7E << 1 | 1, 0x2 );
    EXPECT_TRUE( IsBroadcastAddress( value ) );
    // Bit 17 carries data bit 15, the read flag; clearing it keeps the address bits, and the word
    // still counts as broadcast.
    EXPECT_TRUE( IsBroadcastAddress( value & ~( U64( 1 ) << 17 ) ) );
    EXPECT_EQ( 0x7E, getAddressCol( value ) );
    EXPECT_EQ( 0x85, getFirstByteData( value ) ); // the R/W bit on top
    EXPECT_EQ( 0xFD, getSecondByteData( value ) );
    EXPECT_EQ( 0x85FD, getDataCol( value ) );
    EXPECT_EQ( 0x2, getParity( value ) );
    EXPECT_TRUE( isRead( value ) );
    EXPECT_FALSE( IsWrite( value ) );
    EXPECT_TRUE( IsCCCDirect( value ) );
}

TEST( DdrDefinitions, PreambleDependsOnFrameType )
{
    // Bits 19..18 = 10, 11..10 = 01, 1..0 = 11.
    const U64 value = 0x80403;
    EXPECT_EQ( 0x3, getPreamble( value, DdrAbort ) );
    EXPECT_EQ( 0x1, getPreamble( value, DdrCrc ) );
    for( U8 type : { DdrCommand, DdrData, DdrCccIndicator, DdrStop } )
        EXPECT_EQ( 0x2, getPreamble( value, type ) );
}

TEST( DdrDefinitions, CrcWordFields )
{
    // In 0x72A, bits 9..6 hold the token 0xC, bits 5..1 the CRC 0x15, and bits 11..10 the preamble
    // 1.
    EXPECT_EQ( 0xC, getToken( 0x72A ) );
    EXPECT_EQ( 0x15, getCRC( 0x72A ) );
    EXPECT_EQ( 0x1, getPreamble( 0x72A, DdrCrc ) );
}
