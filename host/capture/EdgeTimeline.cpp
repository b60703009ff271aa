#include "EdgeTimeline.h"
#include "CaptureFile.h"

namespace
{
// Changes of other used lines than those of the used lines' time before, closer to it than any
// rate parts: they are joined to it on one sample, as an analyzer records them.
bool Joins( TimeUnits gap, U64 slotsBefore, U64 slots )
{
    return ( slots & slotsBefore ) == 0 && gap < cShortestSamplePeriod;
}
}

EdgeCounter::EdgeCounter( size_t channels, U64 rate, std::function<std::vector<size_t>()> choose )
    : mChoice( std::make_shared<Choice>() ), mEarlyLevels( channels, cNoLevel ), mChoose( std::move( choose ) ),
      mRate( rate )
{
    mChoice->lineOf.assign( channels, -1 );
    mLineOf = mChoice->lineOf.data();
}

void EdgeCounter::AddLine()
{
    mChoice->lineOf.push_back( -1 );
    mLineOf = mChoice->lineOf.data();
    mEarlyLevels.push_back( cNoLevel );
}

void EdgeCounter::Choose()
{
    if( mChosen )
        return;
    mChosen = true;
    Choice& choice = *mChoice;
    const size_t channels = choice.lineOf.size();
    if( mChoose )
    {
        for( size_t channel : mChoose() )
            if( channel < channels && choice.lineOf[ channel ] < 0 )
            {
                choice.lineOf[ channel ] = int( choice.channels.size() );
                choice.channels.push_back( channel );
            }
    }
    else
        for( size_t channel = 0; channel < channels; ++channel )
        {
            choice.lineOf[ channel ] = int( channel );
            choice.channels.push_back( channel );
        }
    mLines.resize( choice.channels.size() );
    mOdd.resize( choice.channels.size() );
    for( size_t index = 0; index < mLines.size(); ++index )
    {
        Line& line = mLines[ index ];
        const size_t channel = choice.channels[ index ];
        line.level = mEarlyLevels[ channel ];
        line.initial = line.level != cNoLevel ? line.level : uint8_t( BIT_HIGH );
        if( !mEarlyOdd.empty() )
            mOdd[ index ] = mEarlyOdd[ channel ];
        // The run's lines are counted together too, as far as a mask holds them.
        if( mChoose && mUsed.size() < 64 )
        {
            line.usedSlot = int8_t( mUsed.size() );
            mUsed.push_back( { index } );
        }
    }
    mEarlyLevels = {};
    mEarlyOdd = {};
    mDirty.reserve( mLines.size() );
}

EdgeCounter::OddLevels* EdgeCounter::OddOf( size_t channel )
{
    const int at = mLineOf[ channel ];
    if( at >= 0 )
        return &mOdd[ size_t( at ) ];
    if( mChosen )
        return nullptr;
    if( mEarlyOdd.empty() )
        mEarlyOdd.resize( mEarlyLevels.size() );
    return &mEarlyOdd[ channel ];
}

void EdgeCounter::Time( TimeUnits time )
{
    if( !mAnyTime )
    {
        FirstTime( time );
        return;
    }
    mInitialPhase = false;
    const TimeUnits step = time - mTime;
    if( step == 0 )
        return;
    Settle();
    mMoved = true;
    mTime = time;
    mFinder.Next( time, step );
    mFit.Add( time - mFinder.Origin(), step, mHalf );
    // On the exact grid distinct times lie on distinct samples, in order: their ordinal stands
    // for the sample until the grid is known.
    if( mRate != 0 )
        KeyAtRate( time );
    else
        ++mKey;
}

