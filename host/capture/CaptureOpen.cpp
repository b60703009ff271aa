// Telling a capture file's format, and reading a whole capture into memory through the
// two-pass readers (for the tests and tools that want one).
#include "CaptureFile.h"
#include "CaptureReader.h"
#include "SigrokCliCsv.h"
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
    // Only the text is folded to lowercase, so the suffix must be given in lowercase; then "X.VCD"
    // matches ".vcd".
    return std::equal( suffix.begin(), suffix.end(), text.end() - std::ptrdiff_t( suffix.size() ),
                       []( char a, char b ) { return std::tolower( static_cast<unsigned char>( b ) ) == a; } );
}

// Takes at most 512 bytes from a single read, which is enough for the magic numbers and usually
// the first line.
std::string Head( const std::string& path )
{
    const int fd = OpenCaptureFd( path );
    std::string head( 512, '\0' );
    const ssize_t got = read( fd, &head[ 0 ], head.size() );
    close( fd );
    // A failed read (-1) or an empty file leaves an empty head.
    head.resize( got > 0 ? size_t( got ) : 0 );
    return head;
}

// A text capture's first line holds no control characters; a binary file's mostly does.
bool BinaryLine( const std::string& firstLine )
{
    return std::any_of( firstLine.begin(), firstLine.end(), []( unsigned char c ) {
        // '\r' is allowed because a CRLF file's first line keeps its carriage return. NUL, ESC or
        // DEL marks the file as binary.
        return ( c < 0x20 && c != '\t' && c != '\r' && c != '\f' && c != '\v' ) || c == 0x7F;
    } );
}

// Collects the streamed changes into a capture.
class CaptureSink : public TransitionSink
{
  public:
    explicit CaptureSink( Capture& capture ) : mCapture( capture ) {}
    // The slot equals the channel index here because ReadWhole streams every channel in summary
    // order.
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
        // Reserving is skipped for a sigrok session, whose edge counts stay 0 until it is
        // streamed.
        if( summary.edgesCounted )
            capture.channels.back().transitions.reserve( channel.edges );
    }
    CaptureSink sink( capture );
    reader.Stream( all, sink );
    return capture;
}
}

// The order of the tests matters. Compressed and FST headers come first so they get their own
// messages. A zip header or the ".sr" extension is tested before the text tests, since a session
// is binary. Then the sigrok-cli CSV, then VCD, and last the plain change-list CSV.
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
    // rfind with position 0 is a prefix test. Each magic is compared as a C string.
    for( const auto& format : compressed )
        if( head.rfind( format.magic, 0 ) == 0 )
            throw UnrecognisedFormat( path, format.hint );
    // Its header block: type 0, then the block's length, 329, in 8 bytes.
    if( head.compare( 0, 9, std::string( "\0\0\0\0\0\0\0\x01\x49", 9 ) ) == 0 )
        throw CaptureError( path + ": this is an FST waveform, which i3c-decode does not read: convert it to VCD with "
                                   "fst2vcd (fst2vcd -f " + path + " -o converted.vcd) and decode that" );
    // The ".sr" extension alone is enough to choose the session reader, even without the zip
    // header.
    if( head.compare( 0, 4, "PK\x03\x04" ) == 0 || EndsWith( path, ".sr" ) )
        return OpenSigrokSession( path, sampleRate );
    // With no newline in the head, find answers npos and the whole head is taken as the first
    // line.
    const std::string firstLine = head.substr( 0, head.find( '\n' ) );
    if( BinaryLine( firstLine ) )
        throw UnrecognisedFormat( path, " (it is not a text capture)" );
    if( SigrokCliCsv( firstLine ) )
        return OpenSigrokCliCsv( path, sampleRate, choose );
    // A UTF-8 byte order mark is skipped, then whitespace. A VCD opens with a '$' keyword.
    const size_t first = head.find_first_not_of( " \t\r\n", head.compare( 0, 3, "\xEF\xBB\xBF" ) == 0 ? 3 : 0 );
    if( EndsWith( path, ".vcd" ) || ( first != std::string::npos && head[ first ] == '$' ) )
        return OpenVcd( path, sampleRate, choose );
    // Anything left goes to the change-list reader, which reports its own errors for other
    // separators or headers.
    return OpenChangeListCsv( path, sampleRate, choose );
}

Capture ReadCapture( const std::string& path, U64 sampleRate )
{
    // The temporary reader lives until the full expression ends, so it outlives ReadWhole. With no
    // chooser given, every channel is streamed.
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
