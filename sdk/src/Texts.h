#pragma once
// Small text helpers of the stand-in. Nothing here depends on the C locale.
#include "AnalyzerTypes.h"
#include <string>

namespace standin
{
// The value's digits in the base (2 to 16, upper-case), zero-padded to at least min_digits.
std::string Digits( U64 value, unsigned base = 10, unsigned min_digits = 1 );
// A C string from the plug-in, null taken as empty.
inline std::string TextOf( const char* text )
{
    return text == nullptr ? std::string() : std::string( text );
}
}