void EdgeCounter::FirstTime( TimeUnits time )
{
    mAnyTime = true;
    mFinder.Add( time );
    mTime = mFirstTime = time;
    mUsedTime = mFinder.Origin();
    // A first time before 0 is the origin, itself rounded as written.
    if( time < 0 )
        mFit.OriginWritten( mHalf );
    mFit.Begin( time - mFinder.Origin() );
    mFit.Add( time - mFinder.Origin(), 0, mHalf );
    if( mRate != 0 )
    {
        mPlacer = GridPlacer::AtRate( mFinder.Origin(), mRate );
        mKey = mPlacer.Place( time );
        if( mCheck )
            CheckAt( time, true );
    }
    else
        mKey = time == mFinder.Origin() ? 0 : 1;
    Choose();
}

void EdgeCounter::KeyAtRate( TimeUnits time )
{
    const U64 key = mPlacer.Place( time );
    const bool own = key != mKey;
    mKey = key;
    if( mCheck )
        CheckAt( time, own );
}

// A time off the rate fitted, or on the sample of the time before, is kept for the next fit.
void EdgeCounter::CheckAt( TimeUnits time, bool own )
{
    const TimeUnits distance = time - mFinder.Origin(), tolerance = mFit.Tolerance( distance, mHalf );
    if( own && mPlacer.Near( time, mKey, tolerance ) )
        return;
    mOffGrid = true;
    mFit.Missed( distance, tolerance );
}

inline U64 EdgeCounter::SettleLine( size_t index )
{
    Line& line = mLines[ index ];
    line.dirty = false;
    const bool changed = line.level != line.before;
    U64 slotBit = 0;
    if( line.usedSlot >= 0 )
    {
        Used& used = mUsed[ size_t( line.usedSlot ) ];
        used.collapsed += used.changesNow - ( changed ? 1 : 0 );
        used.changesNow = 0;
        slotBit = U64( changed ) << line.usedSlot;
    }
    if( changed )
        Change( line, BitState( line.level ) );
    return slotBit;
}

void EdgeCounter::Settle()
{
    U64 changedSlots = 0;
    for( U64 mask = mDirtyMask; mask != 0; mask &= mask - 1 )
        changedSlots |= SettleLine( size_t( __builtin_ctzll( mask ) ) );
    mDirtyMask = 0;
    for( size_t index : mDirty )
        changedSlots |= SettleLine( index );
    mDirty.clear();
    // The first time's later levels are those of its sample, not changes after another.
    if( changedSlots != 0 && mMoved )
        Together( changedSlots );
}

void EdgeCounter::Change( Line& line, BitState level )
{
    // The first time's later levels are those of its sample.
    if( mKey == 0 && !mMoved )
    {
        line.initial = uint8_t( level );
        return;
    }
    ++line.changes;
    const TimeUnits gap = mTime - line.lastChange;
    line.lastChange = mTime;
    if( line.changes > 1 )
        KeepShorter( line.minGap, gap );
    else if( !mFirstChange.empty() )
        mFirstChange[ size_t( &line - mLines.data() ) ] = mTime;
    if( mKey == 0 )
    {
        // Sample 0 holds the level the line settles at there, as an analyzer started then
        // records it: a change that is no edge, undone by a pulse there.
        line.initial = uint8_t( level );
        if( line.settled )
            KeepShorter( mPulseMinGap, gap );
        line.settled = !line.settled;
    }
    else if( line.pending && line.pendingKey == mKey )
    {
        // A pulse within one sample: no edge.
        KeepShorter( mPulseMinGap, gap );
        line.pending = false;
        --line.edges;
    }
    else
    {
        line.pending = true;
        line.pendingKey = mKey;
        ++line.edges;
    }
}

inline void EdgeCounter::Together( U64 changedSlots )
{
    const TimeUnits gap = mTime - mUsedTime;
    const U64 slotsBefore = mUsedSlots;
    if( !mUsedSeen )
    {
        mUsedSeen = true;
        mFirstUsedTime = mTime; // its gap is across the cut, measured by Append
        mFirstUsedSlots = changedSlots;
    }
    else
        KeepUsedGap( gap, slotsBefore, changedSlots );
    mUsedTime = mTime;
    mUsedSlots = changedSlots;
    // Changes on sample 0 make the levels there, whatever their order.
    if( mKey == 0 )
        return;
    if( mKey != mUsedKey )
    {
        mUsedKey = mKey;
        mKeySlots = changedSlots;
        return;
    }
    Crowded( gap, slotsBefore, changedSlots );
}

