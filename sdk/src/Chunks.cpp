/*
 * Stores bytes in chunks that a writer appends and readers follow without a lock. ChunkDirectory
 * keeps a growing table of chunk pointers and publishes it with release ordering. ByteChunks fills
 * the tail chunk, whose header end stays at the maximum until the next chunk closes it, and Read
 * walks positions across chunk boundaries.
 */
#include "Chunks.h"
#include <algorithm>
#include <limits>

namespace standin
{
ChunkDirectory::~ChunkDirectory()
{
    // The newest table holds every chunk pointer, because each grown table copies the previous
    // ones.
    if( !mTables.empty() )
        for( size_t i = 0; i < mSize; ++i )
            delete[] mTables.back()->chunks[ i ];
}

char* ChunkDirectory::Add( size_t bytes )
{
    Table* table = mTables.empty() ? nullptr : mTables.back().get();
    if( table == nullptr || mSize == table->capacity )
    {
        // Capacity starts at 16 and doubles; older tables stay in mTables, so their pointers
        // remain valid.
        auto grown = std::make_unique<Table>( table == nullptr ? 16 : table->capacity * 2 );
        if( table != nullptr )
            std::copy( table->chunks.get(), table->chunks.get() + mSize, grown->chunks.get() );
        table = grown.get();
        mTables.push_back( std::move( grown ) );
    }
    char* chunk = new char[ bytes ];
    table->chunks[ mSize++ ] = chunk;
    // Publishes the table; readers learn of the new chunk only through a later commit.
    mTable.store( table, std::memory_order_release );
    return chunk;
}

char* ByteChunks::NextChunk( size_t most )
{
    // Nothing changes until the chunk is there: a failed allocation leaves the tail as it was.
    const size_t capacity = std::max( cChunkBytes - sizeof( Header ), most );
    char* chunk = mChunks.Add( sizeof( Header ) + capacity );
    // An end of the maximum size_t keeps the tail chunk open to Read.
    new( chunk ) Header{ { std::numeric_limits<size_t>::max() } };
    if( mTail != nullptr )
        HeaderOf( mTail ).end.store( mOffset, std::memory_order_release );
    mTail = chunk;
    mCapacity = capacity;
    mOffset = 0;
    return Data( mTail );
}

const char* ByteChunks::Read( Position& position ) const
{
    for( ;; )
    {
        char* chunk = mChunks.At( position.chunk );
        // At or past a closed chunk's end, for example offset 100 in a chunk ending at 100, the
        // read moves to offset 0 of the next chunk.
        if( position.offset < HeaderOf( chunk ).end.load( std::memory_order_acquire ) )
            return Data( chunk ) + position.offset;
        ++position.chunk;
        position.offset = 0;
    }
}
}
