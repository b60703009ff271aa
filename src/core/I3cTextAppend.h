#pragma once
// Numbers and filled-in templates appended to a text the caller keeps from line to line: no
// streams, and no allocation once the text has reached its working size. The
// export writes every row this way; bubble texts share the template filling.
#include <AnalyzerTypes.h>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <string>

namespace I3C
{
inline void AppendDecimal( std::string& out, U64 value )
{
    char digits[ 20 ];
    out.append( digits, std::to_chars( digits, digits + sizeof digits, value ).ptr );
}

// The host's texts, whatever display base the user chose: its hexadecimal and binary forms of
// a number of `bits` bits, and its time text of a sample.
void AppendHex( std::string& out, U64 value, U32 bits );
void AppendBinary( std::string& out, U64 value, U32 bits );
void AppendTime( std::string& out, U64 sample, U64 triggerSample, U32 sampleRate );

// Appends `text` with its placeholders ('$' and at least one more character) filled in, in one
// pass: at each placeholder, fill( out, n ) appends the value of placeholders[ n ] and answers
// true, or answers false to keep the placeholder as it is. Values never hold a '$', so the
// result is that of replacing each placeholder in turn.
template <size_t N, class Fill>
void AppendFilled( std::string& out, const std::string& text, const std::string* const ( &placeholders )[ N ], Fill fill )
{
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* done = begin;
    for( const char* at = static_cast<const char*>( std::memchr( begin, '$', text.size() ) ); at != nullptr; )
    {
        // The character after the '$' rules out most placeholders without a comparison.
        const size_t left = size_t( end - at );
        const char next = left > 1 ? at[ 1 ] : '\0';
        size_t n = 0;
        while( n < N && ( ( *placeholders[ n ] )[ 1 ] != next || placeholders[ n ]->size() > left ||
                          std::memcmp( at, placeholders[ n ]->data(), placeholders[ n ]->size() ) != 0 ) )
            ++n;
        if( n < N )
        {
            out.append( done, at );
            if( !fill( out, n ) )
                out += *placeholders[ n ];
            done = at + placeholders[ n ]->size();
        }
        const char* const from = n < N ? done : at + 1;
        at = static_cast<const char*>( std::memchr( from, '$', size_t( end - from ) ) );
    }
    out.append( done, end );
}
}
