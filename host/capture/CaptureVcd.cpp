// Value change dump: the 1-bit scalar variables of a VCD file become channels, whatever their
// net or variable type (a simulator dumps a testbench's lines as reg or logic, a pulled-up line
// as tri1), named by their full hierarchical path ("top.i3c.scl"); vectors, integers, reals and
// events are passed over.
// 'z' reads as high (the bus lines are pulled up) and 'x' keeps the line's level (a line with none
// yet takes its first from sample 0).
#include "CaptureFile.h"
#include "CaptureReader.h"
#include "ChunkedPass.h"
#include "Digits.h"
#include "EdgeTimeline.h"
#include "SplitPass.h"
#include "TextScanner.h"
#include "TimeGrid.h"
#include "VcdIdentifiers.h"
#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <map>

namespace
{
const char* const cUnits[] = { "s", "ms", "us", "ns", "ps", "fs" };

// The types whose 1-bit variables carry a level.
bool ScalarType( std::string_view type )
{
    static const char* const cTypes[] = { "wire", "reg",   "logic",  "bit", "tri",   "tri0",    "tri1",   "triand",
                                          "trior", "trireg", "wand", "wor", "uwire", "supply0", "supply1" };
    for( const char* known : cTypes )
        if( type == known )
            return true;
    return false;
}

constexpr size_t cPassedOverShown = 10;

bool IsBlank( char c )
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}
// The blanks IsBlank tells, and with the newline: where a line read in place is taken apart as
// the tokens are ("#5\v1!" is a time and a value).
constexpr std::string_view cWhite = " \t\r\v\f\n", cBlanks = cWhite.substr( 0, 5 );

// Whitespace-separated tokens, each a view into the scanner's block: valid until the next one.
class Tokens
{
  public:
    explicit Tokens( TextScanner& text ) : mText( text ) {}

    bool Next( std::string_view& token )
    {
        for( ;; )
        {
            size_t i = 0;
            while( i < mRest.size() && IsBlank( mRest[ i ] ) )
                ++i;
            if( i < mRest.size() )
            {
                size_t end = i + 1;
                while( end < mRest.size() && !IsBlank( mRest[ end ] ) )
                    ++end;
                token = mRest.substr( i, end - i );
                mRest.remove_prefix( end );
                return true;
            }
            if( !mText.NextLine( mRest ) )
                return false;
        }
    }
    size_t Line() const { return mText.LineNumber(); }
    bool AtLineEnd() const { return mRest.find_first_not_of( cBlanks ) == std::string_view::npos; }
    void Rewind()
    {
        mText.Rewind();
        mRest = {};
    }
    // After the text was moved elsewhere (Range).
    void Restart() { mRest = {}; }

  private:
    TextScanner& mText;
    std::string_view mRest;
};

// What one reading of the file keeps as it goes: the whole file's, or a part's in a split pass
// (on cache lines of its own, as the parts are read at once).
struct alignas( 64 ) Reading
{
    explicit Reading( TextScanner& text ) : text( text ), tokens( text ) {}
    TextScanner& text;
    Tokens tokens;
    EdgeCounter* declaring = nullptr; // in the first pass, which reads the declarations
    EdgeCounter* counting = nullptr;  // in a first pass, which counts 'x' and 'z'
    std::vector<std::string> scope;
    std::vector<std::string> body; // a declaration's tokens
    std::string value;              // a vector's value, for a message
    const char* declarationsEnd = nullptr; // what ended the declarations, once something has
    DecimalUnit timescale;
    bool anyTime = false, anyValue = false;
    TimeUnits last = 0;
    // A keyword block among the value changes, or a vector's identifier on a later line than its
    // value: a line there that starts with '#' may not be a time.
    bool linesSpan = false;
};

// A part's levels of the counted lines as it ends, for the next part to start from.
class alignas( 64 ) LevelTracker
{
  public:
    // The levels kept a cache line away from what other threads write.
    explicit LevelTracker( const EdgeCounter& counter )
        : mCounter( &counter ), mLevels( counter.Counted().size() + 2 * cPad, -1 )
    {
    }
    void Time( TimeUnits ) {}
    void Level( size_t channel, BitState level )
    {
        const int line = mCounter->LineOf( channel );
        if( line >= 0 )
            mLevels[ cPad + size_t( line ) ] = int8_t( level );
    }
    // The levels after the part, and whether the lines had any, from those before it.
    void After( std::vector<BitState>& levels, std::vector<char>& known ) const
    {
        for( size_t line = 0; line < levels.size(); ++line )
            if( mLevels[ cPad + line ] >= 0 )
            {
                levels[ line ] = BitState( mLevels[ cPad + line ] );
                known[ line ] = 1;
            }
    }

