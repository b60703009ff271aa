#include "EdgeTimeline.h"
#include "CaptureFile.h"

EdgeCounter::EdgeCounter( size_t channels, U64 rate ) : mLines( channels ), mRate( rate ) {}

void EdgeCounter::Time( TimeUnits time )
{
    if( !mAnyTime )
    {
        mAnyTime = true;
        mFinder.Add( time );
        mTime = time;
        if( mRate != 0 )
        {
            mPlacer = GridPlacer::AtRate( mFinder.Origin(), mRate );
            mKey = mPlacer.Place( time );
        }
        else
            mKey = time == mFinder.Origin() ? 0 : 1;
        return;
    }
    mInitialPhase = false;
    if( time == mTime )
        return;
    mFinder.Add( time );
    mTime = time;
    // On the exact grid distinct times lie on distinct samples, in order: their ordinal stands
    // for the sample until the grid is known.
    mKey = mRate != 0 ? mPlacer.Place( time ) : mKey + 1;
}

void EdgeCounter::Change( Line& line, BitState level )
{
    ++line.changes;
    if( line.changes > 1 )
    {
        const TimeUnits gap = mTime - line.lastChange;
        if( gap > 0 && ( line.minGap == 0 || gap < line.minGap ) )
            line.minGap = gap;
    }
    line.lastChange = mTime;
    if( line.pending && line.pendingKey == mKey )
    {
        line.pending = false;
        --line.edges;
    }
    else if( mKey == 0 )
        line.initial = uint8_t( level );
    else
    {
        line.pending = true;
        line.pendingKey = mKey;
        ++line.edges;
    }
}

GridPlacer EdgeCounter::Grid() const
{
    return mRate != 0 ? GridPlacer::AtRate( mFinder.Origin(), mRate ) : GridPlacer::Finest( mFinder );
}

bool EdgeCounter::Fill( CaptureSummary& summary )
{
    GridPlacer grid = Grid();
    if( mRate == 0 && !grid.Exact() )
        return false;
    summary.sampleRate = grid.Rate();
    summary.endSample = grid.Place( mFinder.Last() ) + 1;
    summary.triggerSample = grid.Place( 0 );
    for( size_t c = 0; c < mLines.size(); ++c )
    {
        const Line& line = mLines[ c ];
        ChannelSummary& channel = summary.channels[ c ];
        channel.initial = BitState( line.initial );
        channel.edges = line.edges;
        channel.merged = line.changes - line.edges;
        channel.minGap = line.minGap;
    }
    return true;
}

EdgeStreamer::EdgeStreamer( const CaptureSummary& summary, const std::vector<size_t>& chosen, const GridPlacer& grid,
                            TransitionSink& sink, U64 reachedStep )
    : mSlotOf( summary.channels.size(), -1 ), mLines( chosen.size() ), mGrid( grid ), mSummary( summary ),
      mSink( sink ), mReachedStep( reachedStep != 0 ? reachedStep : 1 )
{
    // Backwards, so that each channel's slots are listed in order.
    for( size_t slot = chosen.size(); slot-- > 0; )
    {
        mLines[ slot ].channel = chosen[ slot ];
        mLines[ slot ].sameChannel = mSlotOf[ chosen[ slot ] ];
        mSlotOf[ chosen[ slot ] ] = int( slot );
    }
    mPending.reserve( chosen.size() );
}

void EdgeStreamer::Time( TimeUnits time )
{
    const U64 sample = mGrid.Place( time );
    // A time before the first pass's origin wraps around to a huge sample.
    if( sample >= mSummary.endSample )
        throw ChangedError( mSummary.source );
    if( !mAnyTime )
    {
        mAnyTime = true;
        mSample = sample;
        return;
    }
    mInitialPhase = false;
    if( sample == mSample )
        return;
    Flush();
    mSample = sample;
    // Quiet lines still let the decoder move on now and then.
    if( mHandedOver >= mReachedStep || ++mTimesSinceReached >= 65536 )
    {
        mSink.Reached( sample );
        mHandedOver = 0;
        mTimesSinceReached = 0;
    }
}

void EdgeStreamer::Flush()
{
    for( unsigned slot : mPending )
        if( mLines[ slot ].pending )
        {
            mLines[ slot ].pending = false;
            mSink.Transition( slot, mSample );
            ++mLines[ slot ].edges;
            ++mHandedOver;
        }
    mPending.clear();
}

void EdgeStreamer::Finish()
{
    Flush();
    bool same = mSample + 1 == mSummary.endSample;
    for( const Line& line : mLines )
    {
        const ChannelSummary& channel = mSummary.channels[ line.channel ];
        const bool flipped = channel.edges % 2 != 0;
        same = same && line.edges == channel.edges && ( line.level == channel.initial ) != flipped;
    }
    if( !same )
        throw ChangedError( mSummary.source );
    mSink.Reached( mSummary.endSample );
}
