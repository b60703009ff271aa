/*
 * Formats a U64 in base 2 to 16. It builds the digits least significant first into a 64-character
 * buffer, then emits them reversed after zero padding.
 */
#include "Texts.h"

namespace standin
{
std::string Digits( U64 value, unsigned base, unsigned min_digits )
{
    char reversed[ 64 ];
    unsigned count = 0;
    do
    {
        reversed[ count++ ] = "0123456789ABCDEF"[ value % base ];
        value /= base;
    } while( value != 0 );
    std::string text( min_digits > count ? min_digits - count : 0, '0' );
    while( count > 0 )
        text += reversed[ --count ];
    return text;
}
}
