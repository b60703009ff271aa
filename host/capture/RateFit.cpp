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

TimeUnits CeilDiv( TimeUnits a, TimeUnits b )
{
    return ( a + b - 1 ) / b;
}
}

void RateFit::Keep( TimeUnits distance )
{
    if( mFirstCount < cFirst )
        mFirst[ mFirstCount++ ] = distance;
    if( distance >= mNextRung )
        Climb( distance );
    mNextKept = mFirstCount < cFirst ? cAny : mNextRung;
}

void RateFit::Climb( TimeUnits distance )
{
    while( mNext < cRungs && distance >= mNextRung )
    {
        mRungs[ mNext++ ] = distance;
        mNextRung *= 2;
    }
    if( mNext == cRungs )
        mNextRung = TimeUnits( 1 ) << 126;
}

void RateFit::Append( const RateFit& later )
{
    KeepShorter( mShortestStep, later.mShortestStep );
    for( size_t i = 0; i < later.mFirstCount && mFirstCount < cFirst; ++i )
        mFirst[ mFirstCount++ ] = later.mFirst[ i ];
    for( int j = mNext; j < later.mNext; ++j )
        mRungs[ j ] = later.mRungs[ j ];
    if( later.mNext > mNext )
    {
        mNext = later.mNext;
        mNextRung = later.mNextRung;
    }
    mNextKept = mFirstCount < cFirst ? cAny : mNextRung;
}

U64 RateFit::Rate( TimeUnits tolerance ) const
{
    if( mShortestStep == 0 || tolerance <= 0 )
        return 0;
    std::vector<TimeUnits> times( mFirst, mFirst + mFirstCount );
    times.insert( times.end(), mRungs, mRungs + mNext );
    std::sort( times.begin(), times.end() );
    times.erase( std::unique( times.begin(), times.end() ), times.end() );
    times.erase( std::remove( times.begin(), times.end(), TimeUnits( 0 ) ), times.end() );
    // The shortest step is some k samples: the coarsest k first. Each time then tells its sample
    // number where only one fits, and narrows the period; a time that more than one fits ends the
    // candidate, as does one that none fits.
    for( U64 k = 1; k <= cMostSteps; ++k )
    {
        TimeUnits lo = std::max( ( mShortestStep - 2 * tolerance ) / k, cNanosecond );
        TimeUnits hi = CeilDiv( mShortestStep + 2 * tolerance, k );
        if( hi < cNanosecond || lo <= cLeastSamplePerTolerance * tolerance )
            break;
        bool fits = true;
        TimeUnits before = 0; // the sample of the time before
        for( TimeUnits t : times )
        {
            const TimeUnits least = CeilDiv( std::max<TimeUnits>( t - tolerance, 0 ), hi ), most = ( t + tolerance ) / lo;
            if( least != most || least <= before )
            {
                fits = false;
                break;
            }
            before = least;
            lo = std::max( lo, ( t - tolerance ) / least );
            hi = std::min( hi, CeilDiv( t + tolerance, least ) );
            if( lo > hi )
            {
                fits = false;
                break;
            }
        }
        if( !fits )
            continue;
        const TimeUnits lowest = CeilDiv( cPerSecond, hi ), highest = std::min<TimeUnits>( cPerSecond / lo, cHighestFittedRate );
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
