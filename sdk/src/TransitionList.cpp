#include "TransitionList.h"

namespace standin
{
TransitionList::~TransitionList()
{
    // Both threads are done by now.
    TransitionBlock* block = mFront != nullptr ? mFront : mFirst.load( std::memory_order_relaxed );
    while( block != nullptr )
    {
        TransitionBlock* next = block->next.load( std::memory_order_relaxed );
        mPool.Give( block );
        block = next;
    }
}

void TransitionList::LinkBlock()
{
    TransitionBlock* block = mPool.Take();
    if( mTail != nullptr )
        mTail->next.store( block, std::memory_order_relaxed );
    else
        mFirst.store( block, std::memory_order_relaxed );
    mTail = block; // the count's release in Append publishes the link
}

const TransitionBlock* TransitionList::ReleaseFront()
{
    TransitionBlock* old = mFront;
    mFront = old->next.load( std::memory_order_relaxed );
    mPool.Give( old );
    return mFront;
}

void TransitionList::DropAfterFront()
{
    // The host no longer writes the oldest block's link: that block is not its tail.
    TransitionBlock* dropped = mFront->next.load( std::memory_order_relaxed );
    mFront->next.store( dropped->next.load( std::memory_order_relaxed ), std::memory_order_relaxed );
    mPool.Give( dropped );
}
}
