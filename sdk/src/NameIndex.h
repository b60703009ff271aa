#pragma once
// The worker's way from a text to the id of the stored name with that text. A record of a
// few fields asks for several names, most of them a few bytes long: texts are hashed and
// compared a word at a time, inline, and looked up in an open-addressed table of their own.
#include "ShortBytes.h"
#include <cstdint>
#include <memory>
#include <string_view>

namespace standin
{
class NameIndex
{
  public:
    static constexpr U64 cNone = ~U64( 0 );

    // The id of the name spelled `name` (whose text::Hash is `hash`), or cNone.
    U64 Find( std::string_view name, U64 hash ) const
    {
        for( size_t slot = hash & mMask;; slot = ( slot + 1 ) & mMask )
        {
            const Entry& entry = mEntries[ slot ];
            if( entry.id == cNone )
                return cNone;
            if( entry.size == name.size() && text::Same( entry.text, name.data(), name.size() ) )
                return entry.id;
        }
    }
    // Room for one more name; may throw, before the name is stored anywhere.
    void Reserve()
    {
        if( 2 * ( mCount + 1 ) > mMask + 1 )
            Grow();
    }
    // A name not yet in the index, at an address it keeps; after Reserve, so nothing throws.
    void Add( std::string_view stored, U64 hash, U64 id ) noexcept;

  private:
    struct Entry
    {
        const char* text;
        size_t size;
        U64 id;
    };
    void Grow();

    // The table's size is a power of two, at most half full, so that probing ends.
    size_t mMask = 0;
    size_t mCount = 0;
    std::unique_ptr<Entry[]> mEntries{ new Entry[ 1 ]{ { nullptr, 0, cNone } } };
};

// The name last found for each of a few caller addresses (a key or text the plug-in passes
// from a constant or a buffer it reuses), so that most names are found without hashing. An
// address only says where to look: the text is compared all the same, as a buffer's content
// may change under the same address.
class NameCache
{
  public:
    // The id of `name`, passed at `source`, or NameIndex::cNone.
    U64 Find( std::uintptr_t source, std::string_view name ) const
    {
        const Entry& entry = mEntries[ Slot( source, name.size() ) ];
        if( entry.source == source && entry.size == name.size() && text::Same( entry.stored, name.data(), name.size() ) )
            return entry.id;
        return NameIndex::cNone;
    }
    // `stored` is the name's text in the store, found for a text passed at `source`.
    void Remember( std::uintptr_t source, std::string_view stored, U64 id )
    {
        mEntries[ Slot( source, stored.size() ) ] = Entry{ source, stored.data(), stored.size(), id };
    }

  private:
    static constexpr unsigned cBits = 8;
    static size_t Slot( std::uintptr_t source, size_t size )
    {
        return size_t( ( U64( source ) + size ) * 0x9E3779B97F4A7C15u >> ( 64 - cBits ) );
    }
    struct Entry
    {
        std::uintptr_t source = 0; // none yet
        const char* stored = nullptr;
        size_t size = 0;
        U64 id = NameIndex::cNone;
    };
    Entry mEntries[ size_t( 1 ) << cBits ];
};
}