  private:
    static constexpr size_t cPad = 64;
    const EdgeCounter* mCounter;
    std::vector<int8_t> mLevels; // -1: not given in the part
};

class VcdReader : public CaptureReader
{
    // Bytes read backwards for the levels where a part begins.
    static constexpr size_t cLevelsWindow = 1 << 15;

  public:
    VcdReader( const std::string& path, U64 sampleRate, const ChannelChooser& choose )
        : mText( path ), mPath( path )
    {
        mSummary.source = path;
        mGrid = FirstPass( mSummary, sampleRate, choose, [ & ]( EdgeCounter& counter, bool first ) {
            // Only the first pass reads the declarations.
            Reading reading( mText );
            reading.declaring = first ? &counter : nullptr;
            reading.counting = &counter;
            Pass( reading, counter, [ & ]( const Reading& at ) { return InParts( at, counter ); } );
            mLinesSpan = mLinesSpan || reading.linesSpan;
        } );
        mText.CheckUnchanged();
    }

    void Stream( const std::vector<size_t>& channels, TransitionSink& sink ) override
    {
        mText.Again( [ & ] {
            EdgeStreamer streamer( mSummary, channels, mGrid, sink, mReachedStep );
            Reading reading( mText );
            if( mLinesSpan )
                Pass( reading, streamer );
            else
                Pass( reading, streamer, [ & ]( const Reading& at ) { return InChunks( at, channels, streamer ); } );
            streamer.Finish();
        } );
    }

  private:
    CaptureError Error( const Reading& reading, const std::string& what ) const
    {
        return LineError( mPath, reading.tokens.Line(), what );
    }

    // One pass over the whole file; the first also reads the declarations and counts x and z.
    // `split`, asked at the first time after the declarations where that time ends its line,
    // may count the rest of the file itself (true).
    template <typename Timeline>
    void Pass( Reading& r, Timeline& timeline, const std::function<bool( const Reading& )>& split = {} )
    {
        r.tokens.Rewind();
        if( Values( r, timeline, split ) )
            return;
        if( mSummary.channels.empty() )
            throw NoChannels();
        if( !r.anyValue )
            throw CaptureError( mPath + ": no value changes" );
        // Levels without any time are those of time 0.
        if( !r.anyTime )
            timeline.Time( 0 );
    }

    // The tokens to the end of the reading's text; true when `split` took over.
    template <typename Timeline>
    bool Values( Reading& r, Timeline& timeline, const std::function<bool( const Reading& )>& split )
    {
        std::string_view token;
        while( r.tokens.Next( token ) )
        {
            const char first = token[ 0 ];
            if( first == '#' )
            {
                const TimeUnits time = Time( r, token );
                if( r.anyTime && time < r.last )
                    throw Error( r, "time " + std::string( token ) + " is earlier than the one before" );
                const bool firstTime = !r.anyTime;
                // Channels are chosen at the first time: a file without any is told so there.
                if( firstTime && mSummary.channels.empty() )
                    throw NoChannels();
                // Levels given before the first time are those of time 0: the first time
                // starts the changes.
                if( firstTime && r.anyValue && time > 0 )
                    timeline.Time( 0 );
                r.anyTime = true;
                r.last = time;
                r.declarationsEnd = r.declarationsEnd != nullptr ? r.declarationsEnd : "value changes";
                timeline.Time( time );
                if( firstTime && split && r.tokens.AtLineEnd() && split( r ) )
                    return true;
            }
            else if( first == '0' || first == '1' || first == 'x' || first == 'X' || first == 'z' || first == 'Z' )
            {
                token.remove_prefix( 1 );
                r.anyValue |= Value( r, timeline, token, first );
                r.declarationsEnd = r.declarationsEnd != nullptr ? r.declarationsEnd : "value changes";
            }
            else if( first == '$' )
                Keyword( r, token );
            else if( first == 'b' || first == 'B' || first == 'r' || first == 'R' )
            {
                // The value's token is gone once the next is read: keep what a 1-bit wire needs.
                const bool scalar = ( first == 'b' || first == 'B' ) && token.size() == 2;
                const char level = scalar ? token[ 1 ] : '\0';
                r.value.assign( token );
                const size_t line = r.tokens.Line();
                std::string_view id;
                if( !r.tokens.Next( id ) )
                    throw Error( r, "'" + r.value + "' has no identifier" );
                r.linesSpan = r.linesSpan || r.tokens.Line() != line;
                const unsigned* channel = mIds.Find( id );
                if( channel == nullptr )
                    throw Error( r, "unknown identifier '" + std::string( id ) + "'" );
                if( scalar && *channel != VcdIdentifiers::cNoChannel )
                    r.anyValue |= Value( r, timeline, id, level );
                r.declarationsEnd = r.declarationsEnd != nullptr ? r.declarationsEnd : "value changes";
            }
            else
                throw Error( r, "unexpected '" + std::string( token ) + "'" );
        }
        return false;
    }

