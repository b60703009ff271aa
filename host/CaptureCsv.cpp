// Change-list CSV, as logic analyzers export it: a header naming the time column and the
// channels, then one row per change of any line (time in seconds, then each channel's level).
#include "Capture.h"
#include "CaptureBuilder.h"
#include "CaptureFile.h"
#include "TimeGrid.h"
#include <algorithm>
#include <fstream>

namespace
{
std::string Trim( const std::string& text )
{
    // Outer whitespace goes first, then one pair of surrounding quotes; doubled quotes inside are
    // kept as written, and a lone '"' stays, being shorter than two.
    const size_t first = text.find_first_not_of( " \t\r\n" );
    if( first == std::string::npos )
        return "";
    const size_t last = text.find_last_not_of( " \t\r\n" );
    std::string cell = text.substr( first, last - first + 1 );
    if( cell.size() >= 2 && cell.front() == '"' && cell.back() == '"' )
        cell = cell.substr( 1, cell.size() - 2 );
    return cell;
}

std::vector<std::string> SplitRow( const std::string& line )
{
    std::vector<std::string> cells;
    size_t start = 0;
    for( ;; )
    {
        // For the last cell find gives npos, and npos - start makes substr take the rest of the
        // line, so a trailing comma yields an empty final cell: "0,1," has three cells.
        const size_t comma = line.find( ',', start );
        cells.push_back( Trim( line.substr( start, comma - start ) ) );
        if( comma == std::string::npos )
            return cells;
        start = comma + 1;
    }
}
}

Capture ReadChangeListCsv( const std::string& path, U64 sampleRate )
{
    std::ifstream in = OpenCaptureFile( path );
    std::string line;
    size_t lineNumber = 1;
    if( !ReadCaptureLine( in, line, path, lineNumber ) )
        throw CaptureError( path + ": the file is empty" );
    if( line.compare( 0, 3, "\xEF\xBB\xBF" ) == 0 )
        line.erase( 0, 3 );
    const std::vector<std::string> header = SplitRow( line );
    // A time column plus at least one channel is required.
    if( header.size() < 2 )
        throw LineError( path, lineNumber, "expected a header like 'Time [s],SCL,SDA'" );
    const size_t channelCount = header.size() - 1;

    std::vector<DecimalTime> times;
    std::vector<BitState> levels; // row by row, channelCount each
    // The pre-increment keeps lineNumber on the physical line, blank lines included, so errors
    // point at the right row.
    while( ReadCaptureLine( in, line, path, ++lineNumber ) )
    {
        if( Trim( line ).empty() )
            continue;
        const std::vector<std::string> cells = SplitRow( line );
        if( cells.size() != header.size() )
            throw LineError( path, lineNumber, "expected " + std::to_string( header.size() ) + " columns, found " +
                                                   std::to_string( cells.size() ) );
        DecimalTime time;
        if( !ParseDecimalTime( cells[ 0 ], time ) )
            throw LineError( path, lineNumber, "'" + cells[ 0 ] + "' is not a time in seconds" );
        // Equal times pass; only a step backwards throws.
        if( !times.empty() && time.units < times.back().units )
            throw LineError( path, lineNumber, "time " + cells[ 0 ] + " is earlier than the row before" );
        times.push_back( time );
        for( size_t c = 1; c < cells.size(); ++c )
        {
            if( cells[ c ] != "0" && cells[ c ] != "1" )
                throw LineError( path, lineNumber, "level '" + cells[ c ] + "' of " + header[ c ] + " is not 0 or 1" );
            // Levels are stored row-major: row r, channel c sits at r * channelCount + c.
            levels.push_back( cells[ c ] == "1" ? BIT_HIGH : BIT_LOW );
        }
    }
    if( in.bad() )
        throw CaptureError( path + ": read error" );
    if( times.empty() )
        throw CaptureError( path + ": no rows after the header" );

    // The grid decides the rate, each row's sample and the trigger sample, which makes the first
    // row's time count relative to the trigger.
    const SampleGrid grid = PlaceOnGrid( times, sampleRate );
    CaptureBuilder builder( std::vector<std::string>( header.begin() + 1, header.end() ) );
    // The first row only supplies the starting levels; each later row sets every channel at its
    // own sample.
    for( size_t c = 0; c < channelCount; ++c )
        builder.SetInitial( c, levels[ c ] );
    for( size_t row = 1; row < times.size(); ++row )
        for( size_t c = 0; c < channelCount; ++c )
            builder.Set( c, grid.samples[ row ], levels[ row * channelCount + c ] );

    // endSample is one past the last row's sample, so the final row marks the capture's last
    // sample.
    Capture capture = builder.Finish( grid.sampleRate, grid.samples.back() + 1 );
    capture.triggerSample = grid.triggerSample;
    capture.source = path;
    capture.timeColumn = header[ 0 ];
    return capture;
}

void WriteChangeListCsv( const Capture& capture, const std::string& path )
{
    std::ofstream out( path, std::ios::binary | std::ios::trunc );
    if( !out )
        throw CaptureError( "cannot write '" + path + "'" );
    out << ( capture.timeColumn.empty() ? "Time [s]" : capture.timeColumn );
    for( const CaptureChannel& channel : capture.channels )
        out << ',' << channel.name;
    out << '\n';

    // Exact decimals where the rate allows, so that reading back infers the same grid.
    const int decimals = ExactDecimals( capture.sampleRate, 18 );
    std::vector<BitState> level;
    std::vector<size_t> next( capture.channels.size(), 0 );
    for( const CaptureChannel& channel : capture.channels )
        level.push_back( channel.initial );
    // With endSample 0 this stays 0 rather than wrapping below zero.
    const U64 last = capture.endSample > 0 ? capture.endSample - 1 : 0;
    U64 sample = 0;
    for( ;; )
    {
        // Each channel advances at most one transition per sample, which is enough while its
        // transitions rise strictly.
        for( size_t c = 0; c < capture.channels.size(); ++c )
            if( next[ c ] < capture.channels[ c ].transitions.size() && capture.channels[ c ].transitions[ next[ c ] ] == sample )
            {
                level[ c ] = level[ c ] == BIT_HIGH ? BIT_LOW : BIT_HIGH;
                ++next[ c ];
            }
        // Times count from the trigger sample; samples before it have negative times.
        const U64 trigger = capture.triggerSample;
        // The distance is always taken as a positive sample count, with the sign written on its
        // own: trigger 10, sample 4 writes '-' and the time of 6 samples.
        if( sample < trigger )
            out << '-' << StepsToText( SampleToSteps( trigger - sample, capture.sampleRate, decimals ), decimals );
        else
            out << StepsToText( SampleToSteps( sample - trigger, capture.sampleRate, decimals ), decimals );
        for( BitState l : level )
            out << ',' << ( l == BIT_HIGH ? '1' : '0' );
        out << '\n';

        // The next change of any line, or the last sample, which closes the capture.
        U64 following = last;
        for( size_t c = 0; c < capture.channels.size(); ++c )
            if( next[ c ] < capture.channels[ c ].transitions.size() )
                following = std::min( following, capture.channels[ c ].transitions[ next[ c ] ] );
        // Rows are written only at changes and at the last sample. With endSample 8 and a final
        // change at 5, rows go out at 0, 5 and 7; following is then 7, no later than sample, and
        // the loop ends.
        if( following <= sample )
            break;
        sample = following;
    }
    // Closing flushes the buffer, so a write failure may first show here.
    out.close();
    if( !out )
        throw CaptureError( "cannot write '" + path + "'" );
}
