#pragma once
// A recording's rate from its times as a file prints them: each time the nearest the digits
// allow to a sample's, so that no grid holds them exactly (41.67 ns steps of 24 MHz), or only
// the grid of the digits (whole nanoseconds). The first pass keeps a few times, each with how
// far it may lie from its sample (half a unit of its last digit written): the first ones, one
// per doubling of the distance, and those written to the most digits anywhere in the file (a
// spreadsheet prints a sample's time to 15 digits, or to 3 where they end in zeros); the rate is
// the lowest up to 1 GHz whose samples they all lie on within that, each on a sample of its own.
// A pass at that rate checks every time and keeps the first it finds off the grid, which the
// next fit takes in.
#include "TimeGrid.h"
#include <vector>

class RateFit
{
    __extension__ typedef unsigned __int128 Unsigned;

  public:
    // A distance from the origin (not below the one before), the step from the time before (0
    // for the first) and half a unit of the time's last digit written.
    void Add( TimeUnits distance, TimeUnits step, TimeUnits half )
    {
        // Every time of a text capture comes here: one unsigned compare tells a step that may
        // be kept (steps are never negative; 0, none, wraps to the largest) and one a time to
        // keep.
        if( Unsigned( step - 1 ) < Unsigned( mStepKey - 1 ) )
            Step( step, half + mLastHalf + ( distance >> 50 ) );
        mLastHalf = half;
        if( distance >= mNextKept )
            Keep( distance, half );
    }
    // The times that follow are written to digits whose half is this: where the finest kept
    // would take them, each is looked at (see mFinest).
    void Written( TimeUnits half )
    {
        mHalf = half;
        if( half < mCoarsestFine )
            mNextKept = cAny;
    }
    // How far a time `distance` from the origin, whose last digit written is worth 2 * `half`,
    // may lie from its sample: that half, the origin's own (where it is a time of the file), and
    // what a double that held the time on its way may have lost.
    TimeUnits Tolerance( TimeUnits distance, TimeUnits half ) const
    {
        return half + mOriginTolerance + ( distance >> 51 );
    }
    // The origin is the file's first time, written to the digits whose half this is.
    void OriginWritten( TimeUnits half ) { mOriginTolerance = half; }
    // The file's first time, which the rungs count from (see mRungs).
    void Begin( TimeUnits distance )
    {
        mStart = distance;
        mNextRung = distance + mRungSpan;
    }
    // A later part of the file: the origin's half (as above), that of the time before it and the
    // file's first time.
    void StartAfter( TimeUnits originHalf, TimeUnits beforeHalf, TimeUnits start )
    {
        mOriginTolerance = originHalf;
        mLastHalf = beforeHalf;
        Begin( start );
    }
    // A time a pass at the rate fitted found off its grid, for the next fit (the first few).
    void Missed( TimeUnits distance, TimeUnits tolerance );
    bool AnyMissed() const { return mMissedCount != 0; }
    // Takes in the times of a later part of the file (see GridFinder::Append), or what another
    // checking pass (or a later part of one) missed.
    void Append( const RateFit& later );
    void AppendMissed( const RateFit& later );
    // The lowest rate up to 1 GHz, and below `below` (0: any), on whose samples every time kept
    // lies within its tolerance, each on a sample of its own; 0 if none is found.
    U64 Rate( U64 below = 0 ) const;

  private:
    struct Kept
    {
        TimeUnits distance, tolerance;
    };
    struct Fine
    {
        TimeUnits half, distance, tolerance;
    };
    void Keep( TimeUnits distance, TimeUnits half );
    void KeepFine( const Fine& time );
    void Step( TimeUnits step, TimeUnits tolerance );
    void Climb( TimeUnits distance, TimeUnits tolerance );
    // The rate the times fit, counting `step` (a distance and its tolerance) as k samples;
    // 0 if none, with `gridFits` set where the grid below which it is sought fits them.
    static U64 Fit( const std::vector<Kept>& times, Kept step, U64 below, bool& gridFits );
    Kept FinestStep() const;

    static constexpr size_t cFirst = 64, cFinest = 64, cMissed = 16;
    // Rung j: the first distance at least 2^j ns after the file's first time, so that the times
    // kept grow from it by at most twice, wherever the file has times and wherever it starts.
    static constexpr int cRungs = 72;
    Kept mFirst[ cFirst ] = {};
    Kept mRungs[ cRungs ] = {}; // distance 0: none yet
    Kept mMissed[ cMissed ] = {};
    // The times written to the finest digits, the earliest of equal ones: those a file's rate
    // is told by where most of its times are written to few (the least half, then distance).
    Fine mFinest[ cFinest ] = {};
    size_t mFirstCount = 0, mMissedCount = 0, mFinestCount = 0;
    int mNext = 0; // the first rung without a time
    TimeUnits mStart = 0, mRungSpan = TimeUnits( 1000000000000000 ); // 1 ns, then 2^j ns
    TimeUnits mNextRung = mRungSpan; // the distance it takes
    // The step the fit starts from: the shortest, but for one written to few digits, which tells
    // its samples less than a longer one written to more (the least step plus eight times its
    // tolerance: mStepKey, 0 for none).
    TimeUnits mShortestStep = 0, mStepTolerance = 0, mStepKey = 0, mLastHalf = 0, mOriginTolerance = 0;
    // The least distance Keep is called for: any while the first times are kept (the lowest
    // TimeUnits), or while the times are written finer than the coarsest of mFinest, then the
    // next rung.
    static constexpr TimeUnits cAny = TimeUnits( Unsigned( 1 ) << 127 );
    TimeUnits mNextKept = cAny;
    // The half of the times written now (see Written), and the largest of mFinest once full (the
    // largest TimeUnits before).
    static constexpr TimeUnits cNone = TimeUnits( ~Unsigned( 0 ) >> 1 );
    TimeUnits mHalf = 0, mCoarsestFine = cNone;
};
