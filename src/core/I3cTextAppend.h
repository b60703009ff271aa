#pragma once
// Numbers and filled-in templates appended to a text the caller keeps from line to line: no
// streams, and no allocation once the text has reached its working size. The
// export writes every row this way; bubble texts share the template filling.
#include <AnalyzerTypes.h>
#include <charconv>
#include <cstddef>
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
    size_t done = 0;
    for( size_t at = text.find( '$' ); at != std::string::npos; )
    {
        // The character after the '$' rules out most placeholders without a comparison.
        const char next = at + 1 < text.size() ? text[ at + 1 ] : '\0';
        size_t n = 0;
        while( n < N && ( ( *placeholders[ n ] )[ 1 ] != next ||
                          text.compare( at, placeholders[ n ]->size(), *placeholders[ n ] ) != 0 ) )
            ++n;
        if( n == N )
        {
            at = text.find( '$', at + 1 );
            continue;
        }
        out.append( text, done, at - done );
        if( !fill( out, n ) )
            out += *placeholders[ n ];
        done = at + placeholders[ n ]->size();
        at = text.find( '$', done );
    }
    out.append( text, done, std::string::npos );
}
}
