#pragma once
// Runs of a few bytes (names, field texts) hashed, compared and copied a word at a time,
// inline. Loads never reach past a run: its last word overlaps the one before when the length
// is not a multiple of 8, and shorter runs are read as two overlapping halves or bytes.
#include "AnalyzerTypes.h"
#include <cstring>
#include <string_view>

namespace standin
{
namespace text
{
inline U64 Load8( const char* at )
{
    U64 word;
    std::memcpy( &word, at, sizeof word );
    return word;
}

inline U64 Load4( const char* at )
{
    U32 word;
    std::memcpy( &word, at, sizeof word );
    return word;
}

// A product with its high half folded into the low one, which picks the table slot.
inline U64 Mix( U64 a, U64 b )
{
    const U64 product = a * b;
    return product ^ ( product >> 32 );
}

inline U64 Hash( std::string_view text )
{
    constexpr U64 cOdd = 0x9E3779B97F4A7C15u;
    const char* at = text.data();
    size_t size = text.size();
    U64 hash = Mix( size + cOdd, 0xC2B2AE3D27D4EB4Fu );
    if( size >= 8 )
    {
        for( ; size > 8; at += 8, size -= 8 )
            hash = Mix( hash ^ Load8( at ), cOdd );
        return Mix( hash ^ Load8( at + size - 8 ), cOdd );
    }
    if( size >= 4 )
        return Mix( hash ^ ( Load4( at ) << 32 | Load4( at + size - 4 ) ), cOdd );
    if( size > 0 )
        return Mix( hash ^ ( U64( U8( at[ 0 ] ) ) << 16 | U64( U8( at[ size / 2 ] ) ) << 8 | U8( at[ size - 1 ] ) ), cOdd );
    return hash;
}

// Whether `size` bytes at a and b are the same, read as Hash reads them.
inline bool Same( const char* a, const char* b, size_t size )
{
    if( size >= 8 )
    {
        for( ; size > 8; a += 8, b += 8, size -= 8 )
            if( Load8( a ) != Load8( b ) )
                return false;
        return Load8( a + size - 8 ) == Load8( b + size - 8 );
    }
    if( size >= 4 )
        return Load4( a ) == Load4( b ) && Load4( a + size - 4 ) == Load4( b + size - 4 );
    for( size_t i = 0; i < size; ++i )
        if( a[ i ] != b[ i ] )
            return false;
    return true;
}

// Copies `size` bytes; a call to memcpy only past 16.
inline void Copy( char* to, const char* from, size_t size )
{
    if( size > 16 )
        std::memcpy( to, from, size );
    else if( size >= 8 )
    {
        const U64 first = Load8( from ), last = Load8( from + size - 8 );
        std::memcpy( to, &first, 8 );
        std::memcpy( to + size - 8, &last, 8 );
    }
    else if( size >= 4 )
    {
        const U32 first = U32( Load4( from ) ), last = U32( Load4( from + size - 4 ) );
        std::memcpy( to, &first, 4 );
        std::memcpy( to + size - 4, &last, 4 );
    }
    else
        for( size_t i = 0; i < size; ++i )
            to[ i ] = from[ i ];
}
}
}
