/*
 * Stores VCD identifier codes in an open-addressed table. Add first looks a code up, grows the
 * table when it would pass half full, probes linearly from the hash to a free slot and records the
 * code through Keep, which packs codes of up to 8 bytes into the key itself and copies longer ones
 * into arena blocks.
 */
#include "VcdIdentifiers.h"
#include <algorithm>

uint64_t VcdIdentifiers::Keep( std::string_view id )
{
    if( id.size() <= 8 )
        return Key( id );
    if( mArenaLeft < id.size() )
    {
        // A new block: the old ones stay where they are, so the slots' pointers stay valid.
        const size_t size = std::max<size_t>( 1 << 16, id.size() );
        mArena.emplace_back( new char[ size ] );
        mArenaNext = mArena.back().get();
        mArenaLeft = size;
    }
    char* kept = mArenaNext;
    std::memcpy( kept, id.data(), id.size() );
    mArenaNext += id.size();
    mArenaLeft -= id.size();
    return reinterpret_cast<uint64_t>( kept );
}

void VcdIdentifiers::Grow()
{
    std::vector<Slot> slots( mSlots.empty() ? 64 : mSlots.size() * 2 );
    const size_t mask = slots.size() - 1;
    for( const Slot& slot : mSlots )
        if( slot.size != 0 )
        {
            const std::string_view id( slot.size <= 8 ? reinterpret_cast<const char*>( &slot.key )
                                                      : reinterpret_cast<const char*>( slot.key ),
                                       slot.size );
            size_t i = Hash( id ) & mask;
            while( slots[ i ].size != 0 )
                i = ( i + 1 ) & mask;
            slots[ i ] = slot;
        }
    mSlots.swap( slots );
}

unsigned& VcdIdentifiers::Add( std::string_view id )
{
    if( const unsigned* found = Find( id ) )
        return const_cast<unsigned&>( *found );
    // With 64 slots, the 33rd code makes 66 > 64 and doubles the table, so half the slots stay
    // free and probing always ends.
    if( ( mCount + 1 ) * 2 > mSlots.size() )
        Grow();
    const size_t mask = mSlots.size() - 1;
    size_t i = Hash( id ) & mask;
    while( mSlots[ i ].size != 0 )
        i = ( i + 1 ) & mask;
    mSlots[ i ] = Slot{ Keep( id ), uint32_t( id.size() ), cNoChannel };
    ++mCount;
    return mSlots[ i ].channel;
}
