#pragma once
// A recording's rate from its times as a file prints them: each time the nearest the digits
// allow to a sample's, so that no grid holds them exactly (41.67 ns steps of 24 MHz). The first
// pass keeps a few times; the rate is the lowest up to 1 GHz whose samples they all lie on to
// within the precision printed, each on a sample of its own.
#include "TimeGrid.h"

class RateFit
{
    __extension__ typedef unsigned __int128 Unsigned;

  public:
    // A distance from the origin (not below the one before) and the step from the time before
    // (0 for the first).
    void Add( TimeUnits distance, TimeUnits step )
    {
        // Every time of a text capture comes here: one unsigned compare keeps the shorter step
        // (steps are never negative; 0, none, wraps to the largest) and one tells a time to keep.
        if( Unsigned( step - 1 ) < Unsigned( mShortestStep - 1 ) )
            mShortestStep = step;
        if( distance >= mNextKept )
            Keep( distance );
    }
    // Takes in the times of a later part of the file (see GridFinder::Append).
    void Append( const RateFit& later );
    // The lowest rate up to 1 GHz on whose samples every time kept lies to within `tolerance`,
    // each on a sample of its own; 0 if none is found.
    U64 Rate( TimeUnits tolerance ) const;

  private:
    void Keep( TimeUnits distance );
    void Climb( TimeUnits distance );

    static constexpr size_t cFirst = 64;
    // Rung j: the first distance of at least 2^j ns, so that the times kept grow by at most
    // twice wherever the file has times.
    static constexpr int cRungs = 72;
    TimeUnits mFirst[ cFirst ] = {};
    TimeUnits mRungs[ cRungs ] = {}; // 0: none yet
    size_t mFirstCount = 0;
    int mNext = 0; // the first rung without a time
    TimeUnits mNextRung = TimeUnits( 1000000000000000 ); // 1 ns: the distance it takes
    TimeUnits mShortestStep = 0;
    // The least distance Keep is called for: any while the first times are kept (the lowest
    // TimeUnits), then the next rung.
    static constexpr TimeUnits cAny = TimeUnits( Unsigned( 1 ) << 127 );
    TimeUnits mNextKept = cAny;
};
