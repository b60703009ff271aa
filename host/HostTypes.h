#pragma once
// The types shared across the host: its error, the options of a run, the files it writes and
// the results it hands back.
#include <AnalyzerResults.h>
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// A run that cannot go on (plug-in not loadable, settings refused, unknown channel, export
// file not writable, worker stuck); what() is one line for the user.
class HostError : public std::runtime_error
{
  public:
    HostError( const std::string& what, int exitCode = 1 ) : std::runtime_error( what ), mExitCode( exitCode ) {}
    int ExitCode() const { return mExitCode; }

  private:
    int mExitCode;
};

class Analyzer;

// The three entry points of a plug-in linked into the running program (a fuzzer's), used in
// place of loading a library.
struct LinkedPlugin
{
    const char* ( *getName )();
    Analyzer* ( *create )();
    void ( *destroy )( Analyzer* );
};

// A lane given as this is left out.
inline const std::string cNoLane = "none";

struct DecodeOptions
{
    std::string pluginPath; // empty: the plug-in beside the program
    const LinkedPlugin* linkedPlugin = nullptr; // set: used instead of pluginPath
    std::string scl = "SCL", sda = "SDA";
    std::string lanes[ 3 ]; // empty: SDA1..SDA3 beside SDA when the capture has them; cNoLane: none
    double i3cVersion = 2;  // list values as the host passes them
    double startingMode = 0;
    double addressDisplay = 0;
    double readHeader = 0;
    double mlCoding = 0;
    std::string settingsString; // loaded before the choices above are applied
    // With a settings string, the starting mode and ML coding it holds stand unless these are set.
    bool startingModeGiven = true;
    bool mlCodingGiven = true;
    std::string exportPath;     // also write the export there (DecodeResult::exportText always holds it)
    U64 chunkSamples = 0;       // feed a capture in memory in pieces of this many samples (0: all at once)
    // A worker that makes no progress for this long is given up (one that does is never).
    unsigned watchdogSeconds = 120;
    // How many transitions the host may feed ahead of the worker (0: the SDK's default).
    U64 bufferTransitions = 0;
    // How long a worker may take to stop once told to; past that it is left behind.
    unsigned stopGraceSeconds = 10;
    // How far the run is, from 0 to 1, if set: DecodeToFiles tells of the whole run (decoding
    // and writing), DecodeCapture of the capture fed.
    std::function<void( double )> progress;
};

// The files a run writes; a regular file goes to a temporary beside it and is renamed into
// place only when the whole run succeeded, a stream is written into. An empty export path (or
// "-") means standard output; the other files are written only when named.
struct OutputPaths
{
    std::string exportPath, bubbles, table, markers;
};

// A line's shortest high and low in samples, measured edge by edge as a capture is fed (the
// phases before its first edge and after its last are not whole, and not measured).
class LinePulses
{
  public:
    static constexpr U64 cNone = ~U64( 0 );
    LinePulses( BitState initial = BIT_HIGH ) : mLevel( initial ) {}
    void Edge( U64 sample )
    {
        if( mAny )
        {
            U64& shortest = mLevel == BIT_HIGH ? mHigh : mLow;
            shortest = std::min( shortest, sample - mLast );
        }
        mAny = true;
        mLast = sample;
        mLevel = mLevel == BIT_HIGH ? BIT_LOW : BIT_HIGH;
    }
    U64 ShortestHigh() const { return mHigh; }
    U64 ShortestLow() const { return mLow; }
    U64 Shortest() const { return std::min( mHigh, mLow ); }

  private:
    BitState mLevel;
    bool mAny = false;
    U64 mLast = 0, mHigh = cNone, mLow = cNone;
};

// What a run to files tells besides its outputs.
struct RunReport
{
    std::vector<std::string> assertions; // the plug-in's
    U64 frames = 0;
    U64 undersampledFrames = 0; // frames whose record the plug-in marked "Undersampling"
    std::string savedSettings;  // the plug-in's settings string of the run, for --settings
    // Whether a record holds a byte of a transfer: one right after an address, or an HDR word.
    bool anyByte = false;
    // The samples where the plug-in's SDR decoder found SDA changing with SCL (it marks them on
    // SCL): those of a rise it read a bit at, SDA's new level (as changed before the rise), and
    // the rest, read as changed after SCL's edge (but a START on an idle bus).
    U64 sdaBeforeSclRise = 0, sdaAfterSclEdge = 0;
    // Of the latter, SDA falling with SCL where SDA rose since the latest bit was read (or none
    // was): after a STOP, the decoder reads a START that it gives no frame of its own.
    U64 fallsAfterRise = 0;
    // And those on a rise of SCL where no bit was read (before a byte's first): read as a START
    // or a STOP made after the rise.
    U64 conditionsAtRise = 0;
    LinePulses scl, sda; // as fed
};

struct DecodeResult
{
    std::string exportText;
    std::vector<Frame> frames;
    std::vector<std::vector<std::string>> bubbles; // per frame, its result strings
    std::vector<standin::StoredFrameV2> table;
    std::vector<standin::StoredMarker> markers;
    std::vector<std::string> assertions;
    std::string savedSettings;
    std::vector<std::string> channelNames; // by host channel index: the capture's channel names
};
