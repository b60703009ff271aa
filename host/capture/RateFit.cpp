#include "RateFit.h"
#include <algorithm>
#include <vector>

namespace
{
constexpr TimeUnits cNanosecond = TimeUnits( 1000000000000000 );
constexpr U64 cHighestFittedRate = 1000000000;
// Candidates whose sample is not well above the precision are not tried: any times would fit.
constexpr int cLeastSamplePerTolerance = 8;
constexpr U64 cMostSteps = 1000000;
// A few times fit many a rate by chance; a recording's hundreds fit only its own.
constexpr size_t cLeastTimesTold = 16;

TimeUnits CeilDiv( TimeUnits a, TimeUnits b )
{
    return ( a + b - 1 ) / b;
}
}

void RateFit::Keep( TimeUnits distance, TimeUnits half )
{
    const TimeUnits tolerance = Tolerance( distance, half );
    if( mFirstCount < cFirst )
        mFirst[ mFirstCount++ ] = { distance, tolerance };
    if( distance >= mNextRung )
        Climb( distance, tolerance );
    if( half < mCoarsestFine )
        KeepFine( { half, distance, tolerance } );
    mNextKept = mFirstCount < cFirst || half < mCoarsestFine ? cAny : mNextRung;
}

// Takes a time into mFinest in place of the coarsest there, the latest of equal ones, where it
// comes before it (less half, or as much and less distance): whatever the order the times come
// in, mFinest holds the first of them all in that order.
void RateFit::KeepFine( const Fine& time )
{
    const auto before = []( const Fine& a, const Fine& b ) {
        return a.half < b.half || ( a.half == b.half && a.distance < b.distance );
    };
    if( mFinestCount < cFinest )
        mFinest[ mFinestCount++ ] = time;
    else
    {
        Fine* coarsest = mFinest;
        for( Fine& kept : mFinest )
            if( before( *coarsest, kept ) )
                coarsest = &kept;
        if( !before( time, *coarsest ) )
            return;
        *coarsest = time;
    }
    if( mFinestCount == cFinest )
    {
        mCoarsestFine = 0;
        for( const Fine& kept : mFinest )
            mCoarsestFine = std::max( mCoarsestFine, kept.half );
    }
}

void RateFit::Climb( TimeUnits distance, TimeUnits tolerance )
{
    while( mNext < cRungs && distance >= mNextRung )
    {
        mRungs[ mNext++ ] = { distance, tolerance };
        mRungSpan *= 2;
        mNextRung = mStart + mRungSpan;
    }
    if( mNext == cRungs )
        mNextRung = TimeUnits( 1 ) << 126;
}

void RateFit::Step( TimeUnits step, TimeUnits tolerance )
{
    const TimeUnits key = step + cLeastSamplePerTolerance * tolerance;
    if( 2 * cLeastSamplePerTolerance * tolerance < step && ( mStepKey == 0 || key < mStepKey ) )
    {
        mShortestStep = step;
        mStepTolerance = tolerance;
        mStepKey = key;
    }
}

void RateFit::Missed( TimeUnits distance, TimeUnits tolerance )
{
    if( mMissedCount < cMissed )
        mMissed[ mMissedCount++ ] = { distance, tolerance };
}

void RateFit::Append( const RateFit& later )
{
    if( later.mStepKey != 0 )
        Step( later.mShortestStep, later.mStepTolerance );
    mLastHalf = later.mLastHalf;
    for( size_t i = 0; i < later.mFirstCount && mFirstCount < cFirst; ++i )
        mFirst[ mFirstCount++ ] = later.mFirst[ i ];
    for( int j = mNext; j < later.mNext; ++j )
        mRungs[ j ] = later.mRungs[ j ];
    if( later.mNext > mNext )
    {
        mNext = later.mNext;
        mNextRung = later.mNextRung;
        mRungSpan = later.mRungSpan;
    }
    for( size_t i = 0; i < later.mFinestCount; ++i )
        KeepFine( later.mFinest[ i ] );
    mHalf = later.mHalf;
    mNextKept = mFirstCount < cFirst || mHalf < mCoarsestFine ? cAny : mNextRung;
    AppendMissed( later );
}

void RateFit::AppendMissed( const RateFit& later )
{
    for( size_t i = 0; i < later.mMissedCount; ++i )
        Missed( later.mMissed[ i ].distance, later.mMissed[ i ].tolerance );
}

namespace
{
// Narrows the period [lo, hi] by the times' sample counts from the origin, each on a later
// sample than the one before, told where only one count fits; one written to too few digits to
// tell it, such as a spreadsheet's "1E-05", tells nothing (the check of every time still takes
// it). False where none fits, or more than one fits a time whose tolerance is well below a
// sample. `chained`: where the period known so far cannot tell a time's count (after a
// recording's idle start), the times after it are counted from it instead, and narrow the period
// in turn. Only times whose tolerance is below a `skip`th of a sample take part: those written to
// many more digits first, then the rest.
template <typename Kept>
bool Narrow( const std::vector<Kept>& times, TimeUnits& lo, TimeUnits& hi, bool chained, int skip, size_t* told = nullptr )
{
    Kept anchor = { 0, 0 };
    TimeUnits before = 0; // the count of the time before
    for( const Kept& time : times )
    {
        const TimeUnits t = time.distance - anchor.distance, within = time.tolerance + anchor.tolerance;
        if( t <= 0 || skip * within >= lo )
            continue;
        const TimeUnits least = CeilDiv( std::max<TimeUnits>( t - within, 0 ), hi ), most = ( t + within ) / lo;
        if( chained && least < most )
        {
            anchor = time;
            before = 0;
            continue;
        }
        if( least != most || least <= before )
            return false;
        before = least;
        if( told != nullptr )
            ++*told;
        lo = std::max( lo, ( t - within ) / least );
        hi = std::min( hi, CeilDiv( t + within, least ) );
        if( lo > hi )
            return false;
    }
    return true;
}
}

