// Change-list CSV, as logic analyzers export it: a header naming the time column (with its
// unit) and the channels, then one row per change of any line (the time, then each channel's
// level). Rows are parsed in place: no cell is copied.
#include "CaptureFile.h"
#include "CaptureReader.h"
#include "ChunkedPass.h"
#include "Digits.h"
#include "EdgeTimeline.h"
#include "SigrokCliCsv.h"
#include "SplitPass.h"
#include "TextScanner.h"
#include "TimeGrid.h"
#include <algorithm>
#include <cctype>
#include <fstream>

namespace
{
std::string_view Cell( std::string_view text )
{
    const size_t first = text.find_first_not_of( " \t\r\n" );
    if( first == std::string_view::npos )
        return {};
    text = text.substr( first, text.find_last_not_of( " \t\r\n" ) - first + 1 );
    if( text.size() >= 2 && text.front() == '"' && text.back() == '"' )
        text = text.substr( 1, text.size() - 2 );
    return text;
}

// The cells of a row; a quoted cell may hold commas ("a ""b"", c" is one cell).
void SplitRow( std::string_view line, std::vector<std::string_view>& cells )
{
    cells.clear();
    for( ;; )
    {
        size_t from = line.find_first_not_of( " \t" );
        if( from != std::string_view::npos && line[ from ] == '"' )
            do
                from = line.find( '"', from + 1 );
            while( from != std::string_view::npos && ++from < line.size() && line[ from ] == '"' );
        const size_t comma = from == std::string_view::npos ? from : line.find( ',', from );
        cells.push_back( Cell( line.substr( 0, comma ) ) );
        if( comma == std::string_view::npos )
            return;
        line.remove_prefix( comma + 1 );
    }
}

struct TimeUnit
{
    int exponent; // of ten, in seconds
    const char* name;
};

enum class TimeHeader
{
    Read,
    NotTime, // the column's name does not start with "time"
    BadUnit, // `text` is a unit not understood
    NoUnit   // something follows "time" that is not a unit in one of the forms read
};

// The unit in the time column's header: in brackets or parentheses ("Time [us]", "Time(us)"),
// else after a blank, an underscore or a slash ("Time us", "time_ns", "Time/us"); seconds when
// the name is "time" alone. Anything else after "time" ("Time-us", "TimeUs") is no unit: read as
// seconds, it would be wrong by far and without a word.
TimeHeader HeaderTimeUnit( std::string_view header, TimeUnit& unit, std::string_view& text )
{
    unit = { 0, "seconds" };
    if( header.size() < 4 || !std::equal( header.begin(), header.begin() + 4, "time", []( char a, char b ) {
            return std::tolower( static_cast<unsigned char>( a ) ) == b;
        } ) )
        return TimeHeader::NotTime;
    const size_t open = header.find_first_of( "[(" );
    if( open != std::string_view::npos )
    {
        const size_t close = header.find( header[ open ] == '[' ? ']' : ')', open );
        text = Cell( header.substr( open + 1, close == std::string_view::npos ? close : close - open - 1 ) );
    }
    else
    {
        const size_t separator = header.find_first_of( " \t_/", 4 );
        if( separator == std::string_view::npos )
            return header.size() == 4 ? TimeHeader::Read : TimeHeader::NoUnit;
        text = Cell( header.substr( separator + 1 ) );
    }
    const struct
    {
        const char* text;
        TimeUnit unit;
    } known[] = { { "s", { 0, "seconds" } },
                  { "ms", { -3, "milliseconds" } },
                  { "us", { -6, "microseconds" } },
                  { "\xC2\xB5s", { -6, "microseconds" } }, // the micro sign
                  { "\xCE\xBCs", { -6, "microseconds" } }, // the Greek mu
                  { "ns", { -9, "nanoseconds" } } };
    for( const auto& candidate : known )
        if( text == candidate.text )
        {
            unit = candidate.unit;
            return TimeHeader::Read;
        }
    return TimeHeader::BadUnit;
}

// A row's cells and levels: one set for each thread that reads rows.
// Kept a cache line from another thread's, levels included: each thread writes its row's.
struct alignas( 64 ) RowBuffers
{
    std::vector<std::string_view> cells;
    std::vector<BitState> levels;
    // The scale of the latest plain row's time: a file's rows mostly share their decimals.
    int exponent = 1 << 20;
    TimeUnits scale = 0;

