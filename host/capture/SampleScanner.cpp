/*
 * Builds the repeated words against which the scanner compares eight samples at once. The mask
 * words are built at construction, and the pattern words are rebuilt each time the previous value
 * changes, so FirstDiffering needs only `mUnit` word compares per group.
 */
#include "SampleScanner.h"

SampleScanner::SampleScanner( size_t unit, U64 mask ) : mUnit( unit ), mMask( mask )
{
    Repeat( mask, mMaskWords );
    // Zeros match `mPrevious`'s starting value of 0 until Start sets a real one.
    Repeat( 0, mPatternWords );
}

void SampleScanner::SetPrevious( U64 value )
{
    mPrevious = value;
    Repeat( value, mPatternWords );
}

void SampleScanner::Repeat( U64 value, U64* words ) const
{
    // Where a word holds whole samples, it is the value times 0x01..01 in the sample's width.
    if( 8 % mUnit == 0 )
    {
        const U64 repeat = mUnit == 1 ? 0x0101010101010101ULL : mUnit == 2 ? 0x0001000100010001ULL
                           : mUnit == 4 ? 0x0000000100000001ULL : 1;
        for( size_t w = 0; w < mUnit; ++w )
            words[ w ] = value * repeat;
        return;
    }
    // For widths of 3, 5, 6 or 7 bytes, samples straddle words, so eight copies are laid out byte
    // by byte, little-endian. A 3-byte unit, for example, fills 24 bytes, which is three words.
    unsigned char bytes[ 64 ];
    for( size_t s = 0; s < 8; ++s )
        for( size_t b = 0; b < mUnit; ++b )
            bytes[ s * mUnit + b ] = static_cast<unsigned char>( value >> ( 8 * b ) );
    std::memcpy( words, bytes, mUnit * 8 );
}