    // The first pass of a large file, its value changes after `at` split among threads at times
    // whose sample differs from the time before. Each part's levels at its start are read
    // backwards from the value changes just before it, or else come from a quick pass of its own
    // over the part before, which notes only the last level of each line.
    // False where the file is small or not cut cleanly, or a part meets a fault: the caller
    // then reads on in one piece, which finds any error at its line.
    bool InParts( const Reading& at, EdgeCounter& counter )
    {
        const unsigned long long begin = at.text.Offset(), size = at.text.Size();
        // Each part keeps its counts, and the counted lines' levels where it begins and those it
        // leaves.
        const size_t lines = counter.Counted().size();
        const size_t count = PartsFor( size - std::min( size, begin ),
                                       counter.PartBytes() + lines * ( sizeof( BitState ) + 1 ) );
        if( count < 2 )
            return false;
        std::vector<PartStart> parts;
        if( !Cut( at, begin, count, counter.Rate(), parts ) )
            return false;
        // Everything the parts need is made here: a thread that allocates nothing gets no heap
        // of its own, which the decoder's threads would later be given. Each thread reads with
        // a block and a reading of its own; each part keeps what it finds.
        std::vector<std::unique_ptr<TextScanner>> texts;
        std::vector<Reading> readings;
        readings.reserve( Cores() );
        for( size_t t = 0; t < Cores(); ++t )
        {
            try
            {
                texts.push_back( at.text.Another() );
            }
            catch( const std::exception& )
            {
                return false; // out of memory: one piece needs none
            }
            readings.emplace_back( *texts[ t ] );
        }
        std::vector<char> anyValues( parts.size() + 1, 0 ), linesSpan( parts.size() + 1, 0 );
        // Part k of the file read into `timeline` by the thread's reading, from the time before
        // it, its 'x' and 'z' counted by `counting` if given; what it ends with is checked and kept.
        auto read = [ & ]( size_t k, size_t thread, auto& timeline, EdgeCounter* counting ) {
            Reading& r = readings[ thread ];
            r.declarationsEnd = "value changes";
            r.timescale = at.timescale;
            r.anyTime = true;
            r.last = k == 0 ? at.last : parts[ k - 1 ].before;
            r.anyValue = k == 0 && at.anyValue;
            r.linesSpan = false;
            r.counting = counting;
            r.text.Range( k == 0 ? begin : parts[ k - 1 ].begin, k < parts.size() ? parts[ k ].begin : size );
            r.tokens.Restart();
            Values( r, timeline, {} );
            // A part must end at the time before the next (a time inside a line or a comment
            // would be missed by the cut).
            if( k < parts.size() && r.last != parts[ k ].before )
                throw CaptureError( "a part does not end where the next begins" );
            anyValues[ k ] = r.anyValue;
            linesSpan[ k ] = r.linesSpan;
        };
        std::vector<BitState> atBegin( lines );
        std::vector<char> knownAtBegin( lines );
        for( size_t line = 0; line < lines; ++line )
        {
            atBegin[ line ] = counter.LevelOf( line );
            knownAtBegin[ line ] = counter.KnownOf( line );
        }
        // Where each later part begins: the levels, and whether the lines had any.
        std::vector<std::vector<BitState>> levels( parts.size(), atBegin );
        std::vector<std::vector<char>> known( parts.size(), knownAtBegin );
        bool backwards = true;
        {
            std::vector<char> window( Window( cLevelsWindow ) );
            for( size_t k = 0; k < parts.size() && backwards; ++k )
                backwards = LevelsBefore( at, counter, begin, parts[ k ].begin, knownAtBegin, window, levels[ k ],
                                          known[ k ] );
        }
        if( !backwards )
        {
            // Each part but the last, for the levels it leaves.
            std::vector<LevelTracker> trackers( parts.size(), LevelTracker( counter ) );
            if( !RunParts( parts.size(), [ & ]( size_t k, size_t thread ) { read( k, thread, trackers[ k ], nullptr ); } ) )
                return false;
            // Each from the levels before it: what a failed backwards read left is not kept.
            for( size_t k = 0; k < parts.size(); ++k )
            {
                levels[ k ] = k > 0 ? levels[ k - 1 ] : atBegin;
                known[ k ] = k > 0 ? known[ k - 1 ] : knownAtBegin;
                trackers[ k ].After( levels[ k ], known[ k ] );
            }
        }
        std::vector<EdgeCounter> counters;
        counters.reserve( parts.size() + 1 );
        counters.push_back( counter );
        for( size_t k = 1; k <= parts.size(); ++k )
        {
            // The first time counted: 0 where levels came before a later first time.
            EdgeCounter::Digits digits;
            digits.first = at.anyValue && at.last > 0 ? 0 : at.last;
            counters.push_back( counter.PartAfter( 0, parts[ k - 1 ].before, levels[ k - 1 ], &known[ k - 1 ], digits ) );
        }
        if( !RunParts( counters.size(),
                       [ & ]( size_t k, size_t thread ) { read( k, thread, counters[ k ], &counters[ k ] ); } ) )
            return false;
        if( std::find( anyValues.begin(), anyValues.end(), 1 ) == anyValues.end() )
            return false;
        mLinesSpan = mLinesSpan || std::find( linesSpan.begin(), linesSpan.end(), 1 ) != linesSpan.end();
        counter = std::move( counters[ 0 ] );
        for( size_t k = 1; k < counters.size(); ++k )
            counter.Append( counters[ k ] );
        return true;
    }

