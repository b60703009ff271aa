#pragma once
// The transition blocks of one session. Blocks the worker has passed come back here, and a
// few are kept so that the host's next appends reuse memory already paged in.
#include "TransitionBlock.h"
#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

namespace standin
{
class BlockPool
{
  public:
    BlockPool();
    ~BlockPool();
    BlockPool( const BlockPool& ) = delete;
    BlockPool& operator=( const BlockPool& ) = delete;

    // A block with no successor; its samples are not cleared.
    TransitionBlock* Take();
    void Give( TransitionBlock* block );
    // Blocks taken and not given back.
    size_t Held() const { return mHeld.load( std::memory_order_relaxed ); }

  private:
    static constexpr size_t cKeep = 8;

    std::mutex mMutex; // the host takes and the worker gives, once per block each
    std::vector<TransitionBlock*> mFree;
    std::atomic<size_t> mHeld{ 0 };
};
}
