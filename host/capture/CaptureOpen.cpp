// Telling a capture file's format, and reading a whole capture into memory through the
// two-pass readers (for the tests and tools that want one).
#include "CaptureFile.h"
#include "CaptureReader.h"
#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <unistd.h>

namespace
{
bool EndsWith( const std::string& text, const std::string& suffix )
{
    if( text.size() < suffix.size() )
        return false;
    return std::equal( suffix.begin(), suffix.end(), text.end() - std::ptrdiff_t( suffix.size() ),
                       []( char a, char b ) { return std::tolower( static_cast<unsigned char>( b ) ) == a; } );
}

std::string Head( const std::string& path )
{
    const int fd = OpenCaptureFd( path );
    std::string head( 512, '\0' );
    const ssize_t got = read( fd, &head[ 0 ], head.size() );
    close( fd );
    head.resize( got > 0 ? size_t( got ) : 0 );
    return head;
}

// A text capture's first line holds no control characters; a binary file's mostly does.
bool BinaryLine( const std::string& firstLine )
{
    return std::any_of( firstLine.begin(), firstLine.end(), []( unsigned char c ) {
        return ( c < 0x20 && c != '\t' && c != '\r' && c != '\f' && c != '\v' ) || c == 0x7F;
    } );
}

// sigrok-cli's CSV: comment lines naming libsigrok, or (without them) a "logic" label over
// each channel's column, then one row per sample.
bool SigrokCliCsv( const std::string& firstLine )
{
    if( firstLine.compare( 0, 1, ";" ) == 0 && firstLine.find( "libsigrok" ) != std::string::npos )
        return true;
    const size_t comma = firstLine.find( ',' );
    // A change-list CSV's time column may stand over channels of any name, "logic" too.
    if( comma != std::string::npos && firstLine.size() >= 4 &&
        std::equal( firstLine.begin(), firstLine.begin() + 4, "time",
                    []( char a, char b ) { return std::tolower( static_cast<unsigned char>( a ) ) == b; } ) )
        return false;
    std::string rest = firstLine.substr( comma == std::string::npos ? 0 : comma + 1 );
    rest.erase( rest.find_last_not_of( "\r" ) + 1 );
    for( size_t at = 0;; at += 6 )
    {
        if( rest.compare( at, 5, "logic" ) != 0 )
            return false;
        if( at + 5 == rest.size() )
            return true;
        if( rest[ at + 5 ] != ',' )
            return false;
    }
}

// Collects the streamed changes into a capture.
class CaptureSink : public TransitionSink
{
  public:
    explicit CaptureSink( Capture& capture ) : mCapture( capture ) {}
    void Transition( size_t slot, U64 sample ) override { mCapture.channels[ slot ].transitions.push_back( sample ); }
    void Reached( U64 ) override {}

  private:
    Capture& mCapture;
};

Capture ReadWhole( CaptureReader& reader )
{
    const CaptureSummary& summary = reader.Summary();
    Capture capture;
    capture.sampleRate = summary.sampleRate;
    capture.endSample = summary.endSample;
    capture.triggerSample = summary.triggerSample;
    capture.source = summary.source;
    capture.timeColumn = summary.timeColumn;
    std::vector<size_t> all;
    for( const ChannelSummary& channel : summary.channels )
    {
        all.push_back( capture.channels.size() );
        capture.channels.push_back( { channel.name, channel.initial, {} } );
        if( summary.edgesCounted )
            capture.channels.back().transitions.reserve( channel.edges );
    }
    CaptureSink sink( capture );
    reader.Stream( all, sink );
    return capture;
}
}

std::unique_ptr<CaptureReader> OpenCapture( const std::string& path, U64 sampleRate, const ChannelChooser& choose )
{
    const std::string head = Head( path );
    const struct
    {
        const char* magic;
        const char* hint;
    } compressed[] = { { "\x1F\x8B", " (it is gzip-compressed: decompress it first)" },
                       { "BZh", " (it is bzip2-compressed: decompress it first)" },
                       { "\xFD" "7zXZ", " (it is xz-compressed: decompress it first)" },
                       { "\x28\xB5\x2F\xFD", " (it is zstd-compressed: decompress it first)" } };
    for( const auto& format : compressed )
        if( head.rfind( format.magic, 0 ) == 0 )
            throw UnrecognisedFormat( path, format.hint );
    // Its header block: type 0, then the block's length, 329, in 8 bytes.
    if( head.compare( 0, 9, std::string( "\0\0\0\0\0\0\0\x01\x49", 9 ) ) == 0 )
        throw CaptureError( path + ": this is an FST waveform, which i3c-decode does not read: convert it to VCD with "
                                   "fst2vcd (fst2vcd -f " + path + " -o converted.vcd) and decode that" );
    if( head.compare( 0, 4, "PK\x03\x04" ) == 0 || EndsWith( path, ".sr" ) )
        return OpenSigrokSession( path, sampleRate );
    const std::string firstLine = head.substr( 0, head.find( '\n' ) );
    if( BinaryLine( firstLine ) )
        throw UnrecognisedFormat( path, " (it is not a text capture)" );
    if( SigrokCliCsv( firstLine ) )
        throw CaptureError( path + ": this is sigrok-cli's CSV output (one row per sample), which i3c-decode does not "
                                   "read: decode the sigrok session (.sr) it was made from, or write the capture as a "
                                   "change-list CSV (a header like 'Time [s],SCL,SDA', one row per change)" );
    const size_t first = head.find_first_not_of( " \t\r\n", head.compare( 0, 3, "\xEF\xBB\xBF" ) == 0 ? 3 : 0 );
    if( EndsWith( path, ".vcd" ) || ( first != std::string::npos && head[ first ] == '$' ) )
        return OpenVcd( path, sampleRate, choose );
    return OpenChangeListCsv( path, sampleRate, choose );
}

Capture ReadCapture( const std::string& path, U64 sampleRate )
{
    return ReadWhole( *OpenCapture( path, sampleRate ) );
}

Capture ReadChangeListCsv( const std::string& path, U64 sampleRate )
{
    return ReadWhole( *OpenChangeListCsv( path, sampleRate ) );
}

Capture ReadVcd( const std::string& path, U64 sampleRate )
{
    return ReadWhole( *OpenVcd( path, sampleRate ) );
}

Capture ReadSigrokSession( const std::string& path )
{
    return ReadWhole( *OpenSigrokSession( path ) );
}
