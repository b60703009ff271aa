#pragma once
// A text capture's level changes placed on its sample grid, with the rule the whole host keeps:
// the levels at the first time are the levels at sample 0, a change at sample 0 is part of
// that level, a line's first level, where it had none before (a VCD's 'x'), is its level from
// sample 0 on, and two changes of one line on one sample cancel out. The first pass counts the
// edges this leaves (EdgeCounter); the second hands them to a sink (EdgeStreamer).
#include "CaptureReader.h"
#include "RateFit.h"
#include "TimeGrid.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The first pass. Call Time before the levels of each time (times never decrease; levels
// before the first Time belong to it), Level for each line's level at that time. A line's
// changes at one time are settled when the time moves on: an even count is no change, an odd
// count one.
//
// Only the lines the run uses are counted, when a `choose` is given: what the program says and
// decides of a capture concerns those alone (the grid comes from the times, whatever changes
// there), so the other lines of a wide file cost a look-up and nothing kept.
// What a later part of a split pass takes of the file before it, for the rate fit (RateFit):
// the last digits written (see EdgeCounter::Written) of the origin, where it is the file's first
// time, and of the time before the part (by default, none and the counter's), and the file's
// first time.
struct PartDigits
{
    int origin = -cTimeDecimals, before = 1 << 20;
    TimeUnits first = 0;
};

class alignas( 64 ) EdgeCounter
{
  public:
    // rate 0: the grid is the file's own times (the exact grid, whose rate is known only at the
    // end); otherwise each time rounds to the nearest sample at `rate`. `choose`, if set, is
    // asked at the first time for the lines the run uses, which are then the lines counted,
    // and counted together too; without it every line is counted.
    EdgeCounter( size_t channels, U64 rate, std::function<std::vector<size_t>()> choose = nullptr );
    // One more line (a VCD declares its wires as it goes), before the first time.
    void AddLine();
    U64 Rate() const { return mRate; }
    // Asks for the used lines now (else at the first time); once only.
    void Choose();
    // Once chosen: the channels counted, in order; a counted line is told by its place here.
    const std::vector<size_t>& Counted() const { return mChoice->channels; }
    // A channel's place among the counted lines, -1 if it is not counted.
    int LineOf( size_t channel ) const { return mLineOf[ channel ]; }
    BitState LevelOf( size_t line ) const { return KnownOf( line ) ? BitState( mLines[ line ].level ) : BIT_HIGH; }
    // False while a line has had no level (none given, or only 'x').
    bool KnownOf( size_t line ) const { return mLines[ line ].level != cNoLevel; }

    // A file's first pass split among threads: a counter for a later part of it, which begins
    // after a time `before` of the file whose sample differs from that of the part's first
    // time (so that no sample is shared across the cut), with the counted lines' `levels` at
    // `before` (in the order of Counted()). It counts the lines this counter counts, on the
    // grid of the file's `origin`; `known`, if given, tells per line whether it had a level
    // there (else all had). Append then joins the parts in order.
    // `digits`: see PartDigits.
    using Digits = PartDigits;
    EdgeCounter PartAfter( TimeUnits origin, TimeUnits before, const std::vector<BitState>& levels,
                           const std::vector<char>* known = nullptr, Digits digits = {} ) const;
    void Append( EdgeCounter& later );
    // What such a part takes of its own.
    unsigned long long PartBytes() const;

    // The power of ten, in seconds, of the last digit of the times that follow (a CSV's row, a
    // VCD's timescale): how far each may lie from the sample it was rounded from.
    void Written( int digit )
    {
        if( digit != mDigit )
        {
            mDigit = digit;
            mHalf = HalfDigit( digit );
            mFit.Written( mHalf );
        }
    }
    void Time( TimeUnits time );
    void Level( size_t channel, BitState level )
    {
        const int at = mLineOf[ channel ];
        if( at < 0 )
        {
            if( !mChosen )
                mEarlyLevels[ channel ] = uint8_t( level );
            return;
        }
        const size_t index = size_t( at );
        Line& line = mLines[ index ];
        if( line.level == uint8_t( level ) ) // never so for a line without a level yet
            return;
        if( mInitialPhase || line.level == cNoLevel )
        {
            line.level = line.initial = uint8_t( level );
            return;
        }
        if( !line.dirty )
        {
            line.dirty = true;
            line.before = line.level;
            if( index < 64 )
                mDirtyMask |= U64( 1 ) << index;
            else
                mDirty.push_back( index );
        }
        line.level = uint8_t( level );
        if( line.usedSlot >= 0 )
            ++mUsed[ size_t( line.usedSlot ) ].changesNow;
    }
    // A VCD's 'x' (the line keeps its level, or, before it has one, takes its first from sample
    // 0 on) and 'z' (given as a high level besides): counted per line for the user.
    void Unknown( size_t channel )
    {
        if( OddLevels* odd = OddOf( channel ) )
        {
            ++odd->unknown;
            const int at = mLineOf[ channel ];
            if( ( at >= 0 ? mLines[ size_t( at ) ].level : mEarlyLevels[ channel ] ) == cNoLevel )
                ++odd->unknownFirst;
        }
    }
    void Floating( size_t channel )
    {
        if( OddLevels* odd = OddOf( channel ) )
            ++odd->floating;
    }

