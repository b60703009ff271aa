#pragma once
// A VCD's identifier codes, found in constant time: an RTL simulation dump declares tens of
// thousands of them and names one in every value change. The codes are kept in an arena and
// looked up by view, so a lookup copies nothing.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class VcdIdentifiers
{
  public:
    static constexpr unsigned cNoChannel = ~0u;
    struct Entry
    {
        unsigned firstChannel = cNoChannel; // a 1-bit wire's channel (others: see the reader's aliases)
        bool other = false;                 // also declared as a variable that is passed over
    };

    // The identifier's entry, added when new (valid until the next Add).
    Entry& Add( std::string_view id );
    // The identifier's entry, or null.
    const Entry* Find( std::string_view id ) const
    {
        if( mSlots.empty() )
            return nullptr;
        const size_t mask = mSlots.size() - 1;
        for( size_t i = Hash( id ) & mask;; i = ( i + 1 ) & mask )
        {
            const Slot& slot = mSlots[ i ];
            if( slot.key == nullptr )
                return nullptr;
            if( slot.size == id.size() && Same( slot.key, id ) )
                return &mEntries[ slot.entry ];
        }
    }

  private:
    struct Slot
    {
        const char* key = nullptr;
        uint32_t size = 0, entry = 0;
    };
    static size_t Hash( std::string_view id )
    {
        uint64_t hash = 1469598103934665603ULL;
        for( char c : id )
            hash = ( hash ^ uint8_t( c ) ) * 1099511628211ULL;
        return size_t( hash ^ ( hash >> 29 ) );
    }
    // Codes are a few characters: a loop beats a call to memcmp.
    static bool Same( const char* key, std::string_view id )
    {
        for( size_t i = 0; i < id.size(); ++i )
            if( key[ i ] != id[ i ] )
                return false;
        return true;
    }
    const char* Keep( std::string_view id );
    void Grow();

    std::vector<Slot> mSlots; // open addressing, a power of two, at most half full
    std::vector<Entry> mEntries;
    std::vector<std::unique_ptr<char[]>> mArena;
    char* mArenaNext = nullptr;
    size_t mArenaLeft = 0;
};