// Distinct times on one sample: the decoder would see these edges at once with the earlier.
// Such edges are crowded, unless joined.
void EdgeCounter::Crowded( TimeUnits gap, U64 slotsBefore, U64 changedSlots )
{
    const bool joined = Joins( gap, slotsBefore, changedSlots );
    bool together = false;
    for( size_t slot = 0; slot < mUsed.size(); ++slot )
        if( ( changedSlots >> slot & 1 ) && ( mKeySlots & ~( U64( 1 ) << slot ) ) != 0 )
        {
            ++( joined ? mUsed[ slot ].joined : mUsed[ slot ].crowded );
            together = true;
        }
    if( together )
        KeepShorter( joined ? mJoinedMinGap : mCrowdedMinGap, gap );
    mKeySlots |= changedSlots;
}

// The gap of joined edges is left out: no rate parts them, and none needs to. Most gaps are
// no shorter than the shortest, which is told first, in one compare: gaps are never negative,
// and 0 (none) wraps to the largest.
void EdgeCounter::KeepUsedGap( TimeUnits gap, U64 slotsBefore, U64 slots )
{
    __extension__ typedef unsigned __int128 Unsigned;
    if( Unsigned( gap - 1 ) < Unsigned( mUsedMinGap - 1 ) && !Joins( gap, slotsBefore, slots ) )
        mUsedMinGap = gap;
}

EdgeCounter EdgeCounter::PartAfter( TimeUnits origin, TimeUnits before, const std::vector<BitState>& levels,
                                    const std::vector<char>* known, Digits digits ) const
{
    EdgeCounter part( 0, mRate );
    part.mCheck = mCheck;
    part.Written( digits.before != Digits().before ? digits.before : mDigit );
    part.mFit.StartAfter( HalfDigit( digits.origin ), part.mHalf, digits.first - origin );
    part.mChoice = mChoice;
    part.mLineOf = mLineOf;
    part.mChosen = true;
    part.mLines.resize( mLines.size() );
    part.mOdd.resize( mLines.size() );
    for( size_t index = 0; index < mLines.size(); ++index )
    {
        Line& line = part.mLines[ index ];
        line.usedSlot = mLines[ index ].usedSlot;
        line.initial = uint8_t( levels[ index ] );
        line.level = known == nullptr || ( *known )[ index ] != 0 ? line.initial : cNoLevel;
    }
    part.mUsed.reserve( mUsed.size() );
    for( const Used& used : mUsed )
        part.mUsed.push_back( { used.line } );
    part.mDirty.reserve( mLines.size() );
    part.mFirstChange.assign( mLines.size(), 0 );
    part.mAnyTime = true;
    part.mTime = part.mFirstTime = before;
    part.mFinder.StartAt( origin, before );
    if( mRate != 0 )
    {
        part.mPlacer = GridPlacer::AtRate( origin, mRate );
        part.mKey = part.mPlacer.Place( before );
    }
    else
        part.mKey = 1; // an ordinal of its own: no sample is shared with another part
    return part;
}

unsigned long long EdgeCounter::PartBytes() const
{
    // Per counted line its state, its 'x' and 'z', its first change, and its room in the list
    // of changed lines.
    return mLines.size() * ( sizeof( Line ) + sizeof( OddLevels ) + sizeof( TimeUnits ) + sizeof( size_t ) );
}