    // The grid to stream on: at the rate given, else the coarsest grid on which every time seen falls.
    GridPlacer Grid() const;
    // The rate of a recording whose times are printed to limited digits (see RateFit), below
    // `below` (0: any), 0 if none.
    U64 FittedRate( U64 below ) const { return mFit.Rate( below ); }
    // Counting at such a rate: checks that every time lies on a sample of its own, within its
    // tolerance of it (OnGrid), and keeps the first it finds off it.
    void CheckFit() { mCheck = true; }
    bool OnGrid() const { return !mOffGrid; }
    // Takes in the times a checking pass found off its grid, for the next fit.
    void TakeMissed( const EdgeCounter& check ) { mFit.AppendMissed( check.mFit ); }
    // Initial levels, edges, merges, gaps and 'x' and 'z' into the summary's counted channels
    // (already named; the others are left as they are), and the grid: its rate, endSample and
    // triggerSample. False when the file's own grid is finer than 1 GHz: the edges must then be
    // counted again at 1 GHz.
    bool Fill( CaptureSummary& summary );

  private:
    static constexpr uint8_t cNoLevel = 2; // no level given yet
    // 64 bytes: a dump of many wires touches one line's state per value change. On a cache
    // line of its own, so that the parts of a split pass, counted at once, share none.
    struct alignas( 64 ) Line
    {
        TimeUnits lastChange = 0;
        TimeUnits minGap = 0;
        U64 pendingKey = 0; // an edge there, cancelled by another change there
        U64 changes = 0, edges = 0;
        uint8_t level = cNoLevel; // cNoLevel until given one (a line given none reads high)
        uint8_t initial = BIT_HIGH;
        uint8_t before = BIT_HIGH; // the level before the changes at the current time
        bool settled = false; // changed on sample 0 after the first time, to another level
        bool pending = false;
        bool dirty = false; // changed at the current time
        int8_t usedSlot = -1; // its place among the used lines, -1 if unused
    };
    static_assert( sizeof( Line ) <= 64, "a line's state stays in 64 bytes" );
    // A line the run uses (at most 64, so that a sample's lines fit one mask).
    struct alignas( 64 ) Used
    {
        size_t line;
        U64 changesNow = 0; // at the current time
        U64 collapsed = 0, crowded = 0, joined = 0;
    };
    struct OddLevels
    {
        U64 unknown = 0, unknownFirst = 0, floating = 0;
    };
    // Which channels are counted: made once, at the first time, and shared by a split pass's
    // parts, so that a part keeps nothing per channel.
    struct Choice
    {
        std::vector<int> lineOf;     // per channel, its line or -1
        std::vector<size_t> channels; // per line, its channel
    };
    OddLevels* OddOf( size_t channel );
    void FirstTime( TimeUnits time );
    void KeyAtRate( TimeUnits time );
    void CheckAt( TimeUnits time, bool own );
    void Settle();
    U64 SettleLine( size_t index ); // its used slot's bit if it changed
    void Change( Line& line, BitState level );
    void Together( U64 changedSlots );
    void Crowded( TimeUnits gap, U64 slotsBefore, U64 changedSlots );
    void KeepUsedGap( TimeUnits gap, U64 slotsBefore, U64 slots );

    std::shared_ptr<Choice> mChoice;
    const int* mLineOf = nullptr; // mChoice's lineOf, looked up per level
    std::vector<Line> mLines; // the counted lines'
    std::vector<OddLevels> mOdd;
    // Until the lines are chosen: every channel's level (cNoLevel: none yet) and 'x' and 'z'
    // (the latter made when one is met), for the lines then counted.
    std::vector<uint8_t> mEarlyLevels;
    std::vector<OddLevels> mEarlyOdd;
    // Lines changed at the current time: the first 64 as bits, the rest listed. Most rows
    // change a line or two, and a mask is set and walked for less than a list is.
    U64 mDirtyMask = 0;
    std::vector<size_t> mDirty;
    std::vector<Used> mUsed;
    std::function<std::vector<size_t>()> mChoose;
    U64 mRate;
    GridFinder mFinder;
    RateFit mFit;
    GridPlacer mPlacer;
    bool mCheck = false; // see CheckFit
    bool mOffGrid = false;
    int mDigit = 1 << 20;  // see Written; none yet
    TimeUnits mHalf = 0;
    bool mInitialPhase = true, mAnyTime = false;
    bool mMoved = false; // the time has moved on from the first: mTime != mFirstTime
    TimeUnits mTime = 0, mFirstTime = 0;
    U64 mKey = 0; // the sample, or on the exact grid the ordinal of the time (0: the origin)
    // The used lines' last time with a change, its key, the slots changed then and on that key
    // so far, and the shortest time between two such times but those of joined edges (see
    // Together), and that of joined and of crowded edges. Changes on sample 0 are not counted:
    // they make the level there.
    TimeUnits mUsedTime = 0, mUsedMinGap = 0, mJoinedMinGap = 0, mCrowdedMinGap = 0;
    // The shortest pulse of a counted line on one sample (0: none).
    TimeUnits mPulseMinGap = 0;
    U64 mUsedKey = 0, mUsedSlots = ~U64( 0 ), mKeySlots = 0;
    bool mChosen = false;
    // A later part of a split pass: its lines' first change times and the used lines' first
    // time with a change, for the gaps across the cut.
    std::vector<TimeUnits> mFirstChange;
    bool mUsedSeen = false; // false until the used lines change
    TimeUnits mFirstUsedTime = 0;
    U64 mFirstUsedSlots = 0;
};

