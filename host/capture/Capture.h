#pragma once
// A capture as the command-line host reads it: per channel, the level at sample 0 and the
// samples at which the level changes.
#include <AnalyzerTypes.h>
#include <stdexcept>
#include <string>
#include <vector>

struct CaptureChannel
{
    std::string name;
    BitState initial = BIT_HIGH;
    std::vector<U64> transitions; // rising sample numbers, each a level change
};

struct Capture
{
    U64 sampleRate = 0;
    U64 endSample = 0; // one past the last sample of the capture
    U64 triggerSample = 0; // the sample of time 0 in the file
    std::vector<CaptureChannel> channels;
    std::string source;     // the file it was read from, for messages ("" if built in memory)
    std::string timeColumn; // a change-list's time column (column 0 there); "" in other formats
};

// The text with NUL bytes, line breaks and other control characters shown as escapes ("\0",
// "\x0a"), so that a message quoting a file's bytes stays one whole line.
std::string PrintableText( const std::string& text );

// A capture file that cannot be read; what() is one line for the user.
class CaptureError : public std::runtime_error
{
  public:
    explicit CaptureError( const std::string& what ) : std::runtime_error( PrintableText( what ) ) {}
};

// Throws CaptureError unless the capture can be fed to a host: a sample rate that fits U32, at
// least one channel, and transitions rising per channel, all below endSample.
void CheckCapture( const Capture& capture );

// Reads a change-list CSV, a VCD or a sigrok session (.sr) file, by content and extension.
// sampleRate: the sample grid for CSV and VCD (0: the resolution of the capture's times).
Capture ReadCapture( const std::string& path, U64 sampleRate = 0 );
Capture ReadChangeListCsv( const std::string& path, U64 sampleRate = 0 );
Capture ReadVcd( const std::string& path, U64 sampleRate = 0 );
Capture ReadSigrokSession( const std::string& path );

// Writers, for the tests and the bundled example.
void WriteChangeListCsv( const Capture& capture, const std::string& path );
void WriteVcd( const Capture& capture, const std::string& path );
