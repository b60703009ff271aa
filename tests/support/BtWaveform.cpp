/*
 * Builds HDR-BT messages and drives them onto the SDR waveform's SCL and SDA lanes. Message splits
 * a payload into 32-byte blocks, each led by a transition byte, behind a seven-byte header from
 * Header, and SealCrc fills the CRC block from the bytes CoveredBytes picks. Send flattens header,
 * blocks and CRC block into bus order, and Byte clocks each byte out, toggling SCL at every edge.
 * EnterHdr, Restart and ExitAndStop shape the line levels around a message.
 */
#include "BtWaveform.h"
#include <algorithm>

namespace
{
// True when value has an odd number of set bits, clearing the lowest set bit on each pass: 0x0B
// gives true, 0 gives false.
bool Parity( U32 value )
{
    bool odd = false;
    for( ; value; value &= value - 1 )
        odd = !odd;
    return odd;
}

// Exchanges bits a and b and keeps the rest: Swap(0x02, 1, 2) gives 0x04.
U8 Swap( U8 byte, int a, int b )
{
    const bool bitA = ( byte >> a ) & 1, bitB = ( byte >> b ) & 1;
    byte = static_cast<U8>( byte & ~( ( 1u << a ) | ( 1u << b ) ) );
    return static_cast<U8>( byte | ( bitA << b ) | ( bitB << a ) );
}
}

std::vector<U8> BtMessage::CoveredBytes() const
{
    std::vector<U8> covered;
    for( const Block& block : blocks )
    {
        const U8 t = block.transition;
        // Bit 1 clear marks a terminating block and bit 2 set the last one; a delay block (bit 4
        // set, neither of those) of a read transfer is left out whole.
        const bool term = !( t & 0x02 ), last = t & 0x04;
        const bool delay = !term && !last && ReadTransfer() && ( t & 0x10 );
        if( delay )
            continue;
        covered.push_back( t );
        // A last block covers only its valid length, kept as (length - 2) / 2 in the high nibble:
        // a transition built for 6 bytes holds 2 there, and 2 * 2 + 2 = 6.
        const size_t valid = last ? size_t( 2 * ( t >> 4 ) + 2 ) : block.data.size();
        for( size_t i = 0; i < block.data.size() && i < valid; ++i )
            covered.push_back( block.data[ i ] );
    }
    return covered;
}

void BtMessage::SealCrc()
{
    const std::vector<U8> covered = CoveredBytes();
    const U32 crc = Crc32() ? BtWaveform::Crc32( covered ) : BtWaveform::Crc16( covered );
    // The CRC goes little-endian into bytes 1 to 4; a CRC-16 fills bytes 1 and 2 and zeroes 3 and
    // 4.
    for( int i = 0; i < 4; ++i )
        crcBlock[ 1 + i ] = Crc32() || i < 2 ? static_cast<U8>( crc >> ( 8 * i ) ) : 0;
}

BtWaveform::BtWaveform( U64 sampleRate, double sclHz, int extraLanes, Opening opening )
    : SdrWaveform( sampleRate, sclHz, extraLanes )
{
    if( opening == MidStream )
        Set( SCL, BIT_LOW );
    AdvancePeriods( 2 );
}

void BtWaveform::EnterHdr()
{
    Set( SCL, BIT_LOW );
    AdvanceSamples( HalfPeriod() );
}