    // Room for a row of `channels` levels, made before a thread reads with it; the levels take
    // two cache lines at least, so that no other thread's writes share the line of their start.
    void Size( size_t channels )
    {
        levels.reserve( LevelRoom( channels ) );
        levels.resize( channels );
        cells.reserve( channels + 2 );
    }
    static unsigned long long Bytes( size_t channels )
    {
        return LevelRoom( channels ) * sizeof( BitState ) + ( channels + 2 ) * sizeof( std::string_view );
    }
    static size_t LevelRoom( size_t channels ) { return std::max<size_t>( channels, 128 / sizeof( BitState ) ); }
};

// The first pass takes each time's last digit written (see EdgeCounter::Written); the others
// do not.
template <typename Timeline>
void Written( Timeline&, int )
{
}
void Written( EdgeCounter& counter, int digit )
{
    counter.Written( digit );
}

class CsvReader : public CaptureReader
{
    // What is read at once around a cut. Below the size the allocator maps on its own: freeing
    // such a mapping would raise that size for the rest of the run, and the store's blocks would
    // then stay in its heap.
    static constexpr size_t cWindow = 1 << 15;

  public:
    // `sigrokCli`: the file is sigrok-cli's CSV (see SigrokCliCsv.h), read at the rate it names.
    CsvReader( const std::string& path, U64 sampleRate, const ChannelChooser& choose, bool sigrokCli = false )
        : mText( path ), mPath( path )
    {
        if( sigrokCli )
            SigrokCliHeader();
        else
            Header();
        mSummary.source = path;
        // Its own rate, as its session's: a --sample-rate that differs is refused later.
        mGrid = FirstPass( mSummary, mClock.Any() ? mClock.Rate() : sampleRate, choose,
                           [ & ]( EdgeCounter& counter, bool first ) {
                               if( !first || mClock.Any() )
                                   SkipHeader();
                               if( !InParts( counter ) )
                                   Rows( mText, mRow, counter );
                           } );
        if( mClock.Any() )
            mSummary.rateOrigin = RateOrigin::File;
        mText.CheckUnchanged();
    }

    void Stream( const std::vector<size_t>& channels, TransitionSink& sink ) override
    {
        mText.Again( [ & ] {
            SkipHeader();
            EdgeStreamer streamer( mSummary, channels, mGrid, sink, mReachedStep );
            const unsigned long long begin = mText.Offset(), size = mText.Size();
            if( SplitsSecondPass( size - std::min( size, begin ) ) )
                InChunks( begin, size, channels, streamer );
            else
                Rows( mText, mRow, streamer );
            streamer.Finish();
        } );
    }

  private:
    // A '\r' alone ends the first line: every line ends so.
    void Newline()
    {
        std::vector<char> head( cWindow );
        const std::string_view start( head.data(), mText.ReadAt( 0, head.data(), head.size() ) );
        const size_t end = start.find_first_of( "\r\n" );
        if( end != std::string_view::npos && start[ end ] == '\r' && end + 1 < start.size() && start[ end + 1 ] != '\n' )
            mText.SetNewline( '\r' );
    }

