#pragma once
// Eight decimal digits read at once (SWAR), for the text readers' hot loops.
#include <cstdint>
#include <cstring>

static_assert( __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the digits are read as a little-endian word" );

// True when the eight bytes at `p` are all ASCII digits; `number` is then their value.
inline bool EightDigits( const char* p, uint64_t& number )
{
    uint64_t x;
    std::memcpy( &x, p, 8 );
    if( ( ( x & 0xF0F0F0F0F0F0F0F0 ) | ( ( ( x + 0x0606060606060606 ) & 0xF0F0F0F0F0F0F0F0 ) >> 4 ) ) !=
        0x3333333333333333 )
        return false;
    x -= 0x3030303030303030;
    x = x * 10 + ( x >> 8 ); // pairs of digits
    x = ( ( ( x & 0x000000FF000000FF ) * ( 100 + ( 1000000ULL << 32 ) ) ) +
          ( ( ( x >> 16 ) & 0x000000FF000000FF ) * ( 1 + ( 10000ULL << 32 ) ) ) ) >>
        32;
    number = uint32_t( x );
    return true;
}
