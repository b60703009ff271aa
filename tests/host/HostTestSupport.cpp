/*
 * Gives the host tests a scratch folder that mkdtemp makes and the destructor removes with
 * everything in it, small file helpers, generated SDR captures, and writers of zip archives and
 * sigrok sessions. WriteSigrokSession builds its metadata and sample chunks as strings and hands
 * them to WriteZip, whose libzip sources point into those strings until zip_close reads them. The
 * remaining helpers change a file's flags or a folder's mode, or copy the built program and its
 * libraries into a folder so that an ordinary user can run it.
 */
#include "HostTestSupport.h"
#include "SdrWaveform.h"
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/fs.h>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

ScratchFolder::ScratchFolder()
{
    // mkdtemp replaces the trailing XXXXXX in place, so the string's own buffer is passed; if it
    // fails the constructor throws, and no destructor runs for the half-made object.
    std::string pattern = ( std::filesystem::temp_directory_path() / "i3c-host-test-XXXXXX" ).string();
    if( mkdtemp( &pattern[ 0 ] ) == nullptr )
        throw std::runtime_error( "cannot make a scratch folder" );
    mPath = pattern;
}

ScratchFolder::~ScratchFolder()
{
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    std::filesystem::remove_all( mPath, ignored );
}

std::string ScratchFolder::Write( const std::string& name, const std::string& text ) const
{
    const std::string path = Path( name );
    // The temporary stream is flushed and closed at the end of this statement, before the path is
    // returned; a file that cannot be opened is not reported.
    std::ofstream( path, std::ios::binary ) << text;
    return path;
}

Capture OneByteWrite( U64 sampleRate, double sdaDelay )
{
    SdrWaveform wave( sampleRate, 1e6 );
    wave.SetSdaDelay( sdaDelay );
    wave.Idle();
    wave.Start();
    wave.Address( 0x52, false );
    wave.Write( 0x42 );
    wave.Stop();
    wave.Idle();
    return wave.ToCapture();
}

std::string LargeCsv( const ScratchFolder& folder )
{
    SdrWaveform wave( 100000000, 12.5e6 );
    wave.Idle();
    for( int transfer = 0; transfer < 10000; ++transfer )
    {
        wave.Start();
        wave.Address( 0x7E, false );
        wave.Start();
        wave.Address( 0x52, transfer % 2 == 1 );
        // Odd transfers read and even ones write; each byte is the transfer number plus 0 to 3,
        // cut to eight bits, so transfer 300 carries 44, 45, 46 and 47.
        for( U8 byte = 0; byte < 4; ++byte )
            transfer % 2 == 1 ? wave.Read( U8( transfer + byte ), byte < 3 ) : wave.Write( U8( transfer + byte ) );
        wave.Stop();
        wave.Idle( 1 );
    }
    const std::string path = folder.Path( "cap.csv" );
    WriteChangeListCsv( wave.ToCapture(), path );
    return path;
}

