#include "TransitionList.h"
#include <stdexcept>

namespace standin
{
TransitionList::~TransitionList()
{
    for( U64* block : mBlocks )
        delete[] block;
}

void TransitionList::Append( U64 sample )
{
    const U64 count = mCount.load( std::memory_order_relaxed );
    const U64 slot = count + cFirstBlockSize;
    if( slot < count )
        throw std::length_error( "too many transitions on one channel" );
    const unsigned block = unsigned( 63 - __builtin_clzll( slot ) ) - cFirstBlockBits;
    if( mBlocks[ block ] == nullptr )
        mBlocks[ block ] = new U64[ cFirstBlockSize << block ];
    mBlocks[ block ][ slot - ( cFirstBlockSize << block ) ] = sample;
    mCount.store( count + 1, std::memory_order_release );
}
}