// Where every short step between two times has one written to few digits (a spreadsheet's
// 4.5E-06 beside 4.66666666666667E-06), too few to tell a sample's length by, a step between two
// of the finest times, however long, tells it: of those told to less than half the shortest
// step's tolerance (any, where there is none), the closest two, as Step weighs them.
RateFit::Kept RateFit::FinestStep() const
{
    std::vector<Kept> finest;
    for( size_t i = 0; i < mFinestCount; ++i )
        finest.push_back( { mFinest[ i ].distance, mFinest[ i ].tolerance } );
    std::sort( finest.begin(), finest.end(), []( const Kept& a, const Kept& b ) { return a.distance < b.distance; } );
    Kept seed = { 0, 0 };
    for( size_t i = 1; i < finest.size(); ++i )
    {
        const TimeUnits step = finest[ i ].distance - finest[ i - 1 ].distance;
        const TimeUnits tolerance = finest[ i ].tolerance + finest[ i - 1 ].tolerance;
        if( 2 * cLeastSamplePerTolerance * tolerance < step && ( mStepKey == 0 || 2 * tolerance < mStepTolerance ) &&
            ( seed.distance == 0 ||
              step + cLeastSamplePerTolerance * tolerance < seed.distance + cLeastSamplePerTolerance * seed.tolerance ) )
            seed = { step, tolerance };
    }
    return seed;
}

U64 RateFit::Rate( U64 below ) const
{
    const bool shortest = mStepKey != 0 && mStepTolerance / 2 > 0;
    if( !shortest && mFinestCount < 2 )
        return 0;
    std::vector<Kept> times( mFirst, mFirst + mFirstCount );
    times.insert( times.end(), mRungs, mRungs + mNext );
    times.insert( times.end(), mMissed, mMissed + mMissedCount );
    for( size_t i = 0; i < mFinestCount; ++i )
        times.push_back( { mFinest[ i ].distance, mFinest[ i ].tolerance } );
    std::sort( times.begin(), times.end(), []( const Kept& a, const Kept& b ) {
        return a.distance < b.distance || ( a.distance == b.distance && a.tolerance < b.tolerance );
    } );
    times.erase( std::unique( times.begin(), times.end(),
                              []( const Kept& a, const Kept& b ) { return a.distance == b.distance; } ),
                 times.end() );
    bool gridFits = false;
    if( shortest )
    {
        const U64 rate = Fit( times, { mShortestStep, mStepTolerance }, below, gridFits );
        if( rate != 0 || gridFits )
            return rate;
    }
    const Kept seed = FinestStep();
    return seed.tolerance / 2 > 0 ? Fit( times, seed, below, gridFits ) : 0;
}

U64 RateFit::Fit( const std::vector<Kept>& times, Kept step, U64 below, bool& gridFits )
{
    const TimeUnits tolerance = step.tolerance / 2;
    // A rate below `below` has a sample longer than its.
    const TimeUnits longerThan = below != 0 ? cPerSecond / TimeUnits( below ) : 0;
    // The step is some k samples: the coarsest k first. The times narrow the period, from near
    // to far, chained where a gap is too long to tell, and then each must fit it counted from
    // the origin (sample 0), those written to many more digits than a sample's first.
    for( U64 k = 1; k <= cMostSteps; ++k )
    {
        TimeUnits lo = std::max( ( step.distance - step.tolerance ) / k, cNanosecond );
        TimeUnits hi = CeilDiv( step.distance + step.tolerance, k );
        if( hi < cNanosecond || hi <= longerThan || lo <= cLeastSamplePerTolerance * tolerance )
            break;
        size_t told = 0;
        if( !Narrow( times, lo, hi, true, 8 ) || !Narrow( times, lo, hi, false, 8 ) ||
            !Narrow( times, lo, hi, false, 2, &told ) || told < cLeastTimesTold )
            continue;
        // The grid the times fall on exactly is the rate where it fits them too.
        if( below != 0 && cPerSecond / lo >= TimeUnits( below ) )
        {
            gridFits = true;
            return 0;
        }
        const TimeUnits lowest = CeilDiv( cPerSecond, hi );
        const TimeUnits highest = std::min<TimeUnits>( cPerSecond / lo, cHighestFittedRate );
        // The roundest rate there: a recorder's rates are.
        for( TimeUnits round = cHighestFittedRate; round >= 1; round /= 10 )
        {
            const TimeUnits rate = CeilDiv( lowest, round ) * round;
            if( rate <= highest )
                return U64( rate );
        }
    }
    return 0;
}