    // The second pass of a large file from `at` on (where a time ends its line): its value
    // changes read a few chunks at once (ChunkedPass), each from a line with a time. Only for a
    // file whose lines there each hold whole tokens, none in a keyword block.
    bool InChunks( const Reading& at, const std::vector<size_t>& channels, EdgeStreamer& streamer )
    {
        const unsigned long long begin = at.text.Offset(), size = at.text.Size();
        if( !SplitsSecondPass( size - std::min( size, begin ) ) )
            return false;
        // What each thread reads with is made here, as for the first pass.
        std::vector<std::unique_ptr<TextScanner>> texts;
        std::vector<Reading> readings;
        readings.reserve( ChunkSlots() );
        for( size_t k = 0; k < ChunkSlots(); ++k )
        {
            texts.push_back( at.text.Another() );
            readings.emplace_back( *texts.back() );
        }
        StreamInChunks( at.text, begin, size, mGrid, channels, mSummary.channels.size(), streamer, true,
                        [ & ]( size_t slot, unsigned long long from, unsigned long long to, CallRecorder& recorder ) {
                            Reading& r = readings[ slot ];
                            r.text.Range( from, to );
                            r.tokens.Restart();
                            r.declarationsEnd = "value changes";
                            r.timescale = at.timescale;
                            // Its first time has a time before it, in another chunk: the one
                            // pass over the times before this found them in order.
                            r.anyTime = true;
                            r.last = -( TimeUnits( 1 ) << 126 );
                            Values( r, recorder, {} );
                        } );
        return true;
    }