std::array<U8, 7> BtWaveform::Header( U8 address, bool readBit, std::array<U8, 4> commands, bool readTransfer,
                                      bool crc32, bool nack )
{
    std::array<U8, 7> header{};
    header[ 0 ] = static_cast<U8>( ( address << 1 ) | ( readBit ? 1 : 0 ) );
    for( int i = 0; i < 4; ++i )
        header[ 1 + i ] = commands[ i ];
    U8 control = static_cast<U8>( ( readTransfer ? 0x01 : 0 ) | ( crc32 ? 0x02 : 0 ) );
    // par1 counts odd bit positions and par0 even ones over header bytes 0 to 5, leaving out
    // control bits 7 and 6, which receive the results.
    U32 oddBits = control & 0x2A, evenBits = control & 0x15;
    bool par1 = Parity( oddBits ), par0 = Parity( evenBits );
    for( int i = 0; i < 5; ++i )
    {
        par1 ^= Parity( header[ i ] & 0xAA );
        par0 ^= Parity( header[ i ] & 0x55 );
    }
    // Bit 7 makes the odd-position count even, and bit 6 makes the even-position count odd.
    control = static_cast<U8>( control | ( par1 ? 0x80 : 0 ) | ( par0 ? 0 : 0x40 ) );
    header[ 5 ] = control;
    header[ 6 ] = nack ? 0x02 : 0x00;
    return header;
}

U8 BtWaveform::WithTransitionParity( U8 byte )
{
    // Bit 3 is set only when bits 2 to 7 hold an even count, so they always end with an odd one:
    // 0x03 becomes 0x0B, while 0x13 stays as it is.
    byte = static_cast<U8>( byte & ~0x08 );
    return Parity( byte & 0xFC ) ? byte : static_cast<U8>( byte | 0x08 );
}

U8 BtWaveform::TransitionMore()
{
    return WithTransitionParity( 0x03 );
}

U8 BtWaveform::TransitionLast( int validLength )
{
    // Valid length 32 gives (30 / 2) << 4 | 0x07 = 0xF7, whose bits 2 to 7 already hold an odd
    // count, so bit 3 stays clear.
    return WithTransitionParity( static_cast<U8>( ( ( ( validLength - 2 ) / 2 ) << 4 ) | 0x07 ) );
}

U8 BtWaveform::TransitionTerm()
{
    return WithTransitionParity( 0x01 );
}

U8 BtWaveform::TransitionDelay()
{
    return WithTransitionParity( 0x13 );
}

U8 BtWaveform::CrcControl( bool crc32 )
{
    return crc32 ? 0x20 : 0x08;
}

// Two lanes swap bits 1 and 2, four lanes bits 1 and 4; any other count leaves the byte as it is.
U8 BtWaveform::Swizzle( U8 byte, int lanes )
{
    if( lanes == 2 )
        return Swap( byte, 1, 2 );
    if( lanes == 4 )
        return Swap( byte, 1, 4 );
    return byte;
}

// Byte-wise reflected form: XOR the byte in, then eight shifts.
U16 BtWaveform::Crc16( const std::vector<U8>& bytes )
{
    // Starts at 0xFFFF with the reflected polynomial 0xA001 and returns the register with no final
    // XOR.
    U16 crc = 0xFFFF;
    for( U8 byte : bytes )
    {
        crc ^= byte;
        for( int i = 0; i < 8; ++i )
            crc = static_cast<U16>( ( crc & 1 ) ? ( crc >> 1 ) ^ 0xA001 : crc >> 1 );
    }
    return crc;
}

U32 BtWaveform::Crc32( const std::vector<U8>& bytes )
{
    U32 crc = 0xFFFFFFFF;
    for( U8 byte : bytes )
    {
        crc ^= byte;
        for( int i = 0; i < 8; ++i )
            crc = ( crc & 1 ) ? ( crc >> 1 ) ^ 0xEDB88320u : crc >> 1;
    }
    return crc;
}

BtMessage BtWaveform::Message( U8 address, bool readTransfer, bool crc32, const std::vector<U8>& payload,
                               std::array<U8, 4> commands )
{
    BtMessage message;
    message.header = Header( address, false, commands, readTransfer, crc32 );
    // An empty payload makes no block, so the CRC then covers no bytes.
    for( size_t at = 0; at < payload.size(); at += 32 )
    {
        BtMessage::Block block;
        const size_t count = std::min<size_t>( 32, payload.size() - at );
        const bool last = at + 32 >= payload.size();
        // The count is rounded up to even, at least 2: 5 bytes give 6.
        const int validLength = std::max<int>( 2, int( ( count + 1 ) / 2 * 2 ) ); // valid lengths are even
        block.transition = last ? TransitionLast( validLength ) : TransitionMore();
        block.data.assign( payload.begin() + long( at ), payload.begin() + long( at + count ) );
        // Bytes past the valid length are 0xEE and stay outside the CRC of a last block.
        block.data.resize( 32, 0xEE ); // padding beyond the valid length
        message.blocks.push_back( block );
    }
    message.crcBlock[ 0 ] = CrcControl( crc32 );
    message.SealCrc();
    return message;
}

