// sigrok session files: a zip holding an INI-style "metadata" entry and the logic samples in
// "logic-1-1", "logic-1-2", ... (each sample `unitsize` bytes, little-endian, bit N-1 = probe N).
// Open checks the zip's directory (every chunk there, in order, whole samples); the samples
// are only read when streamed or counted.
#include "CaptureReader.h"
#include "SigrokArchive.h"
#include "SigrokMetadata.h"
#include "TimeGrid.h"
#include <cstdint>
#include <cstring>

namespace
{
// Reads one sigrok session as a CaptureReader. The constructor checks the metadata and every
// chunk's size and fills mSummary, including each channel's level at sample 0. Stream decodes the
// chunks in order into per-channel transitions for the chosen channels. CountEdges runs one Stream
// over all channels and stores the edge counts and shortest gaps in the summary, which it marks as
// counted.
class SigrokReader : public CaptureReader
{
  public:
    explicit SigrokReader( const std::string& path ) : mArchive( path )
    {
        SigrokEntry metadataEntry;
        if( !mArchive.Find( "metadata", metadataEntry ) )
            throw mArchive.Error( "not a sigrok session (no metadata)" );
        // 1u << 20 is 1048576 bytes, and the whole metadata entry is held in one string.
        if( metadataEntry.size > ( 1u << 20 ) )
            throw mArchive.Error( "metadata is too large" );
        std::string metadata;
        // Every byte given is kept, so the callback reports none left over. Stream's callback
        // instead hands back the bytes of a trailing partial sample.
        mArchive.Read( metadataEntry, [ & ]( const unsigned char* data, size_t size ) {
            metadata.append( reinterpret_cast<const char*>( data ), size );
            return size_t( 0 );
        } );
        const std::map<std::string, std::string> keys = DeviceSection( metadata );

        const auto captureFile = keys.find( "capturefile" );
        if( captureFile == keys.end() || captureFile->second.empty() )
            throw mArchive.Error( "metadata names no capturefile" );
        mUnitSize = ParseCount( keys, "unitsize", 1 );
        // A sample is loaded into one U64, so more than 8 bytes cannot be held.
        if( mUnitSize < 1 || mUnitSize > 8 )
            throw mArchive.Error( "unitsize must be 1 to 8 bytes" );
        const U64 probes = ParseCount( keys, "total probes", 0 );
        // Probe N is bit N-1 of a sample, so a unitsize of 2 allows at most 16 probes.
        if( probes < 1 || probes > mUnitSize * 8 )
            throw mArchive.Error( "total probes must be 1 to " + std::to_string( mUnitSize * 8 ) );
        const auto rateText = keys.find( "samplerate" );
        mSummary.sampleRate = rateText == keys.end() ? 0 : ParseSampleRate( rateText->second );
        if( mSummary.sampleRate == 0 )
            throw mArchive.Error( "samplerate is missing or not understood" );
        mSummary.rateOrigin = RateOrigin::File;
        mSummary.source = path;
        mSummary.edgesCounted = false;

        // Only named probes become channels, so channel index and bit can differ: with probes 1
        // and 3 named, the channels are 0 and 1 and mBits holds {0, 2}.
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
        // The sample count is the summed size divided by unitsize: chunks of 4096 and 1000 bytes
        // at unitsize 2 give 2548 samples. A chunk that is not whole samples is refused, even if
        // the total would divide evenly.
        zip_uint64_t bytes = 0;
        for( const SigrokEntry& chunk : mChunks )
        {
            if( chunk.size % mUnitSize != 0 )
                throw mArchive.Error( "'" + chunk.name + "' holds " + std::to_string( chunk.size ) + " byte" +
                                      ( chunk.size == 1 ? "" : "s" ) + ", not a whole number of " +
                                      std::to_string( mUnitSize ) + "-byte samples" );
            bytes += chunk.size;
        }
        mSummary.endSample = bytes / mUnitSize;
        if( mSummary.endSample == 0 )
            throw mArchive.Error( "no samples" );
        // Each channel's initial level is its bit in the very first sample. Stream reports no
        // transition for that sample.
        const U64 first = FirstSample();
        for( size_t c = 0; c < mBits.size(); ++c )
            mSummary.channels[ c ].initial = ( first >> mBits[ c ] ) & 1 ? BIT_HIGH : BIT_LOW;
    }