// Runs a text capture's first pass, `pass( counter, true )`, and, where the times fit a rate
// to their precision below the grid they fall on exactly (or where that is finer than 1 GHz),
// counts again at that rate, else, where its own grid is finer than 1 GHz, on the 1 GHz grid,
// where changes may now share a sample: `pass( counter, false )` (rare, as only such files pay
// for a pass more, or a few where the rate fitted fails a time the first pass kept not). Fills the summary and
// answers the grid to stream on. `choose` is asked once, when the channels are named, for the
// channels counted; without it every channel is.
template <typename Pass>
GridPlacer FirstPass( CaptureSummary& summary, U64 sampleRate, const ChannelChooser& choose, Pass pass )
{
    summary.rateOrigin = sampleRate != 0 ? RateOrigin::Option : RateOrigin::TimesGrid;
    std::vector<size_t> used;
    std::function<std::vector<size_t>()> chooseUsed, chosen;
    if( choose )
    {
        chooseUsed = [ & ] { return used = choose( summary ); };
        chosen = [ & ] { return used; };
    }
    EdgeCounter counter( summary.channels.size(), sampleRate, chooseUsed );
    pass( counter, true );
    const bool exact = counter.Fill( summary );
    if( sampleRate != 0 )
        return counter.Grid();
    // A recording's own rate, if its times printed to limited digits fit one below the grid
    // they fall on exactly, checked on every time as they are counted again; a time found off
    // it is taken into the next fit.
    const U64 exactRate = exact ? summary.sampleRate : 0;
    for( int tries = 0; tries < 4; ++tries )
    {
        const U64 rate = counter.FittedRate( exactRate );
        if( rate == 0 )
            break;
        EdgeCounter fitted( summary.channels.size(), rate, chosen );
        fitted.CheckFit();
        pass( fitted, false );
        if( fitted.OnGrid() )
        {
            summary.rateOrigin = RateOrigin::Fitted;
            fitted.Fill( summary );
            return fitted.Grid();
        }
        counter.TakeMissed( fitted );
    }
    if( exact )
        return counter.Grid();
    summary.rateOrigin = RateOrigin::Rounded;
    EdgeCounter capped( summary.channels.size(), 1000000000, chosen );
    pass( capped, false );
    capped.Fill( summary );
    return capped.Grid();
}

// The second pass: hands the chosen lines' edges to the sink in sample order.
class EdgeStreamer
{
  public:
    // `summary` is the first pass's: the second must meet it (see Finish).
    EdgeStreamer( const CaptureSummary& summary, const std::vector<size_t>& chosen, const GridPlacer& grid,
                  TransitionSink& sink, U64 reachedStep );

    void Time( TimeUnits time );
    // Time, with the time already placed on the grid.
    void AtSample( U64 sample );
    void Level( size_t channel, BitState level )
    {
        for( int slot = mSlotOf[ channel ]; slot >= 0; slot = mLines[ size_t( slot ) ].sameChannel )
        {
            Line& line = mLines[ size_t( slot ) ];
            if( line.level == level && line.known )
                continue;
            line.level = level;
            if( mInitialPhase || mSample == 0 || !line.known )
            {
                line.known = true;
                continue;
            }
            if( line.pending )
                line.pending = false; // two changes on one sample
            else
            {
                line.pending = true;
                mPending.push_back( unsigned( slot ) );
            }
        }
    }
    // Hands over the last edges; every change below endSample has then been handed over.
    // CaptureError ("changed while it was read") when a time fell outside the first pass's,
    // the last time or a chosen line's edges or last level differ from what it found.
    void Finish();

  private:
    struct Line
    {
        BitState level = BIT_HIGH;
        bool known = false;   // given a level yet (see EdgeCounter)
        bool pending = false; // an edge at the current sample
        int sameChannel = -1; // the next slot given the same channel
        size_t channel = 0;
        U64 edges = 0;        // handed over
    };
    void Flush();

    std::vector<int> mSlotOf; // per channel of the file, its first slot or -1
    std::vector<Line> mLines; // per slot
    std::vector<unsigned> mPending;
    GridPlacer mGrid;
    const CaptureSummary& mSummary;
    TransitionSink& mSink;
    U64 mReachedStep;
    bool mInitialPhase = true, mAnyTime = false;
    U64 mSample = 0;
    U64 mHandedOver = 0, mTimesSinceReached = 0;
};
