// sigrok session files: a zip holding an INI-style "metadata" entry and the logic samples in
// "logic-1-1", "logic-1-2", ... (each sample `unitsize` bytes, little-endian, bit N-1 = probe N).
#include "Capture.h"
#include "CaptureBuilder.h"
#include "CaptureFile.h"
#include <cctype>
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

std::string Trim( const std::string& text )
{
    const size_t first = text.find_first_not_of( " \t\r\n" );
    if( first == std::string::npos )
        return "";
    return text.substr( first, text.find_last_not_of( " \t\r\n" ) - first + 1 );
}

class Session
{
  public:
    explicit Session( const std::string& path ) : mPath( path )
    {
        OpenCaptureFile( path ); // a clear message for a missing or unreadable file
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

    bool Has( const std::string& entry ) { return zip_name_locate( mZip.get(), entry.c_str(), 0 ) >= 0; }

    // Hands the entry's bytes to `consume` block by block.
    template <typename Consume>
    void ReadEntry( const std::string& entry, Consume consume )
    {
        ZipFile file( zip_fopen( mZip.get(), entry.c_str(), 0 ) );
        if( !file )
            throw Error( "cannot read '" + entry + "' (" + zip_strerror( mZip.get() ) + ")" );
        std::vector<unsigned char> block( 1 << 16 );
        for( ;; )
        {
            const zip_int64_t got = zip_fread( file.get(), block.data(), block.size() );
            if( got < 0 )
                throw Error( "cannot read '" + entry + "' (" + zip_file_strerror( file.get() ) + ")" );
            if( got == 0 )
                return;
            consume( block.data(), size_t( got ) );
        }
    }

  private:
    std::string mPath;
    Zip mZip;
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
}

Capture ReadSigrokSession( const std::string& path )
{
    Session session( path );
    if( !session.Has( "metadata" ) )
        throw session.Error( "not a sigrok session (no metadata)" );
    std::string metadata;
    session.ReadEntry( "metadata", [ & ]( const unsigned char* data, size_t size ) {
        if( metadata.size() + size > ( 1u << 20 ) )
            throw session.Error( "metadata is too large" );
        metadata.append( reinterpret_cast<const char*>( data ), size );
    } );
    const std::map<std::string, std::string> keys = DeviceSection( metadata );

    const auto captureFile = keys.find( "capturefile" );
    if( captureFile == keys.end() || captureFile->second.empty() )
        throw session.Error( "metadata names no capturefile" );
    const U64 unitSize = ParseCount( keys, "unitsize", 1 );
    if( unitSize < 1 || unitSize > 8 )
        throw session.Error( "unitsize must be 1 to 8 bytes" );
    const U64 probes = ParseCount( keys, "total probes", 0 );
    if( probes < 1 || probes > unitSize * 8 )
        throw session.Error( "total probes must be 1 to " + std::to_string( unitSize * 8 ) );
    const auto rateText = keys.find( "samplerate" );
    const U64 sampleRate = rateText == keys.end() ? 0 : ParseSampleRate( rateText->second );
    if( sampleRate == 0 )
        throw session.Error( "samplerate is missing or not understood" );

    std::vector<std::string> names;
    std::vector<unsigned> bits;
    for( unsigned probe = 1; probe <= probes; ++probe )
    {
        const auto name = keys.find( "probe" + std::to_string( probe ) );
        if( name == keys.end() )
            continue; // a probe that was not enabled
        names.push_back( name->second );
        bits.push_back( probe - 1 );
    }
    if( names.empty() )
        throw session.Error( "no probe is named in the metadata" );

    // The samples come in numbered chunks; older sessions keep them in one entry.
    std::vector<std::string> chunks;
    for( unsigned n = 1; session.Has( captureFile->second + "-" + std::to_string( n ) ); ++n )
        chunks.push_back( captureFile->second + "-" + std::to_string( n ) );
    if( chunks.empty() && session.Has( captureFile->second ) )
        chunks.push_back( captureFile->second );
    if( chunks.empty() )
        throw session.Error( "no sample data '" + captureFile->second + "'" );

    CaptureBuilder builder( names );
    U64 sample = 0, previous = 0, value = 0;
    size_t filled = 0; // bytes of `value` read so far
    for( const std::string& chunk : chunks )
        session.ReadEntry( chunk, [ & ]( const unsigned char* data, size_t size ) {
            for( size_t i = 0; i < size; ++i )
            {
                value |= U64( data[ i ] ) << ( 8 * filled );
                if( ++filled < unitSize )
                    continue;
                if( sample == 0 )
                    for( size_t c = 0; c < bits.size(); ++c )
                        builder.SetInitial( c, ( value >> bits[ c ] ) & 1 ? BIT_HIGH : BIT_LOW );
                else if( value != previous )
                    for( size_t c = 0; c < bits.size(); ++c )
                        builder.Set( c, sample, ( value >> bits[ c ] ) & 1 ? BIT_HIGH : BIT_LOW );
                previous = value;
                value = 0;
                filled = 0;
                ++sample;
            }
        } );
    if( filled != 0 )
        throw session.Error( "the sample data ends inside a sample" );
    if( sample == 0 )
        throw session.Error( "no samples" );

    Capture capture = builder.Finish( sampleRate, sample );
    capture.source = path;
    return capture;
}