    // The level of every counted line where a part begins (`cut`, a line's start), read
    // backwards from the value changes in the window before it; a line without one there since
    // `begin` keeps its level there (`levels` holds those at `begin`, `knownAtBegin` whether
    // each line had one; `known` is set for those after). False when a line has none in the
    // window, or a line of the file there is anything but a time or one value change (a
    // keyword, a line of several): the part before is then read for them.
    bool LevelsBefore( const Reading& at, const EdgeCounter& counter, unsigned long long begin, unsigned long long cut,
                       const std::vector<char>& knownAtBegin, std::vector<char>& window,
                       std::vector<BitState>& levels, std::vector<char>& known ) const
    {
        const unsigned long long from = cut - std::min<unsigned long long>( cut - begin, window.size() );
        if( at.text.ReadAt( from, window.data(), size_t( cut - from ) ) != cut - from )
            return false;
        const std::string_view text( window.data(), size_t( cut - from ) );
        std::vector<char> found( levels.size(), 0 );
        size_t left = levels.size();
        for( size_t end = text.size(); left > 0 && end > 0; )
        {
            const size_t newline = end >= 2 ? text.rfind( '\n', end - 2 ) : std::string_view::npos;
            const size_t start = newline == std::string_view::npos ? 0 : newline + 1;
            if( start == 0 && from != begin )
                return false; // the window's first line may be cut
            std::string_view line = text.substr( start, end - start );
            end = start;
            const size_t first = line.find_first_not_of( cWhite );
            if( first == std::string_view::npos )
                continue;
            line = line.substr( first, line.find_last_not_of( cWhite ) - first + 1 );
            const size_t blank = line.find_first_of( cBlanks );
            char level = line[ 0 ];
            std::string_view id;
            if( level == '#' )
            {
                if( blank != std::string_view::npos )
                    return false;
                continue;
            }
            if( level == '0' || level == '1' || level == 'x' || level == 'X' || level == 'z' || level == 'Z' )
            {
                if( blank != std::string_view::npos )
                    return false;
                id = line.substr( 1 );
            }
            else if( level == 'b' || level == 'B' || level == 'r' || level == 'R' )
            {
                // A value and its identifier; only a 1-bit binary value is a level.
                const size_t idStart = blank == std::string_view::npos ? blank : line.find_first_not_of( cBlanks, blank );
                if( idStart == std::string_view::npos || line.find_first_of( cBlanks, idStart ) != std::string_view::npos )
                    return false;
                id = line.substr( idStart );
                // Any other value's identifier is known all the same: "R $end" ends a keyword
                // block, whose lines are no values.
                if( ( level != 'b' && level != 'B' ) || blank != 2 )
                {
                    if( mIds.Find( id ) == nullptr )
                        return false;
                    continue;
                }
                level = line[ 1 ];
            }
            else
                return false;
            const unsigned* channel = id.empty() ? nullptr : mIds.Find( id );
            if( channel == nullptr )
                return false;
            if( level == 'x' || level == 'X' )
                continue; // keeps the level before
            for( unsigned c = *channel; c != VcdIdentifiers::cNoChannel; c = mNextAlias[ c ] )
            {
                const int line = counter.LineOf( c );
                if( line >= 0 && found[ size_t( line ) ] == 0 )
                {
                    found[ size_t( line ) ] = 1;
                    levels[ size_t( line ) ] = level == '0' ? BIT_LOW : BIT_HIGH;
                    known[ size_t( line ) ] = 1;
                    --left;
                }
            }
        }
        if( left > 0 && from != begin )
            return false;
        for( size_t line = 0; line < levels.size(); ++line )
            if( found[ line ] == 0 )
                known[ line ] = knownAtBegin[ line ];
        return true;
    }