void BtWaveform::SetLanes( int lanes, U8 bits )
{
    static const Line cLanes[ 4 ] = { SDA, SDA1, SDA2, SDA3 };
    for( int lane = 0; lane < lanes; ++lane )
        Set( cLanes[ lane ], ( bits >> lane ) & 1 );
}

void BtWaveform::Byte( U8 value, int lanes )
{
    // Each edge carries lanes bits, lowest first, and lane k takes bit k: four lanes send the low
    // nibble, then the high one.
    const int edges = 8 / lanes;
    for( int edge = 0; edge < edges; ++edge )
    {
        // Data changes midway between clock edges; SCL toggles at every edge.
        AdvanceSamples( HalfPeriod() / 2 );
        SetLanes( lanes, static_cast<U8>( value >> ( edge * lanes ) ) );
        AdvanceSamples( HalfPeriod() / 2 );
        Set( SCL, Level( SCL ) == BIT_HIGH ? BIT_LOW : BIT_HIGH );
    }
}

void BtWaveform::Send( const BtMessage& message, int lanes, size_t byteLimit )
{
    // Bus order with the lane count of each byte: the header on SDA alone, the rest on the
    // message's lanes, transition and CRC-control bytes swizzled.
    std::vector<std::pair<U8, int>> bytes;
    for( U8 byte : message.header )
        bytes.emplace_back( byte, 1 );
    for( const BtMessage::Block& block : message.blocks )
    {
        bytes.emplace_back( Swizzle( block.transition, lanes ), lanes );
        for( U8 byte : block.data )
            bytes.emplace_back( byte, lanes );
    }
    for( size_t i = 0; i < message.crcBlock.size(); ++i )
    {
        const bool swizzled = i == 0 || i == 5;
        bytes.emplace_back( swizzled ? Swizzle( message.crcBlock[ i ], lanes ) : message.crcBlock[ i ], lanes );
    }
    // byteLimit cuts the message short on the bus after that many bytes.
    for( size_t i = 0; i < bytes.size() && i < byteLimit; ++i )
        Byte( bytes[ i ].first, bytes[ i ].second );
}

void BtWaveform::Restart()
{
    const double step = HalfPeriod() / 2;
    // From low: five changes; from high: four. Either way SDA ends high.
    const int changes = Level( SDA ) == BIT_LOW ? 5 : 4;
    for( int i = 0; i < changes; ++i )
    {
        AdvanceSamples( step );
        Set( SDA, Level( SDA ) == BIT_HIGH ? BIT_LOW : BIT_HIGH );
    }
    // Either way, SDA falls twice while SCL is low, before SCL pulses high for half a period.
    AdvanceSamples( step );
    Set( SCL, BIT_HIGH );
    AdvanceSamples( HalfPeriod() );
    Set( SCL, BIT_LOW );
    AdvanceSamples( step );
}

void BtWaveform::ExitAndStop()
{
    const double step = HalfPeriod() / 2;
    // Seven changes from high, eight from low: four falls, SDA ends low.
    for( int falls = 0; falls < 4; )
    {
        AdvanceSamples( step );
        const bool falling = Level( SDA ) == BIT_HIGH;
        Set( SDA, falling ? BIT_LOW : BIT_HIGH );
        if( falling )
            ++falls;
    }
    // SCL rises with SDA low, then SDA rises while SCL is high, making the STOP.
    AdvanceSamples( step );
    Set( SCL, BIT_HIGH );
    AdvanceSamples( step );
    Set( SDA, BIT_HIGH );
    AdvancePeriods( 2 );
}
