#pragma once
// A capture file written as the bus levels change, so that a capture of tens of millions of
// edges is never held in memory.
#include <cstdint>
#include <memory>
#include <string>

// 10 ns per sample: change-list times have 8 decimals and the VCD timescale is 10 ns.
constexpr uint64_t cSampleRate = 100000000;

class CaptureStream
{
  public:
    virtual ~CaptureStream() = default;
    // levels: bit 0 SCL, bit 1 SDA. The first call is sample 0 with the initial levels; later
    // samples rise.
    virtual void Change( uint64_t sample, unsigned levels ) = 0;
    // endSample: one past the last sample of the capture. Throws std::runtime_error on a write
    // error.
    virtual void Finish( uint64_t endSample ) = 0;
};

// Change-list CSV: "Time [s],SCL,SDA", a row per change and a last row closing the capture; or,
// `toggling`, "Time [s],SCL,SDA,other" with a row on every sample, `other` toggling on each (low
// at sample 0).
std::unique_ptr<CaptureStream> OpenChangeListStream( const std::string& path, bool toggling = false );
// VCD with wires SCL and SDA and a last time closing the capture; with `extraWires`, that many
// more (w0, w1, ... in scope `wide`), low at first, one of them toggled in turn at every later
// time.
std::unique_ptr<CaptureStream> OpenVcdStream( const std::string& path, uint64_t extraWires = 0 );
// A third channel, SDA1, beside SCL and SDA: none, steady high, or toggling on every sample
// (low at sample 0), as a floating input may.
enum class ExtraLane
{
    None,
    Steady,
    Toggling
};

// sigrok session: the samples go to chunk files beside `path` and are zipped at Finish.
std::unique_ptr<CaptureStream> OpenSigrokSession( const std::string& path, ExtraLane lane = ExtraLane::None );