void EdgeCounter::Append( EdgeCounter& later )
{
    Settle();
    later.Settle();
    mFinder.Append( later.mFinder );
    mFit.Append( later.mFit );
    mOffGrid = mOffGrid || later.mOffGrid;
    mTime = later.mTime;
    mMoved = mTime != mFirstTime;
    for( size_t c = 0; c < mLines.size(); ++c )
    {
        Line& line = mLines[ c ];
        const Line& next = later.mLines[ c ];
        // A line first given a level in the later part starts at it.
        if( line.level == cNoLevel && next.level != cNoLevel )
            line.initial = next.initial;
        line.level = next.level;
        if( next.changes == 0 )
            continue;
        // The gap across the cut, then the later part's own.
        if( line.changes > 0 )
            KeepShorter( line.minGap, later.mFirstChange[ c ] - line.lastChange );
        KeepShorter( line.minGap, next.minGap );
        line.changes += next.changes;
        line.edges += next.edges;
        line.lastChange = next.lastChange;
    }
    for( size_t index = 0; index < mOdd.size(); ++index )
    {
        mOdd[ index ].unknown += later.mOdd[ index ].unknown;
        mOdd[ index ].unknownFirst += later.mOdd[ index ].unknownFirst;
        mOdd[ index ].floating += later.mOdd[ index ].floating;
    }
    for( size_t slot = 0; slot < mUsed.size(); ++slot )
    {
        mUsed[ slot ].collapsed += later.mUsed[ slot ].collapsed;
        mUsed[ slot ].crowded += later.mUsed[ slot ].crowded;
        mUsed[ slot ].joined += later.mUsed[ slot ].joined;
    }
    KeepShorter( mJoinedMinGap, later.mJoinedMinGap );
    KeepShorter( mCrowdedMinGap, later.mCrowdedMinGap );
    KeepShorter( mPulseMinGap, later.mPulseMinGap );
    if( later.mUsedSeen )
    {
        if( mUsedSeen )
            KeepUsedGap( later.mFirstUsedTime - mUsedTime, mUsedSlots, later.mFirstUsedSlots );
        mUsedSeen = true;
        KeepShorter( mUsedMinGap, later.mUsedMinGap );
        mUsedTime = later.mUsedTime;
        mUsedSlots = later.mUsedSlots;
    }
}

GridPlacer EdgeCounter::Grid() const
{
    return mRate != 0 ? GridPlacer::AtRate( mFinder.Origin(), mRate ) : GridPlacer::Coarsest( mFinder );
}

bool EdgeCounter::Fill( CaptureSummary& summary )
{
    Settle();
    GridPlacer grid = Grid();
    if( mRate == 0 && !grid.Exact() )
        return false;
    summary.sampleRate = grid.Rate();
    summary.endSample = grid.Place( mFinder.Last() ) + 1;
    summary.triggerSample = grid.Place( 0 );
    summary.usedMinGap = mUsedMinGap;
    summary.joinedMinGap = mJoinedMinGap;
    summary.crowdedMinGap = mCrowdedMinGap;
    summary.pulseMinGap = mPulseMinGap;
    for( size_t index = 0; index < mLines.size(); ++index )
    {
        const Line& line = mLines[ index ];
        ChannelSummary& channel = summary.channels[ mChoice->channels[ index ] ];
        channel.initial = BitState( line.initial );
        channel.edges = line.edges;
        channel.merged = line.changes - line.edges - line.settled;
        channel.settled = line.settled;
        channel.minGap = line.minGap;
        channel.unknownLevels = mOdd[ index ].unknown;
        channel.unknownFirst = mOdd[ index ].unknownFirst;
        channel.floatingLevels = mOdd[ index ].floating;
    }
    for( const Used& used : mUsed )
    {
        ChannelSummary& channel = summary.channels[ mChoice->channels[ used.line ] ];
        channel.collapsed = used.collapsed;
        channel.crowded = used.crowded;
        channel.joined = used.joined;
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
    // The first pass met no time before its origin: no sample holds one.
    if( time < mGrid.Origin() )
        throw ChangedError( mSummary.source );
    AtSample( mGrid.Place( time ) );
}

void EdgeStreamer::AtSample( U64 sample )
{
    // A time before the row before was refused by the first pass.
    if( sample >= mSummary.endSample || ( mAnyTime && sample < mSample ) )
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