    void Header()
    {
        Newline();
        std::string_view line;
        if( !mText.NextLine( line ) )
            throw CaptureError( mPath + ": the file is empty" );
        std::vector<std::string_view>& cells = mRow.cells;
        SplitRow( line, cells );
        // Some tools end every row with a comma: an empty last column without a name.
        mTrailingComma = cells.size() >= 2 && cells.back().empty();
        if( mTrailingComma )
            cells.pop_back();
        if( cells.size() < 2 )
        {
            const std::string separator = OtherSeparator( line );
            throw UnrecognisedFormat( mPath, separator.empty() ? "" : " (its fields are separated by " + separator + ")" );
        }
        std::string_view unitText;
        switch( HeaderTimeUnit( cells[ 0 ], mUnit, unitText ) )
        {
        case TimeHeader::NotTime:
            throw LineError( mPath, 1, "the first column, '" + std::string( cells[ 0 ] ) +
                                           "', is not a time column: expected a header like 'Time [s],SCL,SDA'" );
        case TimeHeader::BadUnit:
            throw LineError( mPath, 1, "time unit '" + std::string( unitText ) +
                                           "' is not understood (use s, ms, us, \xC2\xB5s or ns)" );
        case TimeHeader::NoUnit:
            throw LineError( mPath, 1, "the time column '" + std::string( cells[ 0 ] ) +
                                           "' names no unit that is read: write 'Time [us]', 'Time (us)', 'Time us', "
                                           "'Time_us' or 'Time/us' (s, ms, us, \xC2\xB5s or ns), or 'Time' for seconds" );
        case TimeHeader::Read:
            break;
        }
        mSummary.timeColumn = std::string( cells[ 0 ] );
        for( size_t c = 1; c < cells.size(); ++c )
        {
            ChannelSummary channel;
            channel.name = std::string( cells[ c ] );
            // A quote inside a quoted cell is written twice.
            for( size_t quote = channel.name.find( "\"\"" ); quote != std::string::npos; quote = channel.name.find( "\"\"", quote + 1 ) )
                channel.name.erase( quote, 1 );
            mSummary.channels.push_back( channel );
        }
        mRow.levels.resize( mSummary.channels.size() );
    }

    void SigrokCliHeader()
    {
        Newline();
        const SigrokCliLayout layout =
            ReadSigrokCliHead( mPath, [ & ]( std::string_view& line ) { return mText.NextLine( line ); } );
        mHeaderLines = layout.headerLines;
        mSummary.timeColumn = layout.timeColumn;
        for( const std::string& name : layout.channels )
        {
            ChannelSummary channel;
            channel.name = name;
            mSummary.channels.push_back( channel );
        }
        mRow.levels.resize( mSummary.channels.size() );
        mUnit = { layout.exponent, layout.unitName };
        mClock = layout.clock;
        mRowTimes = layout.rowTimes;
    }

    void SkipHeader()
    {
        mText.Rewind();
        std::string_view line;
        for( size_t n = 0; n < mHeaderLines; ++n )
            mText.NextLine( line );
    }

    // The rows from where the text is; `before`: the time of the row before, if any.
    template <typename Timeline>
    void Rows( TextScanner& text, RowBuffers& row, Timeline& timeline, const TimeUnits* before = nullptr ) const
    {
        std::string_view line;
        bool any = before != nullptr;
        TimeUnits last = any ? *before : 0;
        while( text.NextLine( line ) )
        {
            TimeUnits time;
            int digit;
            if( !PlainRow( line, row, time, digit ) && !AnyRow( line, row, time, digit, text.LineNumber() ) )
                continue; // a blank line
            if( any && time < last )
                throw Error( text.LineNumber(), "time " + std::string( TimeCell( line ) ) + " is earlier than the row before" );
            any = true;
            last = time;
            Written( timeline, digit );
            timeline.Time( time );
            for( size_t c = 0; c < row.levels.size(); ++c )
                timeline.Level( c, row.levels[ c ] );
        }
        if( !any )
            throw CaptureError( mPath + ": no rows after the header" );
    }

