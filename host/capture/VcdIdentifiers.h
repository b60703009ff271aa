#pragma once
// A VCD's identifier codes, found in constant time: an RTL simulation dump declares tens of
// thousands of them and names one in every value change. A code of up to 8 characters (all of
// them, in practice) is kept in its slot, so that a lookup touches one slot; longer ones are
// kept in an arena. Nothing is copied to look one up.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

class VcdIdentifiers
{
  public:
    static constexpr unsigned cNoChannel = ~0u;

    // The first 1-bit wire's channel of the identifier (cNoChannel for a variable that is passed
    // over), the identifier added when new. Valid until the next Add.
    unsigned& Add( std::string_view id );
    // The identifier's first channel as above, or null when the identifier was never declared.
    const unsigned* Find( std::string_view id ) const
    {
        if( mSlots.empty() )
            return nullptr;
        const uint64_t key = Key( id );
        const size_t mask = mSlots.size() - 1;
        for( size_t i = Hash( id ) & mask;; i = ( i + 1 ) & mask )
        {
            const Slot& slot = mSlots[ i ];
            if( slot.size == 0 )
                return nullptr;
            if( slot.size == id.size() &&
                ( id.size() <= 8 ? slot.key == key : std::memcmp( reinterpret_cast<const char*>( slot.key ), id.data(), id.size() ) == 0 ) )
                return &slot.channel;
        }
    }

  private:
    struct Slot
    {
        uint64_t key = 0;  // the code's bytes, or where the arena keeps a longer one
        uint32_t size = 0; // 0: a free slot
        unsigned channel = cNoChannel;
    };
    // Built in a register, byte by byte: a copy of a few bytes to memory read back as a word
    // stalls the read (and in every value change of a dump).
    static uint64_t Key( std::string_view id )
    {
        uint64_t key = 0;
        if( id.size() <= 8 )
            for( size_t i = 0; i < id.size(); ++i )
                key |= uint64_t( uint8_t( id[ i ] ) ) << ( 8 * i );
        return key;
    }
    static size_t Hash( std::string_view id )
    {
        uint64_t hash = 1469598103934665603ULL;
        for( char c : id )
            hash = ( hash ^ uint8_t( c ) ) * 1099511628211ULL;
        // FNV's low bits mix poorly for codes of a few characters; the table uses the low bits.
        hash ^= hash >> 33;
        hash *= 0xFF51AFD7ED558CCDULL;
        hash ^= hash >> 33;
        return size_t( hash );
    }
    uint64_t Keep( std::string_view id );
    void Grow();

    std::vector<Slot> mSlots; // open addressing, a power of two, at most half full
    size_t mCount = 0;
    std::vector<std::unique_ptr<char[]>> mArena;
    char* mArenaNext = nullptr;
    size_t mArenaLeft = 0;
};
