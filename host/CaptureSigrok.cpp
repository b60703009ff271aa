// sigrok session files: a zip holding an INI-style "metadata" entry and the logic samples in
// "logic-1-1", "logic-1-2", ... (each sample `unitsize` bytes, little-endian, bit N-1 = probe N).
// Open checks the zip's directory (every chunk there, in order, whole samples); the samples
// are only read when streamed or counted.
#include "CaptureFile.h"
#include "CaptureReader.h"
#include "TimeGrid.h"
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <zip.h>

namespace
{
struct ZipCloser
{
    void operator()( zip_t* zip ) const { zip_discard( zip ); }
};
struct ZipFileCloser
{
    void operator()( zip_file_t* file ) const { zip_fclose( file ); }
};
using Zip = std::unique_ptr<zip_t, ZipCloser>;
using ZipFile = std::unique_ptr<zip_file_t, ZipFileCloser>;

constexpr size_t cBlock = 1 << 20;

std::string Trim( const std::string& text )
{
    const size_t first = text.find_first_not_of( " \t\r\n" );
    if( first == std::string::npos )
        return "";
    return text.substr( first, text.find_last_not_of( " \t\r\n" ) - first + 1 );
}

struct Chunk
{
    std::string name;
    zip_uint64_t index = 0, size = 0;
};

class Session
{
  public:
    explicit Session( const std::string& path ) : mPath( path )
    {
        CheckCaptureFile( path ); // a clear message for a missing or unreadable file
        int code = 0;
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

    CaptureError Error( const std::string& what ) const { return CaptureError( mPath + ": " + what ); }
    zip_t* Get() const { return mZip.get(); }

    // The entry's size from the directory, or false when it has none.
    bool Find( const std::string& name, Chunk& chunk ) const
    {
        const zip_int64_t index = zip_name_locate( mZip.get(), name.c_str(), 0 );
        if( index < 0 )
            return false;
        chunk = { name, zip_uint64_t( index ), Size( zip_uint64_t( index ), name ) };
        return true;
    }

    zip_uint64_t Size( zip_uint64_t index, const std::string& name ) const
    {
        zip_stat_t stat;
        if( zip_stat_index( mZip.get(), index, 0, &stat ) != 0 || !( stat.valid & ZIP_STAT_SIZE ) )
            throw Error( "cannot read '" + name + "' (" + zip_strerror( mZip.get() ) + ")" );
        return stat.size;
    }

    // Hands the entry's bytes to `consume` in blocks of up to cBlock bytes, after `keep` bytes
    // the consumer left at the start of the buffer (which has 8 bytes to spare after a block).
    // Stops early when `consume` answers false. A member whose data ends early or fails its
    // check is an error.
    template <typename Consume>
    void Read( const Chunk& chunk, Consume consume )
    {
        ZipFile file( zip_fopen_index( mZip.get(), chunk.index, 0 ) );
        if( !file )
            throw Error( "cannot read '" + chunk.name + "' (" + zip_strerror( mZip.get() ) + ")" );
        if( !mBuffer )
            mBuffer.reset( new unsigned char[ cBlock + 16 ] );
        zip_uint64_t total = 0;
        size_t kept = 0;
        for( ;; )
        {
            const zip_int64_t got = zip_fread( file.get(), mBuffer.get() + kept, cBlock - kept );
            if( got < 0 )
                throw Error( "cannot read '" + chunk.name + "' (" + zip_file_strerror( file.get() ) + ")" );
            if( got == 0 )
                break;
            total += zip_uint64_t( got );
            const size_t size = kept + size_t( got );
            std::memset( mBuffer.get() + size, 0, 8 );
            kept = consume( mBuffer.get(), size );
            if( kept == size_t( -1 ) )
                return;
            std::memmove( mBuffer.get(), mBuffer.get() + size - kept, kept );
        }
        if( total != chunk.size )
            throw Error( "'" + chunk.name + "' ends early (" + std::to_string( total ) + " of " +
                         std::to_string( chunk.size ) + " bytes)" );
    }

  private:
    std::string mPath;
    Zip mZip;
    std::unique_ptr<unsigned char[]> mBuffer;
};

// The first "[device N]" section of the metadata, key -> value.
std::map<std::string, std::string> DeviceSection( const std::string& metadata )
{
    std::map<std::string, std::string> keys;
    std::istringstream in( metadata );
    std::string line;
    bool seenDevice = false;
    while( std::getline( in, line ) )
    {
        line = Trim( line );
        if( line.empty() || line[ 0 ] == ';' || line[ 0 ] == '#' )
            continue;
        if( line[ 0 ] == '[' )
        {
            if( seenDevice )
                break;
            seenDevice = line.compare( 0, 8, "[device " ) == 0;
            continue;
        }
        const size_t equals = line.find( '=' );
        if( seenDevice && equals != std::string::npos )
            keys[ Trim( line.substr( 0, equals ) ) ] = Trim( line.substr( equals + 1 ) );
    }
    return keys;
}

// "250 MHz", "1 kHz", "1.5 MHz", "500000": whole hertz, 0 if not understood.
U64 ParseSampleRate( const std::string& text )
{
    size_t i = 0;
    U64 whole = 0, fraction = 0, fractionScale = 1;
    bool digits = false;
    for( ; i < text.size() && std::isdigit( static_cast<unsigned char>( text[ i ] ) ); ++i, digits = true )
    {
        if( whole > 100000000000ULL )
            return 0;
        whole = whole * 10 + U64( text[ i ] - '0' );
    }
    if( i < text.size() && text[ i ] == '.' )
        for( ++i; i < text.size() && std::isdigit( static_cast<unsigned char>( text[ i ] ) ); ++i, digits = true )
        {
            if( fractionScale >= 1000000000ULL )
                return 0;
            fraction = fraction * 10 + U64( text[ i ] - '0' );
            fractionScale *= 10;
        }
    if( !digits )
        return 0;
    const std::string unit = Trim( text.substr( i ) );
    U64 scale = 0;
    if( unit.empty() || unit == "Hz" )
        scale = 1;
    else if( unit == "kHz" )
        scale = 1000;
    else if( unit == "MHz" )
        scale = 1000000;
    else if( unit == "GHz" )
        scale = 1000000000;
    if( scale == 0 || whole > ~U64( 0 ) / scale / 2 || fraction * scale % fractionScale != 0 )
        return 0;
    return whole * scale + fraction * scale / fractionScale;
}

U64 ParseCount( const std::map<std::string, std::string>& keys, const std::string& key, U64 fallback )
{
    const auto found = keys.find( key );
    if( found == keys.end() )
        return fallback;
    const std::string& text = found->second;
    if( text.empty() || text.size() > 6 || text.find_first_not_of( "0123456789" ) != std::string::npos )
        return 0;
    return std::stoull( text );
}

// The numbered chunks "<base>-1" .. "<base>-N" of the archive, in the archive's order, which
// must be theirs: a chunk missing or out of place would shift every sample after it.
std::vector<Chunk> NumberedChunks( const Session& session, const std::string& base )
{
    const std::string prefix = base + "-";
    std::vector<Chunk> chunks;
    std::vector<U64> numbers;
    const zip_int64_t entries = zip_get_num_entries( session.Get(), 0 );
    for( zip_int64_t i = 0; i < entries; ++i )
    {
        const char* name = zip_get_name( session.Get(), zip_uint64_t( i ), 0 );
        if( name == nullptr || std::strncmp( name, prefix.c_str(), prefix.size() ) != 0 )
            continue;
        const std::string suffix = name + prefix.size();
        if( suffix.empty() || suffix.size() > 9 || suffix.find_first_not_of( "0123456789" ) != std::string::npos )
            continue;
        if( suffix[ 0 ] == '0' )
            throw session.Error( "sample data '" + std::string( name ) + "' is not numbered 1, 2, ..." );
        numbers.push_back( std::stoull( suffix ) );
        chunks.push_back( { name, zip_uint64_t( i ), session.Size( zip_uint64_t( i ), name ) } );
    }
    std::vector<U64> sorted = numbers;
    std::sort( sorted.begin(), sorted.end() );
    for( size_t k = 0; k < sorted.size(); ++k )
        if( sorted[ k ] != k + 1 )
            throw session.Error( "sample data '" + prefix + std::to_string( k + 1 ) + "' is missing (the archive has " +
                                 std::to_string( sorted.size() ) + " chunks, up to '" + prefix +
                                 std::to_string( sorted.back() ) + "')" );
    for( size_t k = 0; k < numbers.size(); ++k )
        if( numbers[ k ] != k + 1 )
            throw session.Error( "sample data '" + chunks[ k ].name + "' comes before '" + prefix + std::to_string( k + 1 ) +
                                 "' in the archive" );
    return chunks;
}

class SigrokReader : public CaptureReader
{
  public:
    explicit SigrokReader( const std::string& path ) : mSession( path )
    {
        Chunk metadataEntry;
        if( !mSession.Find( "metadata", metadataEntry ) )
            throw mSession.Error( "not a sigrok session (no metadata)" );
        if( metadataEntry.size > ( 1u << 20 ) )
            throw mSession.Error( "metadata is too large" );
        std::string metadata;
        mSession.Read( metadataEntry, [ & ]( const unsigned char* data, size_t size ) {
            metadata.append( reinterpret_cast<const char*>( data ), size );
            return size_t( 0 );
        } );
        const std::map<std::string, std::string> keys = DeviceSection( metadata );

        const auto captureFile = keys.find( "capturefile" );
        if( captureFile == keys.end() || captureFile->second.empty() )
            throw mSession.Error( "metadata names no capturefile" );
        mUnitSize = ParseCount( keys, "unitsize", 1 );
        if( mUnitSize < 1 || mUnitSize > 8 )
            throw mSession.Error( "unitsize must be 1 to 8 bytes" );
        const U64 probes = ParseCount( keys, "total probes", 0 );
        if( probes < 1 || probes > mUnitSize * 8 )
            throw mSession.Error( "total probes must be 1 to " + std::to_string( mUnitSize * 8 ) );
        const auto rateText = keys.find( "samplerate" );
        mSummary.sampleRate = rateText == keys.end() ? 0 : ParseSampleRate( rateText->second );
        if( mSummary.sampleRate == 0 )
            throw mSession.Error( "samplerate is missing or not understood" );
        mSummary.rateOrigin = RateOrigin::File;
        mSummary.source = path;
        mSummary.edgesCounted = false;

        for( unsigned probe = 1; probe <= probes; ++probe )
        {
            const auto name = keys.find( "probe" + std::to_string( probe ) );
            if( name == keys.end() )
                continue; // a probe that was not enabled
            ChannelSummary channel;
            channel.name = name->second;
            mSummary.channels.push_back( channel );
            mBits.push_back( probe - 1 );
        }
        if( mSummary.channels.empty() )
            throw mSession.Error( "no probe is named in the metadata" );

        // The samples come in numbered chunks; older sessions keep them in one entry.
        mChunks = NumberedChunks( mSession, captureFile->second );
        Chunk single;
        if( mChunks.empty() && mSession.Find( captureFile->second, single ) )
            mChunks.push_back( single );
        if( mChunks.empty() )
            throw mSession.Error( "no sample data '" + captureFile->second + "'" );
        zip_uint64_t bytes = 0;
        for( const Chunk& chunk : mChunks )
        {
            if( chunk.size % mUnitSize != 0 )
                throw mSession.Error( "'" + chunk.name + "' holds " + std::to_string( chunk.size ) + " byte" +
                                      ( chunk.size == 1 ? "" : "s" ) + ", not a whole number of " +
                                      std::to_string( mUnitSize ) + "-byte samples" );
            bytes += chunk.size;
        }
        mSummary.endSample = bytes / mUnitSize;
        if( mSummary.endSample == 0 )
            throw mSession.Error( "no samples" );
        const U64 first = FirstSample();
        for( size_t c = 0; c < mBits.size(); ++c )
            mSummary.channels[ c ].initial = ( first >> mBits[ c ] ) & 1 ? BIT_HIGH : BIT_LOW;
    }

