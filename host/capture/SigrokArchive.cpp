/*
 * Opens a sigrok session's zip archive with libzip and reads entries from it. The archive stays
 * open for the object's life. Find and NumberedChunks look entries up in its directory and take
 * each entry's size from there. Read streams an entry through one buffer that is allocated on
 * first use and reused by later reads, and compares the bytes read with that directory size.
 */
#include "SigrokArchive.h"
#include "CaptureFile.h"
#include <algorithm>
#include <cstring>

namespace
{
constexpr size_t cBlock = 1 << 20;

struct ZipFileCloser
{
    void operator()( zip_file_t* file ) const { zip_fclose( file ); }
};
}

SigrokArchive::SigrokArchive( const std::string& path ) : mPath( path )
{
    CheckCaptureFile( path ); // a clear message for a missing or unreadable file
    int code = 0;
    // libzip reports an open failure only as a code, which is turned into text through a
    // `zip_error_t` for the message.
    mZip.reset( zip_open( path.c_str(), ZIP_RDONLY, &code ) );
    if( !mZip )
    {
        zip_error_t error;
        zip_error_init_with_code( &error, code );
        const std::string what = zip_error_strerror( &error );
        zip_error_fini( &error );
        throw Error( "not a sigrok session (" + what + ")" );
    }
}

zip_uint64_t SigrokArchive::Size( zip_uint64_t index, const std::string& name ) const
{
    zip_stat_t stat;
    // An entry whose directory gives no size is refused, because Read's length check depends on
    // that size.
    if( zip_stat_index( mZip.get(), index, 0, &stat ) != 0 || !( stat.valid & ZIP_STAT_SIZE ) )
        throw Error( "cannot read '" + name + "' (" + zip_strerror( mZip.get() ) + ")" );
    return stat.size;
}

bool SigrokArchive::Find( const std::string& name, SigrokEntry& entry ) const
{
    const zip_int64_t index = zip_name_locate( mZip.get(), name.c_str(), 0 );
    if( index < 0 )
        return false;
    entry = { name, zip_uint64_t( index ), Size( zip_uint64_t( index ), name ) };
    return true;
}

std::vector<SigrokEntry> SigrokArchive::NumberedChunks( const std::string& base ) const
{
    const std::string prefix = base + "-";
    std::vector<SigrokEntry> chunks;
    std::vector<U64> numbers;
    const zip_int64_t entries = zip_get_num_entries( mZip.get(), 0 );
    for( zip_int64_t i = 0; i < entries; ++i )
    {
        const char* name = zip_get_name( mZip.get(), zip_uint64_t( i ), 0 );
        if( name == nullptr || std::strncmp( name, prefix.c_str(), prefix.size() ) != 0 )
            continue;
        const std::string suffix = name + prefix.size();
        // Names with anything but digits after the prefix are skipped. The nine-digit limit keeps
        // stoull within range.
        if( suffix.empty() || suffix.size() > 9 || suffix.find_first_not_of( "0123456789" ) != std::string::npos )
            continue;
        // A leading zero is refused, because "-01" would otherwise count as chunk 1 a second time.
        if( suffix[ 0 ] == '0' )
            throw Error( "sample data '" + std::string( name ) + "' is not numbered 1, 2, ..." );
        numbers.push_back( std::stoull( suffix ) );
        chunks.push_back( { name, zip_uint64_t( i ), Size( zip_uint64_t( i ), name ) } );
    }
    // Sorted numbers must be exactly 1..N. For example, 1, 2, 4 fails at k = 2, naming "-3" as
    // missing. A duplicate such as 1, 1 fails the same way, and an archive with no chunks passes
    // with an empty list.
    std::vector<U64> sorted = numbers;
    std::sort( sorted.begin(), sorted.end() );
    for( size_t k = 0; k < sorted.size(); ++k )
        if( sorted[ k ] != k + 1 )
            throw Error( "sample data '" + prefix + std::to_string( k + 1 ) + "' is missing (the archive has " +
                         std::to_string( sorted.size() ) + " chunks, up to '" + prefix + std::to_string( sorted.back() ) +
                         "')" );
    // Directory order must also be 1..N. For example, 2, 1 fails at k = 0, reporting that "-2"
    // comes before "-1".
    for( size_t k = 0; k < numbers.size(); ++k )
        if( numbers[ k ] != k + 1 )
            throw Error( "sample data '" + chunks[ k ].name + "' comes before '" + prefix + std::to_string( k + 1 ) +
                         "' in the archive" );
    return chunks;
}

void SigrokArchive::Read( const SigrokEntry& entry, const Consumer& consume )
{
    std::unique_ptr<zip_file_t, ZipFileCloser> file( zip_fopen_index( mZip.get(), entry.index, 0 ) );
    if( !file )
        throw Error( "cannot read '" + entry.name + "' (" + zip_strerror( mZip.get() ) + ")" );
    if( !mBuffer )
        mBuffer.reset( new unsigned char[ cBlock + 8 ] );
    zip_uint64_t total = 0;
    size_t kept = 0;
    for( ;; )
    {
        // New bytes go after the tail kept from the last block, so a sample split across reads
        // arrives whole.
        const zip_int64_t got = zip_fread( file.get(), mBuffer.get() + kept, cBlock - kept );
        if( got < 0 )
            throw Error( "cannot read '" + entry.name + "' (" + zip_file_strerror( file.get() ) + ")" );
        if( got == 0 )
            break;
        total += zip_uint64_t( got );
        const size_t size = kept + size_t( got );
        // The consumer may load 8 bytes from the last sample's start, so these bytes are zeroed
        // rather than left from an earlier block.
        std::memset( mBuffer.get() + size, 0, 8 );
        kept = consume( mBuffer.get(), size );
        // Stopping early skips the length check below.
        if( kept == SIZE_MAX )
            return;
        // The unused tail moves to the front. With size 1000 and kept 3, bytes 997..999 become
        // 0..2, and the next read lands at 3.
        std::memmove( mBuffer.get(), mBuffer.get() + size - kept, kept );
    }
    // A short total means the entry ended before its directory size.
    if( total != entry.size )
        throw Error( "'" + entry.name + "' ends early (" + std::to_string( total ) + " of " + std::to_string( entry.size ) +
                     " bytes)" );
}
