/*
 * Exercises the meter's start, feed, stop and read cycle. Each fed edge gives one period from the
 * previous edge, and each period becomes sampleRate / period. The reading drops one smallest and
 * one largest rate, then averages the rest with integer division. With fewer than three rates it
 * answers 0, and a read consumes the result.
 */
#include "core/I3cFrequencyMeter.h"
#include <gtest/gtest.h>
#include <vector>

namespace
{
// Starts at sample 1000 and feeds one edge per period; answers the measurement.
U32 Measure( U32 sampleRate, const std::vector<U64>& periods )
{
    I3cFrequencyMeter meter( sampleRate );
    U64 sample = 1000;
    meter.startFrequencyMeter( sample );
    for( U64 period : periods )
        meter.feedFrequencyMeter( sample += period );
    meter.stopFrequencyMeter();
    return meter.getFrequencyMeasurement();
}

struct MeterCase
{
    const char* name;
    U32 sampleRate;
    std::vector<U64> periods;
    U32 expected;
};
}

TEST( FrequencyMeter, MeanWithoutSmallestAndLargest )
{
    // Worked case at 840: the periods give 10, 20, 21 and 40. Without 10 and 40 the mean is 41 / 2
    // = 20.5, which is stored as 20.
    const MeterCase cases[] = {
        { "no value", 60, {}, 0 },
        { "one value", 60, { 6 }, 0 },
        { "two values", 60, { 6, 3 }, 0 },
        { "10 20 30", 60, { 6, 3, 2 }, 20 },
        { "10 20 30 40", 120, { 12, 6, 4, 3 }, 25 },
        { "10 20 21 40, fraction dropped", 840, { 84, 42, 40, 21 }, 20 },
        { "steady byte", 100000000, { 8, 8, 8, 8, 8, 8, 8, 8 }, 12500000 },
        { "one stretched period left out", 100000000, { 8, 8, 16, 8, 8, 8, 8, 8 }, 12500000 },
        // Six rates near the 32-bit limit overflow a 32-bit sum.
        { "64-bit sum", 4000000000u, { 1, 1, 1, 1, 1, 1, 2, 1 }, 4000000000u },
    };
    // In the 64-bit case, the seven periods of 1 give 4000000000 and the period of 2 gives
    // 2000000000. Dropping 2000000000 and one 4000000000 leaves six values, and their sum of
    // 24000000000 needs 64 bits.
    for( const MeterCase& c : cases )
        EXPECT_EQ( Measure( c.sampleRate, c.periods ), c.expected ) << c.name;
}

TEST( FrequencyMeter, ResultIsReadOnce )
{
    I3cFrequencyMeter meter( 60 );
    meter.startFrequencyMeter( 0 );
    for( U64 sample : { 6, 9, 11 } )
        meter.feedFrequencyMeter( sample );
    meter.stopFrequencyMeter();
    EXPECT_EQ( meter.getFrequencyMeasurement(), 20u );
    // The first read consumed the value, so the second answers 0.
    EXPECT_EQ( meter.getFrequencyMeasurement(), 0u );
}

TEST( FrequencyMeter, FeedingWhileIdleRecordsNothingAndRestartDiscards )
{
    I3cFrequencyMeter meter( 60 );
    for( U64 sample : { 10, 16, 19, 21, 23 } )
        meter.feedFrequencyMeter( sample );
    meter.stopFrequencyMeter();
    EXPECT_EQ( meter.getFrequencyMeasurement(), 0u );

    // A measurement that was never stopped is thrown away by the next start.
    meter.startFrequencyMeter( 100 );
    for( U64 sample : { 101, 102, 103, 104 } )
        meter.feedFrequencyMeter( sample );
    // The edges fed since sample 100 are one sample apart and would read 60. The expected 20 shows
    // that the restart discarded them.
    meter.startFrequencyMeter( 200 );
    for( U64 sample : { 206, 209, 211 } )
        meter.feedFrequencyMeter( sample );
    meter.stopFrequencyMeter();
    EXPECT_EQ( meter.getFrequencyMeasurement(), 20u );
}

TEST( FrequencyMeter, RepeatedEdgeSampleDoesNotDivideByZero )
{
    I3cFrequencyMeter meter( 60 );
    meter.startFrequencyMeter( 0 );
    // The repeated 0 and 6 make zero-length periods, which must be skipped. That leaves 6, 3 and 2
    // and the usual 20.
    for( U64 sample : { 0, 6, 6, 9, 11 } )
        meter.feedFrequencyMeter( sample );
    meter.stopFrequencyMeter();
    EXPECT_EQ( meter.getFrequencyMeasurement(), 20u );
}