std::string ReadFile( const std::string& path )
{
    std::ifstream in( path, std::ios::binary );
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Replace( std::string text, const std::string& from, const std::string& to )
{
    // The search resumes after the inserted text, so a `to` that contains `from` is not replaced
    // again.
    for( size_t at = text.find( from ); at != std::string::npos; at = text.find( from, at + to.size() ) )
        text.replace( at, from.size(), to );
    return text;
}

void ExpectSameCapture( const Capture& expected, const Capture& actual )
{
    EXPECT_EQ( expected.sampleRate, actual.sampleRate );
    EXPECT_EQ( expected.endSample, actual.endSample );
    // ASSERT leaves the function when the counts differ, so the loop never indexes past the end of
    // actual.channels.
    ASSERT_EQ( expected.channels.size(), actual.channels.size() );
    for( size_t c = 0; c < expected.channels.size(); ++c )
    {
        EXPECT_EQ( expected.channels[ c ].name, actual.channels[ c ].name );
        EXPECT_EQ( expected.channels[ c ].initial, actual.channels[ c ].initial ) << expected.channels[ c ].name;
        EXPECT_EQ( expected.channels[ c ].transitions, actual.channels[ c ].transitions ) << expected.channels[ c ].name;
    }
}

void WriteZip( const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries, bool stored )
{
    int error = 0;
    zip_t* zip = zip_open( path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error );
    ASSERT_NE( zip, nullptr );
    for( const auto& [ name, data ] : entries )
    {
        // The buffers stay alive until zip_close, which reads them.
        zip_source_t* source = zip_source_buffer( zip, data.data(), data.size(), 0 );
        ASSERT_NE( source, nullptr );
        const zip_int64_t index = zip_file_add( zip, name.c_str(), source, ZIP_FL_OVERWRITE );
        // An ASSERT failure returns from this void function at once, leaving the archive unclosed.
        ASSERT_GE( index, 0 );
        if( stored )
        {
            ASSERT_EQ( zip_set_file_compression( zip, zip_uint64_t( index ), ZIP_CM_STORE, 0 ), 0 );
        }
    }
    ASSERT_EQ( zip_close( zip ), 0 );
}

void WriteSigrokSession( const Capture& capture, const std::string& path, unsigned unitSize, size_t chunkSamples )
{
    std::string metadata = "[global]\nsigrok version=0.5.2\n\n[device 1]\ncapturefile=logic-1\n";
    metadata += "total probes=" + std::to_string( capture.channels.size() ) + "\n";
    metadata += "samplerate=" + std::to_string( capture.sampleRate ) + " Hz\n";
    for( size_t c = 0; c < capture.channels.size(); ++c )
        metadata += "probe" + std::to_string( c + 1 ) + "=" + capture.channels[ c ].name + "\n";
    metadata += "unitsize=" + std::to_string( unitSize ) + "\n";

    std::vector<std::pair<std::string, std::string>> entries = { { "version", "2" }, { "metadata", metadata } };
    // For each channel, the index of its next transition still to apply.
    std::vector<size_t> next( capture.channels.size(), 0 );
    U64 levels = 0;
    // Bit c of levels is channel c's level; a transition at a sample flips its bit before that
    // sample's bytes are written, so the change already shows in that sample.
    for( size_t c = 0; c < capture.channels.size(); ++c )
        levels |= U64( capture.channels[ c ].initial ) << c;
    std::string chunk;
    for( U64 sample = 0; sample < capture.endSample; ++sample )
    {
        for( size_t c = 0; c < capture.channels.size(); ++c )
            if( next[ c ] < capture.channels[ c ].transitions.size() && capture.channels[ c ].transitions[ next[ c ] ] == sample )
            {
                levels ^= U64( 1 ) << c;
                ++next[ c ];
            }
        // Bytes go low first: with unitSize 3 and channels 0 and 2 high, levels is 5 and the
        // sample is 05 00 00.
        for( unsigned byte = 0; byte < unitSize; ++byte )
            chunk += char( ( levels >> ( 8 * byte ) ) & 0xFF );
        // A chunk is flushed when full or at the last sample; version and metadata come first, so
        // the first chunk is numbered 2 - 1 = 1, giving logic-1-1, logic-1-2 and on. At 5000
        // samples in chunks of 777 that is six full chunks and a last one of 338.
        if( chunk.size() == chunkSamples * unitSize || sample + 1 == capture.endSample )
        {
            entries.push_back( { "logic-1-" + std::to_string( entries.size() - 1 ), chunk } );
            chunk.clear();
        }
    }
    WriteZip( path, entries );
}

bool SetFileFlag( const std::string& path, int flag, bool on )
{
    const int fd = open( path.c_str(), O_RDONLY | O_CLOEXEC );
    int flags = 0;
    // The comma expression changes flags only after FS_IOC_GETFLAGS succeeds, and FS_IOC_SETFLAGS
    // runs only then; a failed open or either failed ioctl makes the answer false.
    const bool done = fd >= 0 && ioctl( fd, FS_IOC_GETFLAGS, &flags ) == 0 &&
                      ( flags = on ? flags | flag : flags & ~flag, ioctl( fd, FS_IOC_SETFLAGS, &flags ) == 0 );
    if( fd >= 0 )
        close( fd );
    return done;
}

void OpenToAll( const ScratchFolder& folder )
{
    // Path("") is the folder itself with a trailing slash; chmod is not reduced by the umask, so
    // the mode is exactly 0777.
    ASSERT_EQ( chmod( folder.Path( "" ).c_str(), 0777 ), 0 );
}

std::string ProgramForAll( const ScratchFolder& folder )
{
    // The folder of the built program, where its libraries lie beside it.
    const std::filesystem::path built = std::filesystem::path( I3C_DECODE_PATH ).parent_path();
    for( const char* file : { "i3c-decode", "libI3cAnalyzer.so", "libAnalyzer.so" } )
        std::filesystem::copy_file( built / file, folder.Path( file ) );
    return folder.Path( "i3c-decode" );
}
