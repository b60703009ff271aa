// A sigrok session as sigrok-cli writes it: version "2", the metadata and the samples (one byte
// each, bit 0 SCL, bit 1 SDA) in chunks logic-1-1, logic-1-2, ... The chunks go to files
// first, since libzip reads every entry's data only when the archive is closed.
#include "CaptureStream.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>
#include <zip.h>

namespace
{
// One byte per sample makes each chunk 4 MiB, which bounds the memory held before a chunk goes to
// its file.
const size_t cChunkSamples = size_t( 4 ) << 20;

const char cMetadata[] = "[global]\nsigrok version=0.5.2\n\n[device 1]\ncapturefile=logic-1\ntotal probes=2\n"
                         "samplerate=100 MHz\ntotal analog=0\nprobe1=SCL\nprobe2=SDA\nunitsize=1\n";
const char cMetadataWithLane[] = "[global]\nsigrok version=0.5.2\n\n[device 1]\ncapturefile=logic-1\n"
                                 "total probes=3\nsamplerate=100 MHz\ntotal analog=0\nprobe1=SCL\nprobe2=SDA\n"
                                 "probe3=SDA1\nunitsize=1\n";
// Bit 2 carries probe3 (SDA1), the lane declared only in cMetadataWithLane.
const unsigned char cLaneBit = 4;
static_assert( cSampleRate == 100000000, "the metadata above says 100 MHz" );

class SigrokStream : public CaptureStream
{
  public:
    SigrokStream( const std::string& path, ExtraLane lane ) : mPath( path ), mLane( lane )
    {
        mChunk.reserve( cChunkSamples );
    }

    ~SigrokStream() override
    {
        for( const std::string& file : mChunkFiles )
            std::remove( file.c_str() );
    }

    void Change( uint64_t sample, unsigned levels ) override
    {
        // Filling before storing the new levels makes every sample before `sample` keep the old
        // levels, and the new ones start at `sample`. A sample at or below mWritten adds nothing.
        FillTo( sample );
        mLevels = static_cast<unsigned char>( levels );
    }

    void Finish( uint64_t endSample ) override
    {
        // The session holds exactly endSample samples, and a partly filled last chunk still
        // becomes a file.
        FillTo( endSample );
        if( !mChunk.empty() )
            WriteChunk();
        Zip();
    }

  private:
    // Repeats the current levels up to (not including) `sample`.
    void FillTo( uint64_t sample )
    {
        while( mWritten < sample )
        {
            // The count is capped by the chunk's free space. With 4 free slots and 10 samples due,
            // 4 go in, the chunk is written, and the next pass adds 6.
            const size_t count = size_t( std::min<uint64_t>( sample - mWritten, cChunkSamples - mChunk.size() ) );
            const size_t first = mChunk.size();
            mChunk.insert( mChunk.end(), count, mLane == ExtraLane::Steady ? mLevels | cLaneBit : mLevels );
            if( mLane == ExtraLane::Toggling )
                for( size_t i = 0; i < count; ++i )
                    mChunk[ first + i ] |= ( mWritten + i ) % 2 ? cLaneBit : 0;
            mWritten += count;
            if( mChunk.size() == cChunkSamples )
                WriteChunk();
        }
    }

    void WriteChunk()
    {
        // The name is recorded before the file is opened, so the destructor removes it even when
        // the write fails.
        const std::string file = mPath + ".chunk-" + std::to_string( mChunkFiles.size() + 1 );
        mChunkFiles.push_back( file );
        std::FILE* out = std::fopen( file.c_str(), "wb" );
        const bool written = out != nullptr && std::fwrite( mChunk.data(), 1, mChunk.size(), out ) == mChunk.size();
        // fclose runs whenever the file opened, so a failure of either the write or the close
        // throws.
        if( out == nullptr || std::fclose( out ) != 0 || !written )
            throw std::runtime_error( "cannot write '" + file + "'" );
        mChunk.clear();
    }

    void Zip()
    {
        int code = 0;
        zip_t* zip = zip_open( mPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code );
        if( zip == nullptr )
            throw std::runtime_error( "cannot write '" + mPath + "'" );
        // The && chain stops at the first failed entry. Passing 0 as freep leaves the static
        // strings to the program, and sizeof - 1 drops their terminating NUL.
        bool added = Add( zip, "version", zip_source_buffer( zip, "2", 1, 0 ) ) &&
                     ( mLane == ExtraLane::None
                           ? Add( zip, "metadata", zip_source_buffer( zip, cMetadata, sizeof cMetadata - 1, 0 ) )
                           : Add( zip, "metadata",
                                  zip_source_buffer( zip, cMetadataWithLane, sizeof cMetadataWithLane - 1, 0 ) ) );
        for( size_t n = 0; added && n < mChunkFiles.size(); ++n )
            added = Add( zip, "logic-1-" + std::to_string( n + 1 ), zip_source_file( zip, mChunkFiles[ n ].c_str(), 0, -1 ) );
        if( !added )
        {
            // The message is copied first because zip_discard frees the archive along with its
            // error state.
            const std::string what = zip_strerror( zip );
            zip_discard( zip );
            throw std::runtime_error( "cannot write '" + mPath + "' (" + what + ")" );
        }
        if( zip_close( zip ) != 0 )
        {
            const std::string what = zip_strerror( zip );
            zip_discard( zip );
            throw std::runtime_error( "cannot write '" + mPath + "' (" + what + ")" );
        }
    }

    // Deflated at the fastest level: the samples repeat so much that it changes little.
    static bool Add( zip_t* zip, const std::string& name, zip_source_t* source )
    {
        if( source == nullptr )
            return false;
        const zip_int64_t index = zip_file_add( zip, name.c_str(), source, ZIP_FL_OVERWRITE );
        if( index < 0 )
        {
            // A source that zip_file_add rejects still belongs to the caller, so it is freed here.
            // A source it accepts is owned by the archive.
            zip_source_free( source );
            return false;
        }
        return zip_set_file_compression( zip, zip_uint64_t( index ), ZIP_CM_DEFLATE, 1 ) == 0;
    }

    std::string mPath;
    ExtraLane mLane;
    std::vector<unsigned char> mChunk;
    std::vector<std::string> mChunkFiles;
    // This counts the samples in the chunk files plus those in mChunk.
    uint64_t mWritten = 0; // samples passed to chunks
    unsigned char mLevels = 0;
};
}

std::unique_ptr<CaptureStream> OpenSigrokSession( const std::string& path, ExtraLane lane )
{
    return std::make_unique<SigrokStream>( path, lane );
}
