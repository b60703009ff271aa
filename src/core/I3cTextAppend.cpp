/*
 * Writes the host's number and time texts into a stack buffer of cTextSize characters and appends
 * them to the caller's text. The base is passed as Hexadecimal or Binary here, and bits sets how
 * many bits the number is shown with.
 */
#include "I3cTextAppend.h"
#include <AnalyzerHelpers.h>

namespace
{
// Room for any number or time text the host writes.
constexpr U32 cTextSize = 128;
}

namespace I3C
{
void AppendHex( std::string& out, U64 value, U32 bits )
{
    char text[ cTextSize ];
    AnalyzerHelpers::GetNumberString( value, Hexadecimal, bits, text, cTextSize );
    out += text;
}

void AppendBinary( std::string& out, U64 value, U32 bits )
{
    char text[ cTextSize ];
    AnalyzerHelpers::GetNumberString( value, Binary, bits, text, cTextSize );
    out += text;
}

void AppendTime( std::string& out, U64 sample, U64 triggerSample, U32 sampleRate )
{
    char text[ cTextSize ];
    AnalyzerHelpers::GetTimeString( sample, triggerSample, sampleRate, text, cTextSize );
    out += text;
}
}
