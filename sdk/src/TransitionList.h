#pragma once
// One channel's transition samples, appended by the host thread and read by the worker
// without a lock. Storage is a chain of fixed-size blocks: a published block never moves, and
// the worker hands back the oldest once its cursor has passed all of it, so memory follows
// what lies between the cursor and the host's appends rather than the whole capture.
#include "BlockPool.h"

namespace standin
{
class TransitionList
{
  public:
    explicit TransitionList( BlockPool& pool ) : mPool( pool ) {}
    ~TransitionList();
    TransitionList( const TransitionList& ) = delete;
    TransitionList& operator=( const TransitionList& ) = delete;

    // Host side. The entry (and a new block's link) is written before the count is published.
    // Inline, per edge; a new block out of line.
    void Append( U64 sample )
    {
        const U64 count = mCount.load( std::memory_order_relaxed );
        const U64 offset = count & ( TransitionBlock::cSize - 1 );
        if( offset == 0 )
            LinkBlock();
        mTail->samples[ offset ] = sample;
        mCount.store( count + 1, std::memory_order_release );
    }
    U64 Size() const { return mCount.load( std::memory_order_relaxed ); } // host side only

    // Worker side: entries below the acquired count are complete.
    U64 PublishedCount() const { return mCount.load( std::memory_order_acquire ); }
    // The oldest block still held: the one holding entry k * cSize after k releases. Null
    // until the first entry is published.
    const TransitionBlock* Front()
    {
        if( mFront == nullptr )
            mFront = mFirst.load( std::memory_order_acquire );
        return mFront;
    }
    // Hands the oldest block back and answers the next; the published count must reach
    // beyond the oldest block.
    const TransitionBlock* ReleaseFront();
    // Hands back the block after the oldest, which must have a published successor: the
    // oldest one is then followed by that successor.
    void DropAfterFront();

  private:
    // A new tail block, linked after the old one.
    void LinkBlock();

    BlockPool& mPool;
    TransitionBlock* mTail = nullptr; // host side
    std::atomic<TransitionBlock*> mFirst{ nullptr };
    TransitionBlock* mFront = nullptr; // worker side
    std::atomic<U64> mCount{ 0 };
};
}
