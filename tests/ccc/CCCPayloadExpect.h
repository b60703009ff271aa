#pragma once
// The payload bytes of CCCs as their frames must show them: bytes the controller writes (parity
// T-bit) and bytes a target returns (end-of-data T-bit).
#include "CCCExpect.h"

namespace ccctest
{
// The usual four bubbles: the value, the value in brackets, then a short and a long text that
// each name the value in brackets; `tail` follows the long one.
inline std::vector<std::string> Texts( U8 value, const std::string& shortText, const std::string& longText,
                                       const std::string& tail = "" )
{
    return { Hex( value ), V( value ), shortText + V( value ), longText + V( value ) + tail };
}

inline std::string ParityWord( U8 value )
{
    return SdrWaveform::OddParityBit( value ) ? "EVEN" : "ODD";
}

// A byte the controller writes with its correct parity bit.
inline Expected Written( U8 value, std::vector<std::string> bubbles )
{
    return Byte( "DATA", value, Role::Parity, SdrWaveform::OddParityBit( value ) == 1, std::move( bubbles ) );
}

// A byte a target returns; `more`: its T-bit offers more data.
inline Expected Returned( U8 value, bool more, std::vector<std::string> bubbles )
{
    return Byte( "DATA", value, Role::EndOfData, more, std::move( bubbles ) );
}

// What the SDR machine makes of a byte of a private write.
inline Expected PrivateWrite( U8 value )
{
    const std::string word = ParityWord( value );
    return Written( value, { Hex( value ), V( value ), "D" + V( value ) + "-" + word,
                             "DATA " + V( value ) + " - T-bit: " + word } );
}

// Appends `more` to `frames`.
inline void Append( std::vector<Expected>& frames, const std::vector<Expected>& more )
{
    frames.insert( frames.end(), more.begin(), more.end() );
}
}
