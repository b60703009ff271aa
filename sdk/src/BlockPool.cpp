/*
 * Hands out transition blocks, reusing up to cKeep freed ones from a mutex-guarded free list
 * before allocating new ones, and counts the blocks that are out.
 */
#include "BlockPool.h"

namespace standin
{
BlockPool::BlockPool()
{
    mFree.reserve( cKeep );
}

BlockPool::~BlockPool()
{
    for( TransitionBlock* block : mFree )
        delete block;
}

TransitionBlock* BlockPool::Take()
{
    TransitionBlock* block = nullptr;
    {
        std::lock_guard<std::mutex> lock( mMutex );
        if( !mFree.empty() )
        {
            block = mFree.back();
            mFree.pop_back();
        }
    }
    // New blocks are allocated after the lock is released, so an allocation does not hold up Give.
    if( block == nullptr )
        block = new TransitionBlock;
    block->next.store( nullptr, std::memory_order_relaxed );
    mHeld.fetch_add( 1, std::memory_order_relaxed );
    return block;
}

void BlockPool::Give( TransitionBlock* block )
{
    mHeld.fetch_sub( 1, std::memory_order_relaxed );
    {
        std::lock_guard<std::mutex> lock( mMutex );
        if( mFree.size() < cKeep )
        {
            mFree.push_back( block );
            return;
        }
    }
    // Past cKeep spare blocks, a returned block is freed.
    delete block;
}
}