    // Runs at most once per reader, because edgesCounted is set only after a full Stream succeeds.
    void CountEdges() override
    {
        if( mSummary.edgesCounted )
            return;
        // Collects per slot the edge count, the sample of the latest edge, and the smallest gap
        // between consecutive edges. A first edge has no gap. A minGap of 0 means no gap has been
        // measured yet, since one channel's edges lie at distinct samples. Edges at 10, 25 and 31
        // give gaps 15 and 6, so minGap is 6.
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
            // Progress is of no use when counting.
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
            // A channel with fewer than two edges keeps minGap 0 rather than a converted time.
            channel.minGap = counter.minGap[ c ] == 0 ? 0 : SampleToSteps( counter.minGap[ c ], mSummary.sampleRate, cTimeDecimals );
        }
        mSummary.edgesCounted = true;
    }

    // A slot is a position in `channels`, and transitions are reported by slot. For example,
    // channels {1, 0} with mBits {0, 2} give slot 0 the bit 0x4, slot 1 the bit 0x1, and a mask of
    // 0x5. Only bits in the mask are compared, so changes on other probes never reach the sink.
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
        // A scratch buffer for eight samples of up to 8 bytes each, used when a word does not hold
        // whole samples.
        unsigned char bytes[ 64 ];
        // Where a word holds whole samples, it is the value times 0x01..01 in the sample's width.
        const U64 repeat = unit == 1 ? 0x0101010101010101ULL : unit == 2 ? 0x0001000100010001ULL
                           : unit == 4 ? 0x0000000100000001ULL : 1;
        // Fills `unit` 64-bit words, which are eight samples' worth, with `value` repeated. For
        // widths that divide 8 it multiplies by `repeat`. For 3, 5, 6 and 7 bytes the samples
        // straddle words, so it lays them out byte by byte, lowest byte first, and copies the 8 *
        // unit bytes.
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
        // The mask pattern is fixed for the whole stream. Only the value pattern changes, at each
        // transition.
        setPattern( mask, maskWords );

        // `sample` is the index of the first sample in the current callback's data. `previous` is
        // the last masked level. `handedOver` counts the transitions given to the sink since the
        // last Reached.
        U64 sample = 0, previous = 0, handedOver = 0;
        for( const SigrokEntry& chunk : mChunks )
            mArchive.Read( chunk, [ & ]( const unsigned char* data, size_t size ) {
                const size_t count = size / unit;
                size_t i = 0;
                // The first sample only seeds `previous`. Copying 8 bytes can take in the next
                // samples' bytes, but the mask keeps only bits below 8 * unit, because every probe
                // bit is under unitsize * 8.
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
                    // Worked example with unit 2: a difference whose lowest set bit is bit 21 of
                    // word 1 gives firstByte 8 + 21 / 8 = 10. 10 / 2 = 5, so i moves to the sixth
                    // sample of the group, and the code below examines it. With no difference, i
                    // moves past all eight.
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
                    // The slow path covers the tail of fewer than eight samples and the sample the
                    // fast path stopped at. Several slots changing at one sample are reported at
                    // that sample, in slot order.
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
                        // Every mReachedStep transitions, the sink is told the position just past
                        // this change, so it hears of progress within long, busy data as well as
                        // at callback ends.
                        if( handedOver >= mReachedStep )
                        {
                            sink.Reached( at + 1 );
                            handedOver = 0;
                        }
                    }
                    ++i;
                }
                // Any trailing partial sample is not counted here. Its byte count is returned to
                // the archive reader.
                sample += count;
                sink.Reached( sample );
                return size - count * unit;
            } );
        // The samples streamed must match the count fixed at open from the directory sizes.
        if( sample != mSummary.endSample )
            throw mArchive.Error( "the sample data changed while it was read" );
    }

  private:
    // The first sample of the first non-empty chunk, cut to unitsize bytes: unitsize 3 keeps the
    // low 0xFFFFFF. Unitsize 8 is taken whole because shifting a U64 by 64 is undefined.
    U64 FirstSample()
    {
        U64 value = 0;
        for( const SigrokEntry& chunk : mChunks )
            if( chunk.size > 0 )
            {
                mArchive.Read( chunk, [ & ]( const unsigned char* data, size_t size ) {
                    std::memcpy( &value, data, std::min<size_t>( size, 8 ) );
                    return SIZE_MAX;
                } );
                break;
            }
        return mUnitSize == 8 ? value : value & ( ( U64( 1 ) << ( 8 * mUnitSize ) ) - 1 );
    }

    SigrokArchive mArchive;
    U64 mUnitSize = 1;
    // Indexed like mSummary.channels, so Stream can map a channel to its bit.
    std::vector<unsigned> mBits; // per channel, its bit in a sample
    // The sample chunks in stream order, either numbered chunks or the single entry.
    std::vector<SigrokEntry> mChunks;
};
}

// The unnamed U64 argument is not used, because the sample rate comes from the session's metadata.
std::unique_ptr<CaptureReader> OpenSigrokSession( const std::string& path, U64 )
{
    return std::make_unique<SigrokReader>( path );
}