    // The first pass over a large file, split among threads at rows where the sample changes.
    // False where the file is small or not cut cleanly (a row that is not read at the cut), or
    // a part meets a fault: the caller then reads it in one piece, which finds any error at its
    // line.
    bool InParts( EdgeCounter& counter ) const
    {
        const unsigned long long begin = mText.Offset(), size = mText.Size(), bytes = size - std::min( size, begin );
        const size_t channels = mSummary.channels.size();
        TimeUnits origin = 0;
        EdgeCounter::Digits digits;
        if( PartsFor( bytes ) < 2 || !Origin( begin, origin, digits ) )
            return false;
        // The first row is read: one pass would ask for the used lines there. Each part keeps
        // its counts and the counted lines' levels where it begins.
        counter.Choose();
        const size_t count = PartsFor( bytes, counter.PartBytes() + counter.Counted().size() * sizeof( BitState ),
                                       RowBuffers::Bytes( channels ) );
        if( count < 2 )
            return false;
        std::vector<PartStart> parts;
        if( !Cut( begin, count, counter, origin, parts ) )
            return false;

        // Everything the parts need is made here: a thread that allocates nothing gets no heap
        // of its own, which the decoder's threads would later be given. Each thread reads with
        // a block and a row of its own; each part counts into a counter of its own.
        std::vector<std::unique_ptr<TextScanner>> texts;
        std::vector<RowBuffers> rows( Cores() );
        for( RowBuffers& row : rows )
        {
            try
            {
                texts.push_back( mText.Another() );
            }
            catch( const std::exception& )
            {
                return false; // out of memory: one piece needs none
            }
            row.Size( channels );
        }
        std::vector<EdgeCounter> counters;
        counters.reserve( parts.size() + 1 );
        counters.push_back( counter );
        for( const PartStart& part : parts )
        {
            digits.before = part.digit;
            counters.push_back( counter.PartAfter( origin, part.before, part.levels, nullptr, digits ) );
        }
        if( !RunParts( counters.size(), [ & ]( size_t k, size_t thread ) {
                TextScanner& text = *texts[ thread ];
                text.Range( k == 0 ? begin : parts[ k - 1 ].begin, k < parts.size() ? parts[ k ].begin : size );
                Rows( text, rows[ thread ], counters[ k ], k == 0 ? nullptr : &parts[ k - 1 ].before );
            } ) )
            return false;
        counter = std::move( counters[ 0 ] );
        for( size_t k = 1; k < counters.size(); ++k )
            counter.Append( counters[ k ] );
        return true;
    }

    // The second pass over a large file: its rows read a few chunks at once (ChunkedPass).
    void InChunks( unsigned long long begin, unsigned long long size, const std::vector<size_t>& channels,
                   EdgeStreamer& streamer ) const
    {
        // What each thread reads with is made here, as for the first pass.
        std::vector<std::unique_ptr<TextScanner>> texts;
        std::vector<RowBuffers> rows( ChunkSlots() );
        for( RowBuffers& row : rows )
        {
            texts.push_back( mText.Another() );
            row.Size( mSummary.channels.size() );
        }
        // A chunk's first row has a row before it, in another chunk: the one pass over the
        // rows before this found them in order.
        const TimeUnits anyTime = -( TimeUnits( 1 ) << 126 );
        StreamInChunks( mText, begin, size, mGrid, channels, mSummary.channels.size(), streamer, false,
                        [ & ]( size_t slot, unsigned long long from, unsigned long long to, CallRecorder& recorder ) {
                            texts[ slot ]->Range( from, to );
                            Rows( *texts[ slot ], rows[ slot ], recorder, &anyTime );
                        } );
    }