    // Where the parts begin: near `count` even places after `begin`, each at a line with a time
    // whose sample (the time itself on the file's own grid) differs from the time before.
    bool Cut( const Reading& at, unsigned long long begin, size_t count, U64 rate, std::vector<PartStart>& parts ) const
    {
        // Below the size the allocator maps on its own: freeing such a mapping would raise that
        // size for the rest of the run, and the store's blocks would then stay in its heap.
        constexpr size_t cWindow = 1 << 15;
        std::vector<char> window( Window( cWindow ) );
        GridPlacer placer = GridPlacer::AtRate( 0, rate );
        const unsigned long long size = at.text.Size();
        for( size_t k = 1; k < count; ++k )
        {
            const unsigned long long place = begin + ( size - begin ) / count * k;
            if( !parts.empty() && place <= parts.back().begin )
                continue;
            const size_t got = at.text.ReadAt( place, window.data(), window.size() );
            const std::string_view text( window.data(), got );
            PartStart part;
            bool any = false;
            // Lines after the one holding `place`; a line that runs past the window is not read.
            for( size_t line = text.find( '\n' ); line != std::string_view::npos && line + 1 < text.size(); )
            {
                const size_t start = line + 1;
                line = text.find( '\n', start );
                if( line == std::string_view::npos || text[ start ] != '#' )
                    continue;
                TimeUnits time;
                bool later;
                try
                {
                    const std::string_view timeLine = text.substr( start, line - start );
                    time = Time( at, timeLine.substr( 0, std::find_if( timeLine.begin(), timeLine.end(), IsBlank ) - timeLine.begin() ) );
                    later = any && ( rate == 0 ? time != part.before : placer.Place( time ) != placer.Place( part.before ) );
                }
                catch( const CaptureError& )
                {
                    return false; // not a time, or beyond the grid: one pass tells whether an error comes first
                }
                if( later )
                {
                    part.begin = place + start;
                    break;
                }
                any = true;
                part.before = time;
            }
            if( part.begin == 0 )
                return false;
            parts.push_back( std::move( part ) );
        }
        return !parts.empty();
    }

    CaptureError NotATime( const Reading& r, std::string_view token ) const
    {
        return Error( r, "'" + std::string( token ) + "' is not a time" );
    }

    TimeUnits Time( const Reading& r, std::string_view token ) const
    {
        if( r.timescale.Multiplier() == 0 )
            throw Error( r, "a time comes before $timescale: add '$timescale 1 ns $end' to the header, before "
                           "$enddefinitions, with the unit the dump's times count in" );
        const std::string_view digits = token.substr( 1 );
        U64 count = 0;
        bool tooLarge = false;
        if( digits.empty() )
            throw NotATime( r, token );
        // Every time of a dump is read here: 19 digits always fit, eight at once where they
        // come so, and only a longer count is checked for overflow.
        if( digits.size() <= 19 )
        {
            const char* p = digits.data();
            const char* const end = p + digits.size();
            for( uint64_t eight; end - p >= 8 && EightDigits( p, eight ); p += 8 )
                count = count * 100000000 + eight;
            for( ; p < end; ++p )
            {
                if( *p < '0' || *p > '9' )
                    throw NotATime( r, token );
                count = count * 10 + U64( *p - '0' );
            }
        }
        else
            for( const char c : digits )
            {
                if( c < '0' || c > '9' )
                    throw NotATime( r, token );
                tooLarge |= __builtin_mul_overflow( count, 10u, &count );
                tooLarge |= __builtin_add_overflow( count, U64( c - '0' ), &count );
            }
        DecimalTime time;
        if( tooLarge || !r.timescale.Time( count, time ) )
        {
            const std::string shown = token.size() > 40 ? std::string( token.substr( 0, 40 ) ) + "..." : std::string( token );
            throw Error( r, "time " + shown + " is too large for the timescale of " +
                                std::to_string( r.timescale.Multiplier() ) + " " + cUnits[ r.timescale.Decimals() / 3 ] );
        }
        return time.units;
    }

    // A 1-bit value change; false for a variable that is passed over.
    template <typename Timeline>
    bool Value( Reading& r, Timeline& timeline, std::string_view id, char value )
    {
        if( id.empty() )
            throw Error( r, "a value change without an identifier" );
        const unsigned* first = mIds.Find( id );
        if( first == nullptr )
            throw Error( r, "unknown identifier '" + std::string( id ) + "'" );
        if( *first == VcdIdentifiers::cNoChannel )
            return false;
        if( value == 'x' || value == 'X' )
        {
            CountLevel( r, *first, true );
            return true;
        }
        if( value == 'z' || value == 'Z' )
            CountLevel( r, *first, false );
        const BitState level = value == '0' ? BIT_LOW : BIT_HIGH;
        for( unsigned channel = *first; channel != VcdIdentifiers::cNoChannel; channel = mNextAlias[ channel ] )
            timeline.Level( channel, level );
        return true;
    }