    void CountEdges() override
    {
        if( mSummary.edgesCounted )
            return;
        struct Counter : TransitionSink
        {
            std::vector<U64> edges, last;
            std::vector<U64> minGap;
            explicit Counter( size_t channels ) : edges( channels ), last( channels ), minGap( channels ) {}
            void Transition( size_t slot, U64 sample ) override
            {
                const U64 gap = sample - last[ slot ];
                if( edges[ slot ]++ > 0 && ( minGap[ slot ] == 0 || gap < minGap[ slot ] ) )
                    minGap[ slot ] = gap;
                last[ slot ] = sample;
            }
            void Reached( U64 ) override {}
        } counter( mSummary.channels.size() );
        std::vector<size_t> all( mSummary.channels.size() );
        for( size_t c = 0; c < all.size(); ++c )
            all[ c ] = c;
        Stream( all, counter );
        for( size_t c = 0; c < all.size(); ++c )
        {
            ChannelSummary& channel = mSummary.channels[ c ];
            channel.edges = counter.edges[ c ];
            channel.minGap = counter.minGap[ c ] == 0 ? 0 : SampleToSteps( counter.minGap[ c ], mSummary.sampleRate, cTimeDecimals );
        }
        mSummary.edgesCounted = true;
    }

    void Stream( const std::vector<size_t>& channels, TransitionSink& sink ) override
    {
        const size_t unit = size_t( mUnitSize );
        U64 mask = 0;
        std::vector<U64> slotBits( channels.size() );
        for( size_t slot = 0; slot < channels.size(); ++slot )
        {
            slotBits[ slot ] = U64( 1 ) << mBits[ channels[ slot ] ];
            mask |= slotBits[ slot ];
        }
        // A block of eight samples is `unit` words: the previous value repeated, and the mask.
        U64 patternWords[ 8 ], maskWords[ 8 ];
        unsigned char bytes[ 64 ];
        // Where a word holds whole samples, it is the value times 0x01..01 in the sample's width.
        const U64 repeat = unit == 1 ? 0x0101010101010101ULL : unit == 2 ? 0x0001000100010001ULL
                           : unit == 4 ? 0x0000000100000001ULL : 1;
        auto setPattern = [ & ]( U64 value, U64* words ) {
            if( 8 % unit == 0 )
            {
                for( size_t w = 0; w < unit; ++w )
                    words[ w ] = value * repeat;
                return;
            }
            for( size_t s = 0; s < 8; ++s )
                for( size_t b = 0; b < unit; ++b )
                    bytes[ s * unit + b ] = static_cast<unsigned char>( value >> ( 8 * b ) );
            std::memcpy( words, bytes, unit * 8 );
        };
        setPattern( mask, maskWords );

        U64 sample = 0, previous = 0, handedOver = 0;
        for( const Chunk& chunk : mChunks )
            mSession.Read( chunk, [ & ]( const unsigned char* data, size_t size ) {
                const size_t count = size / unit;
                size_t i = 0;
                if( sample == 0 && count > 0 )
                {
                    U64 value;
                    std::memcpy( &value, data, 8 );
                    previous = value & mask;
                    setPattern( previous, patternWords );
                    i = 1;
                }
                while( i < count )
                {
                    if( i + 8 <= count )
                    {
                        // Eight samples at a time while they equal the last one on the chosen
                        // lines; else straight to the first that differs.
                        const unsigned char* group = data + i * unit;
                        size_t firstByte = 8 * unit;
                        for( size_t w = 0; w < unit; ++w )
                        {
                            U64 word;
                            std::memcpy( &word, group + 8 * w, 8 );
                            const U64 differ = ( word ^ patternWords[ w ] ) & maskWords[ w ];
                            if( differ != 0 )
                            {
                                firstByte = 8 * w + size_t( __builtin_ctzll( differ ) ) / 8;
                                break;
                            }
                        }
                        i += firstByte / unit;
                        if( firstByte == 8 * unit )
                            continue;
                    }
                    U64 value;
                    std::memcpy( &value, data + i * unit, 8 );
                    value &= mask;
                    if( value != previous )
                    {
                        const U64 at = sample + i;
                        const U64 changed = value ^ previous;
                        for( size_t slot = 0; slot < slotBits.size(); ++slot )
                            if( changed & slotBits[ slot ] )
                            {
                                sink.Transition( slot, at );
                                ++handedOver;
                            }
                        previous = value;
                        setPattern( previous, patternWords );
                        if( handedOver >= mReachedStep )
                        {
                            sink.Reached( at + 1 );
                            handedOver = 0;
                        }
                    }
                    ++i;
                }
                sample += count;
                sink.Reached( sample );
                return size - count * unit;
            } );
        if( sample != mSummary.endSample )
            throw mSession.Error( "the sample data changed while it was read" );
    }

  private:
    U64 FirstSample()
    {
        U64 value = 0;
        for( const Chunk& chunk : mChunks )
            if( chunk.size > 0 )
            {
                mSession.Read( chunk, [ & ]( const unsigned char* data, size_t size ) {
                    std::memcpy( &value, data, std::min<size_t>( size, 8 ) );
                    return size_t( -1 );
                } );
                break;
            }
        return mUnitSize == 8 ? value : value & ( ( U64( 1 ) << ( 8 * mUnitSize ) ) - 1 );
    }

    Session mSession;
    U64 mUnitSize = 1;
    std::vector<unsigned> mBits; // per channel, its bit in a sample
    std::vector<Chunk> mChunks;
};
}

std::unique_ptr<CaptureReader> OpenSigrokSession( const std::string& path, U64 )
{
    return std::make_unique<SigrokReader>( path );
}