    // The origin of the file's times, from the first row after `begin`, the row's time and,
    // where it is the origin, the power of ten of its last digit; false when that row is not
    // read (a fault there, or a row longer than is looked at).
    bool Origin( unsigned long long begin, TimeUnits& origin, EdgeCounter::Digits& digits ) const
    {
        std::vector<char> window( Window( cWindow ) );
        RowBuffers row;
        row.levels.resize( mSummary.channels.size() );
        const size_t got = mText.ReadAt( begin, window.data(), window.size() );
        std::string_view first( window.data(), got ), line;
        TimeUnits time = 0;
        int read = 0, written = 0;
        while( read == 0 && NextRow( first, line ) )
            read = ReadRow( line, row, time, written );
        if( read != 1 || ( first.empty() && begin + got < mText.Size() ) )
            return false;
        origin = time < 0 ? time : 0;
        if( time < 0 )
            digits.origin = written;
        digits.first = time;
        return true;
    }

    // Where the parts begin: near `count` even places of the rows after `begin`, each at a row
    // whose sample (the time itself on the file's own grid) differs from the row before, with
    // the counted lines' levels of that row before.
    bool Cut( unsigned long long begin, size_t count, const EdgeCounter& counter, TimeUnits origin,
              std::vector<PartStart>& parts ) const
    {
        const size_t reach = Window( cWindow );
        std::vector<char> window( 2 * reach );
        RowBuffers row;
        row.levels.resize( mSummary.channels.size() );
        const unsigned long long size = mText.Size();
        const U64 rate = counter.Rate();
        const std::vector<size_t>& counted = counter.Counted();
        GridPlacer placer = GridPlacer::AtRate( origin, rate );
        for( size_t k = 1; k < count; ++k )
        {
            const unsigned long long place = begin + ( size - begin ) / count * k;
            if( !parts.empty() && place <= parts.back().begin )
                continue;
            const unsigned long long from = place - std::min<unsigned long long>( place - begin, reach );
            const size_t got = mText.ReadAt( from, window.data(), window.size() );
            const std::string_view text( window.data(), got );
            // The line that holds `place` is the row before unless blank; rows after it follow.
            size_t at = text.rfind( mText.Newline(), size_t( place - from ) - 1 );
            if( at == std::string_view::npos )
                return false;
            std::string_view rest = text.substr( at + 1 ), line;
            PartStart part;
            bool any = false;
            for( size_t lineStart = at + 1; NextRow( rest, line ); lineStart = size_t( rest.data() - text.data() ) )
            {
                if( rest.empty() && from + got < size )
                    return false; // the window ends inside a line
                TimeUnits time;
                int digit;
                const int read = ReadRow( line, row, time, digit );
                if( read < 0 )
                    return false;
                if( read == 0 )
                    continue;
                bool later;
                try
                {
                    later = any && ( rate == 0 ? time != part.before : placer.Place( time ) != placer.Place( part.before ) );
                }
                catch( const CaptureError& )
                {
                    return false; // beyond the grid: one pass tells whether an error comes first
                }
                if( later )
                {
                    part.begin = from + lineStart;
                    break;
                }
                any = true;
                part.before = time;
                part.digit = digit;
                part.levels.resize( counted.size() );
                for( size_t index = 0; index < counted.size(); ++index )
                    part.levels[ index ] = row.levels[ counted[ index ] ];
            }
            if( part.begin == 0 )
                break; // no later sample near the end: the last part runs to it
            parts.push_back( std::move( part ) );
        }
        return !parts.empty();
    }

    // The next line of a window; false at its end.
    bool NextRow( std::string_view& text, std::string_view& line ) const
    {
        if( text.empty() )
            return false;
        const size_t newline = text.find( mText.Newline() );
        line = text.substr( 0, newline );
        text.remove_prefix( newline == std::string_view::npos ? text.size() : newline + 1 );
        return true;
    }

    // 1: a row, 0: a blank line, -1: not a row.
    int ReadRow( std::string_view line, RowBuffers& row, TimeUnits& time, int& digit ) const
    {
        try
        {
            return PlainRow( line, row, time, digit ) || AnyRow( line, row, time, digit, 0 ) ? 1 : 0;
        }
        catch( const CaptureError& )
        {
            return -1;
        }
    }

