#pragma once
// One channel's transition samples, appended by the host thread and read by the worker
// without a lock. Storage is a fixed directory of blocks whose sizes double (4096, 8192, ...),
// so a published block never moves and the directory itself never reallocates.
#include "AnalyzerTypes.h"
#include <atomic>
#include <cstddef>

namespace standin
{
class TransitionList
{
  public:
    TransitionList() = default;
    ~TransitionList();
    TransitionList( const TransitionList& ) = delete;
    TransitionList& operator=( const TransitionList& ) = delete;

    // Host side. The entry is written before the count is published (release).
    void Append( U64 sample );
    U64 Size() const { return mCount.load( std::memory_order_relaxed ); } // host side only

    // Worker side: entries below the acquired count are complete.
    U64 PublishedCount() const { return mCount.load( std::memory_order_acquire ); }
    U64 At( U64 index ) const
    {
        const U64 slot = index + cFirstBlockSize;
        const unsigned block = unsigned( 63 - __builtin_clzll( slot ) ) - cFirstBlockBits;
        return mBlocks[ block ][ slot - ( cFirstBlockSize << block ) ];
    }

  private:
    static constexpr unsigned cFirstBlockBits = 12;
    static constexpr U64 cFirstBlockSize = U64( 1 ) << cFirstBlockBits;
    static constexpr unsigned cBlockCount = 64 - cFirstBlockBits;

    // Written by the host before the count that covers them is published; never moved.
    U64* mBlocks[ cBlockCount ] = {};
    std::atomic<U64> mCount{ 0 };
};
}
