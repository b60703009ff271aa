#pragma once
// A capture file read in two passes, so that no capture is ever held whole: Open scans the
// file once, storing nothing per sample, to learn its channels, its sample grid and its edge
// counts; Stream then reads it again and hands the chosen channels' level changes to a sink
// in sample order, while the decoder consumes them.
#include "Capture.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

// How a capture's sample rate was chosen, for the user.
enum class RateOrigin
{
    File,       // the file carries its own rate (a sigrok session)
    TimesGrid,  // the coarsest grid on which every time of the file falls exactly
    Rounded,    // 1 GHz, each time rounded to it: no grid up to that holds every time exactly
    Fitted,     // a recording's rate, on whose samples every time lies to the precision printed
    Simulation, // the simulation's default rate
    Option      // --sample-rate
};

struct ChannelSummary
{
    std::string name;          // CSV: the column's header; VCD: the full hierarchical path ("top.i3c.scl")
    // VCD: the first channel declared on this one's identifier code, -1 for that one or a code of
    // its own: a port and the net it drives are one signal under several names.
    int aliasOf = -1;
    BitState initial = BIT_HIGH; // the level at sample 0
    U64 edges = 0;             // level changes after sample 0, on the chosen grid
    U64 merged = 0;            // changes lost because two fell on one sample of the chosen grid
    // The shortest time between two changes of this channel in the file, in 1e-24 s (0: fewer
    // than two changes). The rate 1e24 / minGap (rounded up) keeps every change apart.
    __extension__ __int128 minGap = 0;
    // Of the channels the run uses (see ChannelChooser): changes dropped where the channel
    // changed more than once at one time (an even count there is no change, an odd count one),
    // and edges on one sample with an edge of another used channel at an earlier time: joined
    // where they are closer to the used channels' changes before than any rate parts, as an
    // analyzer records them, else crowded.
    U64 collapsed = 0;
    U64 crowded = 0;
    U64 joined = 0;
    U64 settled = 0; // 1 where it changed on sample 0 after the first time, to another level
    U64 unknownLevels = 0;  // VCD: 'x' values, read as the line's previous level
    U64 unknownFirst = 0;   // of those, the ones before the line's first level, read as that level
    U64 floatingLevels = 0; // VCD: 'z' values, read as high (the bus lines are pulled up)
};

struct CaptureSummary
{
    std::string source;     // the file, for messages
    std::string timeColumn; // a change-list's time column header; "" in other formats
    std::vector<ChannelSummary> channels;
    U64 sampleRate = 0;
    RateOrigin rateOrigin = RateOrigin::TimesGrid;
    U64 endSample = 0;     // one past the last sample
    U64 triggerSample = 0; // the sample of time 0 in the file
    // The shortest time between two changes of the used channels at distinct times after sample
    // 0, in 1e-24 s (0: none), but for gaps that may join edges. On the rate 1e24 / gap (rounded
    // up), gap the shorter of this and the used channels' minGap, no two of those changes share
    // a sample but joined ones.
    __extension__ __int128 usedMinGap = 0;
    __extension__ __int128 joinedMinGap = 0;  // the shortest gap of a joined edge (0: none)
    __extension__ __int128 crowdedMinGap = 0; // and of a crowded one
    __extension__ __int128 pulseMinGap = 0;   // the shortest pulse of a line on one sample
    // (0: none)
    // False for a sigrok session until it is streamed: its streamed channels' edges are counted
    // as they are handed over.
    bool edgesCounted = true;
};

// Receives the chosen channels' changes. `slot` is the channel's position in the list given
// to Stream. Samples never decrease across calls, and each channel's samples rise strictly;
// no change lies at sample 0 (that level is the summary's `initial`).
class TransitionSink
{
  public:
    virtual ~TransitionSink() = default;
    virtual void Transition( size_t slot, U64 sample ) = 0;
    // Every change below `sample` has been handed over (called from time to time, with
    // samples that rise).
    virtual void Reached( U64 sample ) = 0;
};

class CaptureReader
{
  public:
    virtual ~CaptureReader() = default;
    const CaptureSummary& Summary() const { return mSummary; }
    // Reads the file again and hands the chosen channels (indices into Summary().channels) to
    // the sink: any, or those a ChannelChooser answered where one was given. Throws CaptureError
    // when the file turns out bad on the way.
    virtual void Stream( const std::vector<size_t>& channels, TransitionSink& sink ) = 0;
    // The file readers call Reached after at most about this many changes (tests stream with 1).
    void SetReachedStep( U64 changes ) { mReachedStep = changes; }

  protected:
    CaptureSummary mSummary;
    U64 mReachedStep = 65536;
};

// Answers, once a capture's channels are named and before its changes are counted, the channels
// the run uses (indices into the summary's channels), so that the first pass can tell what the
// grid does to them together. A text reader calls it once, and counts those channels alone: the
// others' figures in the summary stay as they were made (0), and they are not streamed. A reader
// whose grid is the file's own samples does not call it.
using ChannelChooser = std::function<std::vector<size_t>( const CaptureSummary& )>;

// Opens a change-list CSV, a VCD or a sigrok session (.sr) by content and extension and runs
// the first pass. sampleRate 0: the file's own rate or the coarsest grid on which every time falls.
// Throws CaptureError (and whatever `choose` throws).
std::unique_ptr<CaptureReader> OpenCapture( const std::string& path, U64 sampleRate = 0,
                                            const ChannelChooser& choose = nullptr );
std::unique_ptr<CaptureReader> OpenChangeListCsv( const std::string& path, U64 sampleRate = 0,
                                                  const ChannelChooser& choose = nullptr );
// sigrok-cli's CSV with its times and comment lines, read at the rate they name (see
// SigrokCliCsv.h); CaptureError naming what is missing from any other of its forms.
std::unique_ptr<CaptureReader> OpenSigrokCliCsv( const std::string& path, U64 sampleRate = 0,
                                                 const ChannelChooser& choose = nullptr );
std::unique_ptr<CaptureReader> OpenVcd( const std::string& path, U64 sampleRate = 0,
                                        const ChannelChooser& choose = nullptr );
std::unique_ptr<CaptureReader> OpenSigrokSession( const std::string& path, U64 sampleRate = 0 );
// A capture built in memory (tests, the simulation held whole), streamed in pieces of
// `chunkSamples` samples (0: all at once). The capture must outlive the reader.
std::unique_ptr<CaptureReader> MemoryCapture( const Capture& capture, U64 chunkSamples = 0 );