    // An 'x' or 'z' of the identifier's wires, counted in a first pass only.
    void CountLevel( Reading& r, unsigned first, bool unknown ) const
    {
        if( r.counting == nullptr )
            return;
        for( unsigned channel = first; channel != VcdIdentifiers::cNoChannel; channel = mNextAlias[ channel ] )
            if( unknown )
                r.counting->Unknown( channel );
            else
                r.counting->Floating( channel );
    }

    void Keyword( Reading& r, std::string_view keyword )
    {
        // These only frame value changes, which are read as they come.
        if( keyword == "$end" || keyword == "$dumpvars" || keyword == "$dumpall" || keyword == "$dumpon" ||
            keyword == "$dumpoff" )
            return;
        const std::string name( keyword );
        r.linesSpan = r.linesSpan || r.declarationsEnd != nullptr; // a block among the values
        // A wire declared once levels may have been given would read differently in each pass.
        if( name == "$var" && r.declarationsEnd != nullptr )
            throw Error( r, "$var after " + std::string( r.declarationsEnd ) + " (variables are declared before)" );
        if( name == "$enddefinitions" && r.declarationsEnd == nullptr )
            r.declarationsEnd = "$enddefinitions";
        const bool declaration = keyword == "$timescale" || keyword == "$scope" || keyword == "$upscope" || keyword == "$var";
        r.body.clear();
        std::string_view token;
        for( ;; )
        {
            if( !r.tokens.Next( token ) )
                throw Error( r, name + " has no $end" );
            if( token == "$end" )
                break;
            if( declaration )
                r.body.emplace_back( token );
        }
        if( name == "$timescale" )
            Timescale( r );
        else if( name == "$scope" )
            r.scope.push_back( r.body.size() >= 2 ? r.body[ 1 ] : std::string() );
        else if( name == "$upscope" && !r.scope.empty() )
            r.scope.pop_back();
        else if( name == "$var" && r.declaring != nullptr )
            Variable( r );
    }

    void Timescale( Reading& r ) const
    {
        std::string text;
        for( const std::string& part : r.body )
            text += part;
        size_t digits = 0;
        while( digits < text.size() && std::isdigit( static_cast<unsigned char>( text[ digits ] ) ) )
            ++digits;
        const std::string number = text.substr( 0, digits ), unit = text.substr( digits );
        for( int u = 0; u < 6; ++u )
            if( unit == cUnits[ u ] && ( number == "1" || number == "10" || number == "100" ) )
            {
                r.timescale = DecimalUnit( std::stoul( number ), 3 * u );
                if( r.counting != nullptr )
                    r.counting->Written( int( number.size() ) - 1 - 3 * u );
                return;
            }
        throw Error( r, "timescale '" + text + "' is not 1, 10 or 100 s, ms, us, ns, ps or fs" );
    }

    void Variable( Reading& r )
    {
        const std::vector<std::string>& body = r.body;
        if( body.size() < 4 )
            throw Error( r, "$var needs a type, a size, an identifier and a name" );
        unsigned& first = mIds.Add( body[ 2 ] );
        if( !ScalarType( body[ 0 ] ) || body[ 1 ] != "1" )
        {
            if( mPassedOver.size() < cPassedOverShown )
                mPassedOver.push_back( DeclaredName( r ) + " (" + body[ 0 ] + ", " + body[ 1 ] + " bit" +
                                       ( body[ 1 ] == "1" ? ")" : "s)" ) );
            ++mPassedOverCount;
            return;
        }
        // Wires sharing an identifier are one signal under several names.
        const unsigned channel = unsigned( mSummary.channels.size() );
        mNextAlias.push_back( VcdIdentifiers::cNoChannel );
        if( first == VcdIdentifiers::cNoChannel )
            first = channel;
        else
        {
            unsigned last = first;
            while( mNextAlias[ last ] != VcdIdentifiers::cNoChannel )
                last = mNextAlias[ last ];
            mNextAlias[ last ] = channel;
        }
        ChannelSummary summary;
        summary.name = DeclaredName( r );
        summary.aliasOf = first == channel ? -1 : int( first );
        mSummary.channels.push_back( summary );
        r.declaring->AddLine();
    }

