#pragma once
// The SDA counts the line decoders keep while SCL is low. A pattern is a handful of changes,
// so a count stops at its top instead of wrapping: a run of noise longer than any pattern
// must never come round to a pattern's count.
#include <AnalyzerTypes.h>

inline void I3cCountUp( U8& count )
{
    if( count != 0xFF )
        ++count;
}
