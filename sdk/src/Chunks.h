#pragma once
// Append-only storage that host threads read while the worker appends. Memory comes in large
// chunks that never move once written and are freed together, so a capture of millions of
// results costs a few hundred allocations. Readers only touch what a release by the worker
// (a commit) has published to them; the worker alone appends.
#include <atomic>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace standin
{
// The chunks' addresses. Growing copies the table into a larger one and keeps the old one, so
// a reader that loaded it still finds there every chunk it may read. Readers load the table
// for every item; it has a cache line of its own, so that the writer's per-item counters
// beside it do not take that line from them.
class alignas( 64 ) ChunkDirectory
{
  public:
    ChunkDirectory() = default;
    ~ChunkDirectory();
    ChunkDirectory( const ChunkDirectory& ) = delete;
    ChunkDirectory& operator=( const ChunkDirectory& ) = delete;

    // Worker: a chunk of `bytes` (uninitialised), owned from now on.
    char* Add( size_t bytes );
    size_t Size() const { return mSize; }
    // Any thread: a published chunk.
    char* At( size_t i ) const { return mTable.load( std::memory_order_acquire )->chunks[ i ]; }

  private:
    struct Table
    {
        explicit Table( size_t capacity ) : chunks( new char*[ capacity ] ), capacity( capacity ) {}
        std::unique_ptr<char*[]> chunks;
        size_t capacity;
    };
    std::atomic<Table*> mTable{ nullptr };
    std::vector<std::unique_ptr<Table>> mTables; // the current one last
    size_t mSize = 0;
};

// Fixed-size items by index, 2^shift of them per chunk.
template <typename T, unsigned shift>
class ChunkedArray
{
    static_assert( std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value,
                   "chunks are freed without destroying their items" );

  public:
    static constexpr size_t cPerChunk = size_t( 1 ) << shift;

    // Worker.
    void Push( const T& item )
    {
        if( mSize % cPerChunk == 0 )
            mTail = mChunks.Add( sizeof( T ) * cPerChunk );
        new( mTail + sizeof( T ) * ( mSize % cPerChunk ) ) T( item );
        ++mSize;
    }
    size_t Size() const { return mSize; }

    // Any thread: a published item.
    const T& At( size_t i ) const
    {
        return *reinterpret_cast<const T*>( mChunks.At( i >> shift ) + sizeof( T ) * ( i % cPerChunk ) );
    }

  private:
    ChunkDirectory mChunks;
    char* mTail = nullptr;
    size_t mSize = 0;
};

// Variable-length byte runs (records). A record never straddles two chunks; the chunk a
// writer leaves gets its end set, so a reader walking record after record knows where the
// next one starts.
class ByteChunks
{
  public:
    static constexpr size_t cChunkBytes = size_t( 1 ) << 20;

    struct Position
    {
        size_t chunk;
        size_t offset;
    };

    // Worker: room for up to `most` (at least 1) bytes, then Advance by what was written.
    // Inline, as it runs per record; a new chunk is taken out of line.
    char* Reserve( size_t most )
    {
        char* out = TryReserve( most );
        return out != nullptr ? out : NextChunk( most );
    }
    // Reserve within the tail chunk, nullptr where it has no room.
    char* TryReserve( size_t most ) { return mCapacity - mOffset >= most ? Data( mTail ) + mOffset : nullptr; }
    void Advance( const char* end ) { mOffset = size_t( end - Data( mTail ) ); }
    // Where the next Reserve writes, once it has made its room.
    Position WritePosition() const { return { mChunks.Size() - 1, mOffset }; }

    // Any thread: the bytes of a published record at `position`, which moves on to the next
    // chunk when the record begins there.
    const char* Read( Position& position ) const;

  private:
    struct Header
    {
        std::atomic<size_t> end; // bytes used, once the writer has left the chunk
    };
    static char* Data( char* chunk ) { return chunk + sizeof( Header ); }
    static Header& HeaderOf( char* chunk ) { return *reinterpret_cast<Header*>( chunk ); }
    char* NextChunk( size_t most );

    ChunkDirectory mChunks;
    char* mTail = nullptr;
    size_t mCapacity = 0; // of the tail chunk's data (0 before the first, which any Reserve takes)
    size_t mOffset = 0;   // used in the tail chunk
};
}
