#include "I3cTextAppend.h"

namespace
{
unsigned Width( U32 bits, unsigned bitsPerDigit )
{
    const unsigned used = ( bits == 0 || bits > 64 ) ? 64 : bits;
    return ( used + bitsPerDigit - 1 ) / bitsPerDigit;
}

// Digits of a power-of-two base, at least `width` of them.
void AppendDigits( std::string& out, U64 value, unsigned shift, unsigned width )
{
    char digits[ 64 ];
    unsigned count = 0;
    const U64 mask = ( U64( 1 ) << shift ) - 1;
    do
    {
        digits[ sizeof digits - ++count ] = "0123456789ABCDEF"[ value & mask ];
        value >>= shift;
    } while( value != 0 );
    if( width > count )
        out.append( width - count, '0' );
    out.append( digits + sizeof digits - count, count );
}
}

namespace I3C
{
void AppendHex( std::string& out, U64 value, U32 bits )
{
    out += "0x";
    AppendDigits( out, value, 4, Width( bits, 4 ) );
}

void AppendBinary( std::string& out, U64 value, U32 bits )
{
    out += "0b";
    AppendDigits( out, value, 1, Width( bits, 1 ) );
}

void AppendTime( std::string& out, U64 sample, U64 triggerSample, U32 sampleRate )
{
    if( sampleRate == 0 )
    {
        out += "0.000000000";
        return;
    }
    const bool before = sample < triggerSample;
    const U64 distance = before ? triggerSample - sample : sample - triggerSample;
    U64 seconds = distance / sampleRate;
    // Below 2^33 * 10^9: no overflow.
    U64 nanoseconds = ( 2 * ( distance % sampleRate ) * 1000000000ull + sampleRate ) / ( 2 * U64( sampleRate ) );
    if( nanoseconds == 1000000000ull )
    {
        ++seconds;
        nanoseconds = 0;
    }
    if( before && ( seconds != 0 || nanoseconds != 0 ) )
        out += '-';
    AppendDecimal( out, seconds );
    out += '.';
    char digits[ 9 ];
    for( int i = 8; i >= 0; --i, nanoseconds /= 10 )
        digits[ i ] = char( '0' + nanoseconds % 10 );
    out.append( digits, sizeof digits );
}
}
