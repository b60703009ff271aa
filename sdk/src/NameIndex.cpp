/*
 * Fills and grows the worker's open-addressed name table: Add probes linearly from the hash's slot
 * to the first free entry, and Grow doubles the table and re-adds each stored entry, rehashing its
 * text.
 */
#include "NameIndex.h"
#include <algorithm>

namespace standin
{
void NameIndex::Add( std::string_view stored, U64 hash, U64 id ) noexcept
{
    size_t slot = hash & mMask;
    while( mEntries[ slot ].id != cNone )
        slot = ( slot + 1 ) & mMask;
    mEntries[ slot ] = Entry{ stored.data(), stored.size(), id };
    ++mCount;
}

void NameIndex::Grow()
{
    // Starts at 64: every store interns a few dozen names at least.
    const size_t size = std::max<size_t>( 64, 2 * ( mMask + 1 ) );
    std::unique_ptr<Entry[]> grown( new Entry[ size ] );
    for( size_t i = 0; i < size; ++i )
        grown[ i ].id = cNone;
    std::unique_ptr<Entry[]> old = std::move( mEntries );
    const size_t oldSize = mMask + 1;
    mEntries = std::move( grown );
    mMask = size - 1;
    // Zeroed because each re-add below counts itself again through Add.
    mCount = 0;
    for( size_t i = 0; i < oldSize; ++i )
        if( old[ i ].id != cNone )
            Add( std::string_view( old[ i ].text, old[ i ].size ), text::Hash( std::string_view( old[ i ].text, old[ i ].size ) ),
                 old[ i ].id );
}
}