    // The usual row, "0.000067156,1,0": a plain decimal time and single-digit levels, without
    // blanks or quotes, read in one go, and the power of ten of the time's last digit. False for
    // any other row, which AnyRow then reads.
    bool PlainRow( std::string_view line, RowBuffers& row, TimeUnits& time, int& digit ) const
    {
        const char* p = line.data();
        const char* const end = p + line.size();
        U64 value = 0;
        int digits = 0, decimals = -1;
        while( p < end )
        {
            // A fraction's digits mostly come eight at once; the sum is the digit loop's, wraps
            // included.
            U64 eight;
            if( end - p >= 8 && EightDigits( p, eight ) )
            {
                value = value * 100000000 + eight;
                digits += 8;
                decimals += decimals >= 0 ? 8 : 0;
                p += 8;
                continue;
            }
            const unsigned digit = unsigned( *p - '0' );
            if( digit <= 9 )
            {
                value = value * 10 + digit;
                ++digits;
                decimals += decimals >= 0;
            }
            else if( *p == '.' && decimals < 0 )
                decimals = 0;
            else
                break;
            ++p;
        }
        decimals = decimals < 0 ? 0 : decimals;
        // Exactly what ParseDecimalTime makes of it, where the value is surely in range.
        const int exponent = mUnit.exponent - decimals;
        if( digits == 0 || digits > 18 || exponent < -cTimeDecimals || digits - decimals + mUnit.exponent > 12 )
            return false;
        for( BitState& level : row.levels )
        {
            if( end - p < 2 || p[ 0 ] != ',' || ( p[ 1 ] != '0' && p[ 1 ] != '1' ) )
                return false;
            level = p[ 1 ] == '1' ? BIT_HIGH : BIT_LOW;
            p += 2;
        }
        if( mTrailingComma && p != end && *p == ',' )
            ++p;
        if( p != end && !( p + 1 == end && *p == '\r' ) )
            return false;
        if( exponent != row.exponent )
        {
            row.exponent = exponent;
            row.scale = ScaledTime( 1, exponent );
        }
        time = TimeUnits( value ) * row.scale;
        digit = exponent;
        return !mClock.Any() || mClock.SampleTime( time );
    }

    // Any row, with its errors; false for a blank line.
    bool AnyRow( std::string_view line, RowBuffers& row, TimeUnits& time, int& digit, size_t number ) const
    {
        const size_t columns = mSummary.channels.size() + 1;
        std::vector<std::string_view>& cells = row.cells;
        SplitRow( line, cells );
        // A blank line, or a spreadsheet's row of empty cells (",,").
        if( std::all_of( cells.begin(), cells.end(), []( std::string_view cell ) { return cell.empty(); } ) )
            return false;
        if( mTrailingComma && cells.size() == columns + 1 && cells.back().empty() )
            cells.pop_back();
        if( cells.size() != columns )
            throw Error( number, "expected " + std::to_string( columns ) + " columns, found " + std::to_string( cells.size() ) );
        DecimalTime parsed;
        if( !ParseDecimalTime( cells[ 0 ], parsed, mUnit.exponent ) )
            throw Error( number, "'" + std::string( cells[ 0 ] ) + "' is not a time in " + mUnit.name );
        for( size_t c = 1; c < columns; ++c )
        {
            const std::string_view level = cells[ c ];
            if( level.size() != 1 || ( level[ 0 ] != '0' && level[ 0 ] != '1' ) )
                throw Error( number, "level '" + std::string( level ) + "' of " + mSummary.channels[ c - 1 ].name +
                             " is not 0 or 1" );
            row.levels[ c - 1 ] = level[ 0 ] == '1' ? BIT_HIGH : BIT_LOW;
        }
        time = parsed.units;
        digit = parsed.digit;
        if( mClock.Any() && !mClock.SampleTime( time ) )
            throw Error( number, "time " + std::string( cells[ 0 ] ) + " is no sample's: " + mRowTimes );
        return true;
    }

