// sigrok session files: a zip holding an INI-style "metadata" entry and the logic samples in
// "logic-1-1", "logic-1-2", ... (each sample `unitsize` bytes, little-endian, bit N-1 = probe N).
// Open checks the zip's directory (every chunk there, in order, whole samples); the samples
// are only read when streamed, which counts the streamed channels' edges.
#include "CaptureReader.h"
#include "SigrokArchive.h"
#include "SampleScanner.h"
#include "SigrokMetadata.h"
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
// Reads a sigrok session: the constructor checks the metadata and the zip directory and takes each
// channel's first level, while the samples themselves are only read by Stream.
class SigrokReader : public CaptureReader
{
  public:
    explicit SigrokReader( const std::string& path ) : mArchive( path )
    {
        SigrokEntry metadataEntry;
        if( !mArchive.Find( "metadata", metadataEntry ) )
            throw mArchive.Error( "not a sigrok session (no metadata)" );
        // The metadata is read whole into one string, so its entry is refused above 1 MiB.
        if( metadataEntry.size > ( 1u << 20 ) )
            throw mArchive.Error( "metadata is too large" );
        std::string metadata;
        // Each block read is appended whole to the text.
        mArchive.Read( metadataEntry, [ & ]( const unsigned char* data, size_t size ) {
            metadata.append( reinterpret_cast<const char*>( data ), size );
            return size_t( 0 );
        } );
        const std::map<std::string, std::string> keys = DeviceSection( metadata );

        const auto captureFile = keys.find( "capturefile" );
        if( captureFile == keys.end() || captureFile->second.empty() )
            throw mArchive.Error( "metadata names no capturefile" );
        mUnitSize = ParseCount( keys, "unitsize", 1 );
        if( mUnitSize < 1 || mUnitSize > 8 )
            throw mArchive.Error( "unitsize must be 1 to 8 bytes" );
        const U64 probes = ParseCount( keys, "total probes", 0 );
        // The probes must fit in one sample, so a unitsize of 2 allows at most 16.
        if( probes < 1 || probes > mUnitSize * 8 )
            throw mArchive.Error( "total probes must be 1 to " + std::to_string( mUnitSize * 8 ) );
        const auto rateText = keys.find( "samplerate" );
        mSummary.sampleRate = rateText == keys.end() ? 0 : ParseSampleRate( rateText->second );
        if( mSummary.sampleRate == 0 )
            throw mArchive.Error( "samplerate is missing or not understood" );
        // The plug-in takes the rate in 32 bits.
        if( mSummary.sampleRate > std::numeric_limits<U32>::max() )
            throw mArchive.Error( "sample rate " + std::to_string( mSummary.sampleRate ) + " Hz is out of range" );
        mSummary.rateOrigin = RateOrigin::File;
        mSummary.source = path;
        mSummary.edgesCounted = false;

        // Only named probes become channels, and mBits keeps each one's bit: with probe1 and
        // probe3 named, channels 0 and 1 read bits 0 and 2.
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
            throw mArchive.Error( "no probe is named in the metadata" );

        // The samples come in numbered chunks; older sessions keep them in one entry.
        mChunks = mArchive.NumberedChunks( captureFile->second );
        SigrokEntry single;
        if( mChunks.empty() && mArchive.Find( captureFile->second, single ) )
            mChunks.push_back( single );
        if( mChunks.empty() )
            throw mArchive.Error( "no sample data '" + captureFile->second + "'" );
        zip_uint64_t bytes = 0;
        for( const SigrokEntry& chunk : mChunks )
        {
            // Every chunk must hold whole samples; with a unitsize of 2, a 7-byte chunk is
            // refused.
            if( chunk.size % mUnitSize != 0 )
                throw mArchive.Error( "'" + chunk.name + "' holds " + std::to_string( chunk.size ) + " byte" +
                                      ( chunk.size == 1 ? "" : "s" ) + ", not a whole number of " +
                                      std::to_string( mUnitSize ) + "-byte samples" );
            bytes += chunk.size;
        }
        // The sample count comes from the directory sizes alone: three 4096-byte chunks at
        // unitsize 2 give 6144 samples.
        mSummary.endSample = bytes / mUnitSize;
        if( mSummary.endSample == 0 )
            throw mArchive.Error( "no samples" );
        // Each channel's initial level is its bit in the first sample.
        const U64 first = FirstSample();
        for( size_t c = 0; c < mBits.size(); ++c )
            mSummary.channels[ c ].initial = ( first >> mBits[ c ] ) & 1 ? BIT_HIGH : BIT_LOW;
    }

