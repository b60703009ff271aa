/*
 * Adds identifier codes to an open-addressing hash table with linear probing. Add looks a code up
 * first, grows the table so that it stays at most half full, copies the code's bytes into the
 * arena through Keep, and stores in the slot the index of the code's new entry in mEntries.
 */
#include "VcdIdentifiers.h"
#include <algorithm>
#include <cstring>

const char* VcdIdentifiers::Keep( std::string_view id )
{
    if( mArenaLeft < id.size() )
    {
        // A new block: the old ones stay where they are, so the views into them stay valid.
        const size_t size = std::max<size_t>( 1 << 16, id.size() );
        mArena.emplace_back( new char[ size ] );
        mArenaNext = mArena.back().get();
        mArenaLeft = size;
    }
    char* kept = mArenaNext;
    std::memcpy( kept, id.data(), id.size() );
    mArenaNext += id.size();
    mArenaLeft -= id.size();
    return kept;
}

void VcdIdentifiers::Grow()
{
    // The table starts at 64 slots and doubles, so its size stays a power of two and `& mask` can
    // stand in for a modulo.
    std::vector<Slot> slots( mSlots.empty() ? 64 : mSlots.size() * 2 );
    const size_t mask = slots.size() - 1;
    for( const Slot& slot : mSlots )
        if( slot.key != nullptr )
        {
            size_t i = Hash( std::string_view( slot.key, slot.size ) ) & mask;
            while( slots[ i ].key != nullptr )
                i = ( i + 1 ) & mask;
            slots[ i ] = slot;
        }
    mSlots.swap( slots );
}

VcdIdentifiers::Entry& VcdIdentifiers::Add( std::string_view id )
{
    // The found pointer is const, so the mutable entry is reached through its index.
    if( const Entry* found = Find( id ) )
        return mEntries[ size_t( found - mEntries.data() ) ];
    // With 63 entries in 128 slots, (63 + 1) * 2 = 128 is not above 128, so there is no growth;
    // with 64 entries, 130 > 128 doubles the table to 256. An empty table grows to 64 on the first
    // Add.
    if( ( mEntries.size() + 1 ) * 2 > mSlots.size() )
        Grow();
    const size_t mask = mSlots.size() - 1;
    size_t i = Hash( id ) & mask;
    while( mSlots[ i ].key != nullptr )
        i = ( i + 1 ) & mask;
    // The key is not NUL-terminated, which is why its size is stored. The entry index is taken
    // before emplace_back, so it is the new entry's position.
    mSlots[ i ] = Slot{ Keep( id ), uint32_t( id.size() ), uint32_t( mEntries.size() ) };
    mEntries.emplace_back();
    return mEntries.back();
}