    static std::string_view TimeCell( std::string_view line ) { return Cell( line.substr( 0, line.find( ',' ) ) ); }

    CaptureError Error( size_t line, const std::string& what ) const { return LineError( mPath, line, what ); }

    TextScanner mText;
    std::string mPath;
    TimeUnit mUnit{ 0, "seconds" };
    bool mTrailingComma = false; // the header, and maybe each row, ends with an empty cell
    size_t mHeaderLines = 1;     // before the first row
    SigrokCliClock mClock;       // sigrok-cli's CSV: its rows' times as their samples'
    std::string mRowTimes;       // and what they are
    RowBuffers mRow; // reused row by row
    GridPlacer mGrid;
};
}

std::unique_ptr<CaptureReader> OpenChangeListCsv( const std::string& path, U64 sampleRate,
                                                  const ChannelChooser& choose )
{
    return std::make_unique<CsvReader>( path, sampleRate, choose );
}

std::unique_ptr<CaptureReader> OpenSigrokCliCsv( const std::string& path, U64 sampleRate, const ChannelChooser& choose )
{
    return std::make_unique<CsvReader>( path, sampleRate, choose, true );
}

void WriteChangeListCsv( const Capture& capture, const std::string& path )
{
    std::ofstream out( path, std::ios::binary | std::ios::trunc );
    if( !out )
        throw CaptureError( "cannot write '" + path + "'" );
    const std::string timeColumn = capture.timeColumn.empty() ? "Time [s]" : capture.timeColumn;
    TimeUnit unit;
    std::string_view unitText;
    if( HeaderTimeUnit( timeColumn, unit, unitText ) != TimeHeader::Read )
        throw CaptureError( "cannot write '" + path + "': time unit '" + std::string( unitText ) + "' is not understood" );
    out << timeColumn;
    for( const CaptureChannel& channel : capture.channels )
        out << ',' << channel.name;
    out << '\n';

    // Exact decimals where the rate allows, so that reading back infers the same grid; in the
    // header's unit, whose decimals are those of seconds less its exponent.
    const int decimals = std::max( ExactDecimals( capture.sampleRate, 18 ), -unit.exponent );
    const int printed = decimals + unit.exponent;
    std::vector<BitState> level;
    std::vector<size_t> next( capture.channels.size(), 0 );
    for( const CaptureChannel& channel : capture.channels )
        level.push_back( channel.initial );
    const U64 last = capture.endSample > 0 ? capture.endSample - 1 : 0;
    U64 sample = 0;
    for( ;; )
    {
        for( size_t c = 0; c < capture.channels.size(); ++c )
            if( next[ c ] < capture.channels[ c ].transitions.size() && capture.channels[ c ].transitions[ next[ c ] ] == sample )
            {
                level[ c ] = level[ c ] == BIT_HIGH ? BIT_LOW : BIT_HIGH;
                ++next[ c ];
            }
        // Times count from the trigger sample; samples before it have negative times.
        const U64 trigger = capture.triggerSample;
        if( sample < trigger )
            out << '-' << StepsToText( SampleToSteps( trigger - sample, capture.sampleRate, decimals ), printed );
        else
            out << StepsToText( SampleToSteps( sample - trigger, capture.sampleRate, decimals ), printed );
        for( BitState l : level )
            out << ',' << ( l == BIT_HIGH ? '1' : '0' );
        out << '\n';

        // The next change of any line, or the last sample, which closes the capture.
        U64 following = last;
        for( size_t c = 0; c < capture.channels.size(); ++c )
            if( next[ c ] < capture.channels[ c ].transitions.size() )
                following = std::min( following, capture.channels[ c ].transitions[ next[ c ] ] );
        if( following <= sample )
            break;
        sample = following;
    }
    out.close();
    if( !out )
        throw CaptureError( "cannot write '" + path + "'" );
}