    // The declared variable's full hierarchical name.
    static std::string DeclaredName( const Reading& r )
    {
        std::string name;
        for( const std::string& scope : r.scope )
            name += scope + ".";
        name += r.body[ 3 ];
        for( size_t i = 4; i < r.body.size(); ++i )
            name += r.body[ i ]; // a bit select such as "[0]"
        return name;
    }

    CaptureError NoChannels() const
    {
        return CaptureError( mPath + ": no 1-bit scalar variable to read as a channel" + PassedOver() );
    }

    // For the error of a file without channels: what was declared instead.
    std::string PassedOver() const
    {
        if( mPassedOverCount == 0 )
            return " (it declares no variables)";
        std::string text = " (passed over: ";
        for( size_t i = 0; i < mPassedOver.size(); ++i )
            text += ( i == 0 ? "" : ", " ) + mPassedOver[ i ];
        if( mPassedOverCount > mPassedOver.size() )
            text += " and " + std::to_string( mPassedOverCount - mPassedOver.size() ) + " more";
        return text + ")";
    }

    TextScanner mText;
    std::string mPath;
    VcdIdentifiers mIds;
    bool mLinesSpan = false; // see Reading::linesSpan: the second pass is then read in one piece
    std::vector<unsigned> mNextAlias; // per channel, the next wire of its identifier
    std::vector<std::string> mPassedOver;   // the first variables that are not channels
    size_t mPassedOverCount = 0;
    GridPlacer mGrid;
};

std::string Identifier( size_t index )
{
    std::string id;
    do
    {
        id += char( '!' + index % 94 );
        index /= 94;
    } while( index != 0 );
    return id;
}
}

std::unique_ptr<CaptureReader> OpenVcd( const std::string& path, U64 sampleRate, const ChannelChooser& choose )
{
    return std::make_unique<VcdReader>( path, sampleRate, choose );
}

void WriteVcd( const Capture& capture, const std::string& path )
{
    std::ofstream out( path, std::ios::binary | std::ios::trunc );
    if( !out )
        throw CaptureError( "cannot write '" + path + "'" );

    // The timescale is the exact step where the rate allows one of 1 fs or coarser.
    const int decimals = ExactDecimals( capture.sampleRate, 15 );
    const int unit = ( decimals + 2 ) / 3;
    const char* const multiplier[] = { "1", "10", "100" };
    out << "$timescale " << multiplier[ unit * 3 - decimals ] << ' ' << cUnits[ unit ] << " $end\n";
    // No scope: the wires' paths are then the capture's own channel names.
    for( size_t c = 0; c < capture.channels.size(); ++c )
    {
        std::string name = capture.channels[ c ].name;
        for( char& ch : name )
            if( std::isspace( static_cast<unsigned char>( ch ) ) )
                ch = '_';
        out << "$var wire 1 " << Identifier( c ) << ' ' << ( name.empty() ? "_" : name ) << " $end\n";
    }
    out << "$enddefinitions $end\n#0\n$dumpvars\n";
    for( size_t c = 0; c < capture.channels.size(); ++c )
        out << ( capture.channels[ c ].initial == BIT_HIGH ? '1' : '0' ) << Identifier( c ) << '\n';
    out << "$end\n";

    // Every change, in time order; a final time marks the capture's last sample.
    std::map<U64, std::vector<size_t>> changes;
    for( size_t c = 0; c < capture.channels.size(); ++c )
        for( U64 sample : capture.channels[ c ].transitions )
            changes[ sample ].push_back( c );
    if( capture.endSample > 0 )
        changes[ capture.endSample - 1 ];
    std::vector<BitState> level;
    for( const CaptureChannel& channel : capture.channels )
        level.push_back( channel.initial );
    for( const auto& [ sample, channels ] : changes )
    {
        if( sample == 0 && channels.empty() )
            continue;
        out << '#' << StepsToText( SampleToSteps( sample, capture.sampleRate, decimals ), 0 ) << '\n';
        for( size_t c : channels )
        {
            level[ c ] = level[ c ] == BIT_HIGH ? BIT_LOW : BIT_HIGH;
            out << ( level[ c ] == BIT_HIGH ? '1' : '0' ) << Identifier( c ) << '\n';
        }
    }
    out.close();
    if( !out )
        throw CaptureError( "cannot write '" + path + "'" );
}