    // Passes each edge of the chosen channels to the sink as a transition at its absolute sample,
    // and tells the sink how far the reading has reached.
    void Stream( const std::vector<size_t>& channels, TransitionSink& sink ) override
    {
        const size_t unit = size_t( mUnitSize );
        U64 mask = 0;
        std::vector<U64> slotBits( channels.size() );
        for( size_t slot = 0; slot < channels.size(); ++slot )
        {
            // A slot's bit comes through its channel index: if the slot is channel 1 and mBits[1]
            // is 2, the bit is 0b100.
            slotBits[ slot ] = U64( 1 ) << mBits[ channels[ slot ] ];
            mask |= slotBits[ slot ];
        }
        SampleScanner scanner( unit, mask );
        U64 sample = 0, handedOver = 0;
        // Counted on the way, so that telling them costs no pass of its own.
        std::vector<U64> edges( channels.size(), 0 );
        for( const SigrokEntry& chunk : mChunks )
            mArchive.Read( chunk, [ & ]( const unsigned char* data, size_t size ) {
                const size_t count = size / unit;
                // The scanner takes its reference levels from the first sample, and only once,
                // before any sample has been counted.
                if( sample == 0 && count > 0 )
                    scanner.Start( data );
                scanner.Scan( data, count, [ & ]( size_t index, U64 changed ) {
                    const U64 at = sample + index;
                    for( size_t slot = 0; slot < slotBits.size(); ++slot )
                        if( changed & slotBits[ slot ] )
                        {
                            sink.Transition( slot, at );
                            ++edges[ slot ];
                            ++handedOver;
                        }
                    // Progress is reported after every mReachedStep transitions, at the sample
                    // after the last change, as well as at the end of each block.
                    if( handedOver >= mReachedStep )
                    {
                        sink.Reached( at + 1 );
                        handedOver = 0;
                    }
                } );
                sample += count;
                sink.Reached( sample );
                // Bytes past the last whole sample of the block are returned, as in 4097 bytes at
                // unit 2, which leave 1.
                return size - count * unit;
            } );
        // The streamed samples must match the count taken from the directory when the file was
        // opened.
        if( sample != mSummary.endSample )
            throw mArchive.Error( "the sample data changed while it was read" );
        // Edge counts are stored only for the streamed channels.
        for( size_t slot = 0; slot < channels.size(); ++slot )
            mSummary.channels[ channels[ slot ] ].edges = edges[ slot ];
        mSummary.edgesCounted = true;
    }

  private:
    // The first bytes of the first non-empty chunk, up to 8, with any bytes beyond the sample's
    // width masked off.
    U64 FirstSample()
    {
        U64 value = 0;
        for( const SigrokEntry& chunk : mChunks )
            if( chunk.size > 0 )
            {
                mArchive.Read( chunk, [ & ]( const unsigned char* data, size_t size ) {
                    // A block shorter than 8 bytes leaves the upper bytes of value zero.
                    std::memcpy( &value, data, std::min<size_t>( size, 8 ) );
                    return SIZE_MAX;
                } );
                break;
            }
        // A unitsize of 8 keeps every bit, since a 64-bit shift would be undefined; a unitsize of
        // 2 masks to 0xFFFF.
        return mUnitSize == 8 ? value : value & ( ( U64( 1 ) << ( 8 * mUnitSize ) ) - 1 );
    }

    SigrokArchive mArchive;
    // Between 1 and 8 once the constructor has finished.
    U64 mUnitSize = 1;
    std::vector<unsigned> mBits; // per channel, its bit in a sample
    // The sample entries in reading order, each holding whole samples.
    std::vector<SigrokEntry> mChunks;
};
}

// Any fault in the file is thrown by the reader's constructor, so a reader is returned only for a
// session that opened.
std::unique_ptr<CaptureReader> OpenSigrokSession( const std::string& path, U64 )
{
    return std::make_unique<SigrokReader>( path );
}
