#pragma once
// Capture times as exact decimals and their placement on a sample grid. A time is kept as an
// integer count of 1e-24 s, so that the grid a capture's times lie on is found without any
// floating-point rounding.
#include <AnalyzerTypes.h>
#include <string>
#include <vector>

__extension__ typedef __int128 TimeUnits;

constexpr int cTimeDecimals = 24; // TimeUnits per second = 10^24

struct DecimalTime
{
    TimeUnits units = 0; // in 1e-24 s
};

// Parses a decimal number of seconds: optional sign, digits with an optional point, optional
// exponent ("-1.5e-6"). False when malformed, finer than 1e-24 s or not below 1e12 s.
bool ParseDecimalTime( const std::string& text, DecimalTime& time );
// `count` steps of 10^-decimals s (decimals 0..24); false when out of range.
bool ScaledDecimalTime( U64 count, U64 multiplier, int decimals, DecimalTime& time );

struct SampleGrid
{
    U64 sampleRate = 0;
    std::vector<U64> samples; // per time, its sample
    U64 triggerSample = 0;    // the sample of time 0
};

// Places non-decreasing times on a grid. Sample 0 is time 0, or the first time when that is
// negative (times before the trigger), so that times measured from the trigger sample are the
// file's own. With sampleRate 0, the grid is the coarsest one on
// which every time falls exactly, as an integral rate of at most 1 GHz (beyond that, 1 GHz and
// each time rounds to the nearest nanosecond). Otherwise each time rounds to the nearest
// sample. Throws CaptureError when a sample number would not fit.
SampleGrid PlaceOnGrid( const std::vector<DecimalTime>& times, U64 sampleRate );

// How a writer prints the time of a sample: the fewest decimals (up to maxDecimals) in which
// every sample time at the rate is exact; maxDecimals when there are none.
int ExactDecimals( U64 sampleRate, int maxDecimals );
// The time of `sample` in steps of 10^-decimals s, rounded to the nearest step.
TimeUnits SampleToSteps( U64 sample, U64 sampleRate, int decimals );
// A non-negative count of 10^-decimals s as a decimal text ("0.000000004" for 4, 9).
std::string StepsToText( TimeUnits steps, int decimals );
