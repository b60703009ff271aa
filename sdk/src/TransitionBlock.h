#pragma once
// A fixed-size run of one channel's transition samples. Blocks of a channel are chained in
// order; the host links a new block before publishing any count that reaches into it.
#include "AnalyzerTypes.h"
#include <atomic>

namespace standin
{
struct TransitionBlock
{
    static constexpr unsigned cBits = 14;
    static constexpr U64 cSize = U64( 1 ) << cBits;

    std::atomic<TransitionBlock*> next{ nullptr };
    U64 samples[ cSize ];
};
}
