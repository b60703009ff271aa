// The parity, transition, CRC-control and CRC rules of an HDR-BT message.
#include "I3cBTHighLevelStateMachine.h"

namespace
{
bool Bit( U8 byte, int n )
{
    return ( byte >> n ) & 1;
}

// True when the bits of byte under mask are odd in number: each pass clears the lowest set bit, so
// 0x0A takes two passes and gives false.
bool XorOf( U8 byte, U8 mask )
{
    U8 masked = byte & mask;
    bool parity = false;
    for( ; masked; masked &= static_cast<U8>( masked - 1 ) )
        parity = !parity;
    return parity;
}

// Exchanges bits a and b by flipping both, only when they differ.
U8 SwapBits( U8 byte, int a, int b )
{
    if( Bit( byte, a ) == Bit( byte, b ) )
        return byte;
    return static_cast<U8>( byte ^ ( ( 1u << a ) | ( 1u << b ) ) );
}

const U32 cCrc32Polynomial = 0xEDB88320;
const U32 cCrc16Polynomial = 0xA001;
}

bool I3cBTStateMachine::CheckHeaderParity( const std::array<U8, 5>& bytes, U8 control )
{
    bool odd = XorOf( control, 0x2A );  // bits 5, 3, 1
    bool even = XorOf( control, 0x15 ); // bits 4, 2, 0
    for( U8 byte : bytes )
    {
        odd ^= XorOf( byte, 0xAA );
        even ^= XorOf( byte, 0x55 );
    }
    // Bit 7 of the control byte must match the parity of the control's bits 5, 3, 1 and every
    // byte's odd bits, and bit 6 the inverse of the even-position parity.
    return Bit( control, 7 ) == odd && Bit( control, 6 ) == !even;
}

bool I3cBTStateMachine::CheckTransitionParity( U8 transition )
{
    return XorOf( transition, 0xFC );
}

bool I3cBTStateMachine::CheckCRCControlParity( U8 control )
{
    // The low three bits must be clear, and bits 7 to 2 must hold an odd count of ones.
    return ( control & 0x07 ) == 0 && XorOf( control, 0xFC );
}

U8 I3cBTStateMachine::UnswizzleTransition( U8 byte, U8 laneCount )
{
    if( laneCount == 2 )
        return SwapBits( byte, 1, 2 );
    if( laneCount == 4 )
        return SwapBits( byte, 1, 4 );
    return byte;
}

U32 I3cBTStateMachine::UpdateCrc( U32 crc, U8 byte, bool crc32 )
{
    const U32 polynomial = crc32 ? cCrc32Polynomial : cCrc16Polynomial;
    for( int n = 0; n < 8; ++n )
    {
        const U32 bit = ( byte >> n ) & 1;
        // The shift is reflected, taking the byte's least significant bit first, and the
        // polynomial is folded in when crc's low bit differs from the input bit.
        crc = ( crc >> 1 ) ^ ( ( ( crc ^ bit ) & 1 ) ? polynomial : 0 );
    }
    return crc;
}
