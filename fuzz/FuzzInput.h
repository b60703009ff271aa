#pragma once
// The fuzz input format: a few header bytes choose the settings, the sample rate, the bit
// timing unit and how the capture is delivered; every further step toggles any of SCL, SDA and
// SDA1..SDA3 after a spacing that is mostly a whole number of quarter bit periods, sometimes
// no time at all (edges on one sample), a raw number of samples or a wild jump.
//
//   byte 0  bits 0-1 I3C version, 2-3 starting mode (3 reads as 0), 4 address display,
//           5-6 extra lanes (0 to 3)
//   byte 1  S+Addr/R handling (value % 3), ML coding (value / 3 % 3), sample rate (value / 9 % 8)
//   byte 2  bits 0-5 quarter period in samples minus 1, bits 6-7 delivery in 1, 2, 7 or 64 pieces
//   byte 3  bits 0-4 level of each line at sample 0, bits 5-7 the trigger sample in quarters of
//           the capture (0 to 7/4 of it: export times may be negative)
//   steps   one byte: bits 0-4 the lines that toggle, bits 5-7 the spacing before them:
//           0-3: 1 to 4 quarter periods; 4: the next byte's count of quarter periods;
//           5: the next byte's count of samples; 6: none; 7: the next three bytes
//           (little-endian) shifted left by the fourth byte % 21
#include "HostRun.h"
#include <cstddef>
#include <cstdint>
#include <vector>

struct FuzzCase
{
    Capture capture;
    DecodeOptions options;
};

FuzzCase DecodeFuzzInput( const uint8_t* data, size_t size );

// The settings a seed is meant for; the capture's lines are SCL, SDA, SDA1...
struct SeedSettings
{
    int i3cVersion = 2;
    int startingMode = 0;
    int addressDisplay = 0;
    int readHeader = 0;
    int mlCoding = 0;
    U64 sampleRate = 100000000; // one of the rates the format offers
    unsigned quarterPeriod = 2; // 1 to 64 samples
};

// The input that decodes to this capture (exactly, whatever its spacing) with these settings.
std::vector<uint8_t> EncodeFuzzInput( const Capture& capture, const SeedSettings& settings );
