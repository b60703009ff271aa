#pragma once
// Capture times as exact decimals and their placement on a sample grid. A time is kept as an
// integer count of 1e-24 s, so that the grid a capture's times lie on is found without any
// floating-point rounding.
#include <AnalyzerTypes.h>
#include <string>
#include <string_view>

__extension__ typedef __int128 TimeUnits;

constexpr int cTimeDecimals = 24; // TimeUnits per second = 10^24
constexpr TimeUnits cPerSecond = TimeUnits( 1000000000000 ) * 1000000000000;

// Keeps the shorter gap, 0 standing for none.
inline void KeepShorter( TimeUnits& shortest, TimeUnits gap )
{
    if( gap != 0 && ( shortest == 0 || gap < shortest ) )
        shortest = gap;
}

// The highest sample rate a capture is read at (a rate fits 32 bits), and its sample period in
// TimeUnits, rounded up: changes closer than that may share a sample at every rate.
constexpr U64 cHighestSampleRate = 4294967295u;
constexpr TimeUnits cShortestSamplePeriod =
    ( cPerSecond + cHighestSampleRate - 1 ) / cHighestSampleRate;

struct DecimalTime
{
    TimeUnits units = 0; // in 1e-24 s
    int digit = 0;       // the power of ten, in seconds, of its last digit written ("1.50e-6": -8)
};

// Half a unit of a time's last digit written, 10^digit s (digit -24 to 12): how far the time
// may lie from the one it was rounded from.
TimeUnits HalfDigit( int digit );

// Parses a decimal number: optional sign, digits with an optional point, optional exponent
// ("-1.5e-6"), in units of 10^unitExponent s (0: seconds, -6: microseconds). False when
// malformed, finer than 1e-24 s or not below 1e12 s. Allocates nothing.
bool ParseDecimalTime( std::string_view text, DecimalTime& time, int unitExponent = 0 );

// The coarsest grid on which a run of non-decreasing times falls exactly, found one time at a
// time. Sample 0 is time 0, or the first time when that is negative (times before the
// trigger), so that times measured from the trigger sample are the file's own.
class GridFinder
{
  public:
    void Add( TimeUnits time );
    // Add, for a time `difference` (not negative) after the last one: every time of a text
    // capture comes here, and is mostly a multiple of the gcd from the last.
    void Next( TimeUnits time, TimeUnits difference )
    {
        mLast = time;
        const U64 low = U64( difference );
        if( U64( difference >> 64 ) != 0 || ( low & mLowBits ) != 0 || ( low >> mShift ) * mInverse > mLargest )
            Widen( difference );
    }
    // Begins a finder for a later part of a file whose origin is known, after one of its times
    // (already counted by the part before).
    void StartAt( TimeUnits origin, TimeUnits time );
    // Takes in the times of such a later part.
    void Append( const GridFinder& later );
    bool Empty() const { return !mAny; }
    TimeUnits Origin() const { return mOrigin; }
    TimeUnits Last() const { return mLast; }
    // The largest step dividing every time less the origin (0: none yet).
    TimeUnits Divisor() const { return mGcd; }
    // The largest step dividing every time whose rate is a whole number of hertz; the rate may
    // exceed 1 GHz (then the grid is capped, see GridPlacer).
    TimeUnits Step() const;

  private:
    bool mAny = false;
    TimeUnits mOrigin = 0, mLast = 0;
    void SetGcd( TimeUnits gcd );
    void Widen( TimeUnits difference ); // the gcd with a difference it may not divide

    TimeUnits mGcd = 0; // of every time less the origin
    // A multiple of the gcd, when it fits 64 bits, is told without a division: its low mShift
    // bits (mLowBits) are zero and the rest times the inverse of the gcd's odd part stays
    // small. Without such a test, mLowBits is all ones: only 0 passes it.
    U64 mInverse = 0, mLargest = 0, mLowBits = ~U64( 0 );
    int mShift = 0;
};

// Places times on a grid: with an exact step (every time a multiple of it from the origin),
// or at a rate, each time rounded to the nearest sample. Throws CaptureError for a time before
// the origin, or when a sample number would not fit.
class GridPlacer
{
  public:
    GridPlacer() = default;
    // The coarsest grid on which every time the finder saw falls: exact up to 1 GHz, else 1 GHz
    // rounded.
    static GridPlacer Coarsest( const GridFinder& finder );
    // `rate` with each time rounded to the nearest sample.
    static GridPlacer AtRate( TimeUnits origin, U64 rate );

    U64 Rate() const { return mRate; }
    TimeUnits Origin() const { return mOrigin; }
    bool Exact() const { return mStep != 0; }
    U64 Place( TimeUnits time )
    {
        // Every time of a pass comes here: on an exact grid, times mostly rise by small steps,
        // a 64-bit division from the last one.
        if( mAny )
        {
            const TimeUnits difference = time - mLastTime;
            if( difference == 0 )
                return mLastSample;
            if( mStep64 != 0 && U64( difference >> 64 ) == 0 )
            {
                const U64 steps = U64( difference ) / mStep64;
                mLastSample = steps < cSampleLimit - mLastSample ? mLastSample + steps : TooLong();
                mLastTime = time;
                return mLastSample;
            }
        }
        return PlaceAnew( time );
    }
    // At a rate: whether `time` lies within `tolerance` of its sample's time.
    bool Near( TimeUnits time, U64 sample, TimeUnits tolerance ) const;

  private:
    // Sample numbers stay well inside U64, so that the host may add to one without overflow.
    static constexpr U64 cSampleLimit = U64( 1 ) << 62;
    U64 PlaceAnew( TimeUnits time );
    [[noreturn]] static U64 TooLong();

    TimeUnits mOrigin = 0;
    U64 mRate = 0;
    TimeUnits mStep = 0;  // exact grids
    U64 mStep64 = 0;      // the step, where it fits 64 bits
    TimeUnits mLastTime = 0;
    U64 mLastSample = 0;
    bool mAny = false;
};

// value * 10^exponent s, for a value and exponent already known to be in range (the result
// below 10^12 s, exponent at least -24).
TimeUnits ScaledTime( U64 value, int exponent );
// A unit of time, multiplier * 10^-decimals s (decimals 0..24, multiplier not 0), that many
// counts are read in: what each takes is found once.
class DecimalUnit
{
  public:
    DecimalUnit() = default;
    DecimalUnit( U64 multiplier, int decimals );
    U64 Multiplier() const { return mMultiplier; } // 0: none given
    int Decimals() const { return mDecimals; }
    // `count` units; false when that is not below 10^12 s.
    bool Time( U64 count, DecimalTime& time ) const
    {
        if( count > mMostCount )
            return false;
        time.units = TimeUnits( count ) * mUnits;
        return true;
    }

  private:
    U64 mMultiplier = 0;
    int mDecimals = 0;
    U64 mMostCount = 0; // below 10^12 s
    TimeUnits mUnits = 0; // per count
};

// How a writer prints the time of a sample: the fewest decimals (up to maxDecimals) in which
// every sample time at the rate is exact; maxDecimals when there are none.
int ExactDecimals( U64 sampleRate, int maxDecimals );
// The time of `sample` in steps of 10^-decimals s, rounded to the nearest step.
TimeUnits SampleToSteps( U64 sample, U64 sampleRate, int decimals );
// A non-negative count of 10^-decimals s as a decimal text ("0.000000004" for 4, 9).
std::string StepsToText( TimeUnits steps, int decimals );
