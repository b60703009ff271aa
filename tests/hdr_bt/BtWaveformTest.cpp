// The test waveform builder's own arithmetic, against published check values and the
// documented example bytes, so that the end-to-end tests stand on firm ground.
#include "BtWaveform.h"
#include <gtest/gtest.h>
#include <string>

namespace
{
std::vector<U8> Bytes( const std::string& text )
{
    return std::vector<U8>( text.begin(), text.end() );
}
}

TEST( BtWaveform, CrcsMatchTheCatalogueCheckValues )
{
    EXPECT_EQ( BtWaveform::Crc16( Bytes( "123456789" ) ), 0x4B37 );     // CRC-16/MODBUS
    EXPECT_EQ( BtWaveform::Crc32( Bytes( "123456789" ) ), 0x340BC6D9u ); // CRC-32/JAMCRC
    EXPECT_EQ( BtWaveform::Crc16( {} ), 0xFFFF );
    EXPECT_EQ( BtWaveform::Crc32( {} ), 0xFFFFFFFFu );
}

TEST( BtWaveform, HeaderParityMatchesTheDocumentedControlByte )
{
    // 0xA0 0x01 0x02 0x03 0x04 with a CRC-16 read transfer: PAR1 0, PAR0 1.
    const auto header = BtWaveform::Header( 0x50, false, { { 0x01, 0x02, 0x03, 0x04 } }, true, false );
    EXPECT_EQ( header[ 0 ], 0xA0 );
    EXPECT_EQ( header[ 5 ], 0x41 );
    EXPECT_EQ( header[ 6 ], 0x00 );
    EXPECT_EQ( BtWaveform::Header( 0x50, false, { { 1, 2, 3, 4 } }, true, false, true )[ 6 ], 0x02 );
}

TEST( BtWaveform, TransitionAndControlBytes )
{
    EXPECT_EQ( BtWaveform::TransitionLast( 2 ), 0x07 );
    EXPECT_EQ( BtWaveform::TransitionTerm(), 0x09 );
    EXPECT_EQ( BtWaveform::TransitionDelay(), 0x13 );
    EXPECT_EQ( BtWaveform::TransitionMore(), 0x0B );
    EXPECT_EQ( BtWaveform::TransitionLast( 32 ), 0xF7 );
    EXPECT_EQ( BtWaveform::CrcControl( false ), 0x08 );
    EXPECT_EQ( BtWaveform::CrcControl( true ), 0x20 );
    EXPECT_EQ( BtWaveform::Swizzle( 0x03, 2 ), 0x05 );
    EXPECT_EQ( BtWaveform::Swizzle( 0x03, 4 ), 0x11 );
    EXPECT_EQ( BtWaveform::Swizzle( 0x03, 1 ), 0x03 );
}

TEST( BtWaveform, MessageCoversTransitionsAndValidBytesOnly )
{
    BtMessage message = BtWaveform::Message( 0x50, true, false, { 0x11, 0x22, 0x33 } );
    // One LAST block with length 4 (the payload is rounded up to an even length).
    ASSERT_EQ( message.blocks.size(), 1u );
    message.blocks.insert( message.blocks.begin(), BtMessage::Block{ BtWaveform::TransitionDelay(), {} } );
    const std::vector<U8> covered = message.CoveredBytes();
    EXPECT_EQ( covered, ( std::vector<U8>{ message.blocks[ 1 ].transition, 0x11, 0x22, 0x33, 0xEE } ) );
}
