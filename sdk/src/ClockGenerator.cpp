/*
 * Turns clock half-periods and extra time into sample positions. Each advance adds to an exact
 * running total, derives the absolute position from that total and returns the whole samples moved
 * since the last call, so rounding errors never build up across calls.
 */
#include "SimulationChannelDescriptor.h"
#include <cmath>

ClockGenerator::ClockGenerator() = default;

ClockGenerator::~ClockGenerator() = default;

void ClockGenerator::Init( double target_frequency, U32 sample_rate_hz )
{
    mSampleRate = sample_rate_hz;
    mTwiceFrequency = 2.0L * target_frequency;
    mSamplesPerHalfPeriod = mTwiceFrequency > 0 ? mSampleRate / mTwiceFrequency : 0;
    mHalfPeriods = 0;
    mExtraSamples = 0;
    mCurrentSample = 0;
}

U32 ClockGenerator::AdvanceByHalfPeriod( double multiple )
{
    // The total stays exact (steps are multiples of 0.5); each position is derived from it.
    mHalfPeriods += multiple;
    return AdvanceTo( Position() );
}

U32 ClockGenerator::AdvanceByTimeS( double time_s )
{
    mExtraSamples += static_cast<long double>( time_s ) * mSampleRate;
    return AdvanceTo( Position() );
}

long double ClockGenerator::Position() const
{
    const long double clocked = mTwiceFrequency > 0 ? mHalfPeriods * mSampleRate / mTwiceFrequency : 0;
    return clocked + mExtraSamples;
}

U32 ClockGenerator::AdvanceTo( long double samples )
{
    // Example: sampling at 10 MHz with a 1 MHz clock gives 5 samples per half period, so after 3
    // half periods the position is 15.0. If the current sample is 10, the step is 5. A position
    // that rounds to the current sample or before returns 0 and leaves mCurrentSample as it is.
    const long double rounded = std::floor( samples + 0.5L ); // round half up
    if( !( rounded > static_cast<long double>( mCurrentSample ) ) )
        return 0;
    const U64 target = static_cast<U64>( rounded );
    const U64 step = target - mCurrentSample;
    mCurrentSample = target;
    // A step too large for a U32 is clamped, but the position still moves to the full target.
    return step > 0xFFFFFFFFull ? 0xFFFFFFFFu : U32( step );
}
