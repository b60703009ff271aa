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

void RateFit::Keep( TimeUnits distance, TimeUnits tolerance )
{
    if( mFirstCount < cFirst )
        mFirst[ mFirstCount++ ] = { distance, tolerance };
    if( distance >= mNextRung )
        Climb( distance, tolerance );
    mNextKept = mFirstCount < cFirst ? cAny : mNextRung;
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
    mNextKept = mFirstCount < cFirst ? cAny : mNextRung;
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

U64 RateFit::Rate( U64 below ) const
{
    const TimeUnits tolerance = mStepTolerance / 2;
    if( mShortestStep == 0 || tolerance <= 0 )
        return 0;
    std::vector<Kept> times( mFirst, mFirst + mFirstCount );
    times.insert( times.end(), mRungs, mRungs + mNext );
    times.insert( times.end(), mMissed, mMissed + mMissedCount );
    std::sort( times.begin(), times.end(), []( const Kept& a, const Kept& b ) {
        return a.distance < b.distance || ( a.distance == b.distance && a.tolerance < b.tolerance );
    } );
    times.erase( std::unique( times.begin(), times.end(),
                              []( const Kept& a, const Kept& b ) { return a.distance == b.distance; } ),
                 times.end() );
    // A rate below `below` has a sample longer than its.
    const TimeUnits longerThan = below != 0 ? cPerSecond / TimeUnits( below ) : 0;
    // The shortest step is some k samples: the coarsest k first. The times narrow the period,
    // from near to far, chained where a gap is too long to tell, and then each must fit it
    // counted from the origin (sample 0), those written to many more digits than a sample's
    // first.
    for( U64 k = 1; k <= cMostSteps; ++k )
    {
        TimeUnits lo = std::max( ( mShortestStep - mStepTolerance ) / k, cNanosecond );
        TimeUnits hi = CeilDiv( mShortestStep + mStepTolerance, k );
        if( hi < cNanosecond || hi <= longerThan || lo <= cLeastSamplePerTolerance * tolerance )
            break;
        size_t told = 0;
        if( !Narrow( times, lo, hi, true, 8 ) || !Narrow( times, lo, hi, false, 8 ) ||
            !Narrow( times, lo, hi, false, 2, &told ) || told < cLeastTimesTold )
            continue;
        // The grid the times fall on exactly is the rate where it fits them too.
        if( below != 0 && cPerSecond / lo >= TimeUnits( below ) )
            return 0;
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
