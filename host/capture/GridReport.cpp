#include "GridReport.h"
#include "HostTypes.h"
#include "TimeGrid.h"
#include <algorithm>
#include <cctype>
#include <cstdio>

namespace
{

std::string Join( const std::vector<std::string>& parts, const char* last = " and " )
{
    std::string text;
    for( size_t i = 0; i < parts.size(); ++i )
        text += ( i == 0 ? "" : i + 1 == parts.size() ? last : ", " ) + parts[ i ];
    return text;
}

std::string Plural( U64 count, const char* one, const char* many )
{
    return std::to_string( count ) + " " + ( count == 1 ? one : many );
}

// The planned channels' count of one kind: the total, and "(3 of SCL and 2 of SDA)" naming those
// with any.
U64 Counted( const CaptureSummary& summary, const ChannelPlan& plan, U64 ChannelSummary::*count, std::string& where )
{
    U64 total = 0;
    std::vector<std::string> parts;
    for( size_t index : UsedChannels( plan ) )
    {
        const ChannelSummary& channel = summary.channels[ index ];
        total += channel.*count;
        if( channel.*count != 0 )
            parts.push_back( std::to_string( channel.*count ) + " of " + channel.name );
    }
    where = "(" + Join( parts ) + ")";
    return total;
}

// "4.572 s", "12 ns", "50 ps": to four digits, in the largest unit it reaches, at least
// `smallest` (an index into the units).
std::string SecondsText( double seconds, size_t smallest )
{
    const struct
    {
        double scale;
        const char* unit;
    } units[] = { { 1, "s" }, { 1e-3, "ms" }, { 1e-6, "us" }, { 1e-9, "ns" }, { 1e-12, "ps" }, { 1e-15, "fs" } };
    for( size_t u = 0;; ++u )
        if( seconds >= units[ u ].scale || u == smallest )
        {
            char text[ 48 ];
            std::snprintf( text, sizeof text, "%.4g %s", seconds / units[ u ].scale, units[ u ].unit );
            return text;
        }
}

std::string DurationText( U64 samples, U64 rate )
{
    return SecondsText( rate != 0 ? double( samples ) / double( rate ) : 0.0, 3 );
}

// The time between two edges, given in 1e-24 s.
std::string DistanceText( TimeUnits units )
{
    return SecondsText( double( units ) * 1e-24, 5 );
}

// The lowest rate sure to put every two changes of the planned channels at distinct times on
// samples of their own, joined edges aside (0 when above the highest rate), and the closest two.
// Changes at least one sample apart stay apart when each rounds to its nearest sample. A lower
// rate may part them too, by where its samples fall, but none is sure to.
U64 KeepingRate( const CaptureSummary& summary, const ChannelPlan& plan, TimeUnits& gap )
{
    gap = summary.usedMinGap;
    for( size_t index : UsedChannels( plan ) )
        KeepShorter( gap, summary.channels[ index ].minGap );
    const TimeUnits keep = gap > 0 ? ( cPerSecond + gap - 1 ) / gap : 0;
    return keep <= TimeUnits( cHighestSampleRate ) ? U64( keep ) : 0;
}

// "; --sample-rate N or more reads them apart", "" when no rate in range is sure to.
std::string PartingRate( const CaptureSummary& summary, const ChannelPlan& plan, const char* what )
{
    TimeUnits gap;
    const U64 keep = KeepingRate( summary, plan, gap );
    return keep != 0 ? "; --sample-rate " + std::to_string( keep ) + " or more reads " + what : "";
}

const char* Origin( RateOrigin origin )
{
    switch( origin )
    {
    case RateOrigin::File:
        return "the file's own rate";
    case RateOrigin::Option:
        return "--sample-rate";
    case RateOrigin::Rounded:
        return "each time rounded to its nearest nanosecond: no grid of at most 1 GHz holds every time exactly";
    case RateOrigin::Fitted:
        return "the recording's rate: every time lies on its grid to the digits written";
    case RateOrigin::Simulation:
        return "the simulation's default";
    default:
        return "the coarsest grid on which every time falls";
    }
}
}

std::string RateText( U64 hz )
{
    const struct
    {
        U64 scale;
        const char* unit;
    } units[] = { { 1000000000, "GHz" }, { 1000000, "MHz" }, { 1000, "kHz" } };
    for( const auto& u : units )
        if( hz >= u.scale )
        {
            std::string text = std::to_string( hz / u.scale );
            std::string fraction = std::to_string( hz % u.scale + u.scale ).substr( 1 );
            while( !fraction.empty() && fraction.back() == '0' )
                fraction.pop_back();
            return text + ( fraction.empty() ? "" : "." + fraction ) + " " + u.unit;
        }
    return std::to_string( hz ) + " Hz";
}

void CheckSampleGrid( const CaptureSummary& summary, const ChannelPlan& plan, U64 optionRate )
{
    if( summary.rateOrigin == RateOrigin::File && optionRate != 0 && optionRate != summary.sampleRate )
        throw HostError( "--sample-rate " + std::to_string( optionRate ) + " differs from the rate " +
                             std::to_string( summary.sampleRate ) + " Hz that " + summary.source + " was recorded at",
                         2 );
    // On a grid of the program's own, what it puts on one sample is read so and told (GridWarnings).
    if( summary.rateOrigin != RateOrigin::Option )
        return;
    std::string mergedWhere, crowdedWhere;
    const U64 merged = Counted( summary, plan, &ChannelSummary::merged, mergedWhere );
    const U64 crowded = Counted( summary, plan, &ChannelSummary::crowded, crowdedWhere );
    if( merged == 0 && crowded == 0 )
        return;
    std::string what;
    if( merged != 0 )
        what = "merge " + Plural( merged, "edge", "edges" ) + " " + mergedWhere + " with the edge before them on one sample";
    if( crowded != 0 )
        what += std::string( merged != 0 ? " and " : "" ) + "put " + Plural( crowded, "edge", "edges" ) + " " +
                crowdedWhere + " on one sample with an earlier edge of another channel";
    TimeUnits gap;
    const U64 keep = KeepingRate( summary, plan, gap );
    const std::string closest = "the closest two edges, " + DistanceText( gap ) + " apart";
    const std::string remedy = keep != 0 ? "; --sample-rate " + std::to_string( keep ) +
                                               " or more keeps them all (the lowest rate whose sample period is no "
                                               "longer than " + closest + ")"
                                         : "; no sample rate up to " + std::to_string( cHighestSampleRate ) +
                                               " Hz is sure to keep them all (" + closest +
                                               "): without --sample-rate the program reads the file on a grid of "
                                               "its own";
    throw HostError( "--sample-rate " + std::to_string( summary.sampleRate ) + " would " + what + remedy, 2 );
}

std::string CollapseWarning( const CaptureSummary& summary, const ChannelPlan& plan )
{
    std::string where;
    const U64 collapsed = Counted( summary, plan, &ChannelSummary::collapsed, where );
    if( collapsed == 0 )
        return "";
    return "warning: in " + summary.source + ", " + Plural( collapsed, "change", "changes" ) + " " + where +
           " dropped where a channel changed more than once at one time (an even count is no change, an odd "
           "count one)";
}

std::string JoinWarning( const CaptureSummary& summary, const ChannelPlan& plan )
{
    std::string where;
    const U64 joined = Counted( summary, plan, &ChannelSummary::joined, where );
    if( joined == 0 )
        return "";
    return "warning: in " + summary.source + ", " + Plural( joined, "edge", "edges" ) + " " + where +
           " closer to an edge of another channel than a sample at any rate up to " +
           std::to_string( cHighestSampleRate ) + " Hz " + ( joined == 1 ? "was" : "were" ) +
           " read on one sample with it, as an analyzer would (the closest pair " +
           DistanceText( summary.joinedMinGap ) + " apart)";
}

std::string DescribeCapture( const CaptureSummary& summary, const ChannelPlan& plan )
{
    std::vector<std::string> names;
    U64 edges = 0;
    for( size_t index : UsedChannels( plan ) )
    {
        names.push_back( summary.channels[ index ].name );
        edges += summary.channels[ index ].edges;
    }
    return "read " + Join( names ) + " from " + summary.source + ": " + Plural( edges, "edge", "edges" ) + " in " +
           DurationText( summary.endSample, summary.sampleRate ) + ", sampled at " + RateText( summary.sampleRate ) +
           " (" + Origin( summary.rateOrigin ) + ")" + ( plan.laneNote.empty() ? "" : "; " + plan.laneNote );
}

std::string LevelWarning( const CaptureSummary& summary, const ChannelPlan& plan )
{
    // An 'x' before a line's first level reads as that level, the line's from sample 0 on: which
    // one is told, per line where there are several.
    const struct
    {
        U64 ( *count )( const ChannelSummary& );
        const char *one, *many, *what;
        bool tellsLevel;
    } kinds[] = {
        { []( const ChannelSummary& c ) { return c.unknownFirst; }, "'x' value", "'x' values",
          " before any level read as the line's first level", true },
        { []( const ChannelSummary& c ) { return c.unknownLevels - c.unknownFirst; }, "'x' value", "'x' values",
          " kept the line's level", false },
        { []( const ChannelSummary& c ) { return c.floatingLevels; }, "'z' value", "'z' values", " read as high",
          false } };
    std::vector<std::string> parts;
    for( const auto& kind : kinds )
    {
        U64 total = 0;
        std::vector<std::string> names, levels;
        for( size_t index : UsedChannels( plan ) )
        {
            const ChannelSummary& channel = summary.channels[ index ];
            if( kind.count( channel ) == 0 )
                continue;
            total += kind.count( channel );
            names.push_back( channel.name );
            levels.push_back( channel.name + ( channel.initial == BIT_LOW ? " low" : " high" ) );
        }
        if( total == 0 )
            continue;
        std::string level;
        if( kind.tellsLevel )
            level = " (" + ( names.size() == 1 ? levels[ 0 ].substr( names[ 0 ].size() + 1 ) : Join( levels ) ) + ")";
        parts.push_back( Plural( total, kind.one, kind.many ) + " of " + Join( names ) + kind.what + level );
    }
    if( parts.empty() )
        return "";
    return "warning: in " + summary.source + ", " + Join( parts );
}

std::string UndersampledWarning( const RunReport& report, const CaptureSummary& summary, const ChannelPlan& plan )
{
    // A bit read at a rise that SDA changed on may have either level. A START or a STOP read there
    // is what a STOP made less than a sample after SCL's rise gives too, but where no byte of a
    // transfer was read, it tells of edges lost (no zero-delay dump puts SDA's change on a
    // rise). SDA falling with SCL after a STOP or a release may be a START or a data
    // change. SDA's other changes on an SCL edge are read as made after it, as a device makes
    // them: where the file has them at one time, or SDA later, or a recording's sample holds
    // both, that is all the file tells, and the reading stands; only where the file has SCL
    // change just after another line, on one sample, may it be wrong.
    const ChannelSummary& scl = summary.channels[ size_t( plan.scl ) ];
    const U64 sclLater = scl.joined + scl.crowded;
    const U64 conditions = report.anyByte ? 0 : report.conditionsAtRise;
    const U64 told = report.fallsAfterRise + conditions;
    const U64 after = report.sdaAfterSclEdge - std::min( told, report.sdaAfterSclEdge );
    const bool afterInDoubt = after != 0 && sclLater != 0;
    if( report.undersampledFrames == 0 ||
        ( report.sdaBeforeSclRise == 0 && told == 0 && !afterInDoubt ) )
        return "";
    std::vector<std::string> readings;
    if( report.sdaBeforeSclRise != 0 )
        readings.push_back( Plural( report.sdaBeforeSclRise, "change", "changes" ) +
                            " of SDA on a rise of SCL, read as made before it (the bit is SDA's new level)" );
    if( conditions != 0 )
        readings.push_back( Plural( conditions, "change", "changes" ) +
                            " of SDA on a rise of SCL before a byte's first bit, read as a START or a STOP made "
                            "after it" );
    if( report.fallsAfterRise != 0 )
        readings.push_back( Plural( report.fallsAfterRise, "fall", "falls" ) +
                            " of SDA with SCL after SDA rose (a STOP or a release), read as made after SCL's, or, "
                            "after a STOP, as a START with no frame of its own (the bytes after it outside a "
                            "transfer)" );
    if( afterInDoubt )
        readings.push_back( Plural( after, "change", "changes" ) +
                            " of SDA on an edge of SCL, read as made after it, though the file has SCL changing just "
                            "after another line on one sample " + Plural( sclLater, "time", "times" ) );
    std::string listed;
    for( const std::string& reading : readings )
        listed += ( listed.empty() ? "" : "; " ) + reading;
    // Read at 1 GHz as the times were only rounded (or on the grid of their nanoseconds), the
    // rate is not the recording's: a capture faster than that is not what the bus lacks.
    const bool rounded = summary.rateOrigin == RateOrigin::Rounded;
    const bool unknown = rounded || ( summary.rateOrigin == RateOrigin::TimesGrid && summary.sampleRate == 1000000000 );
    const std::string readAt = RateText( summary.sampleRate ) +
                               ( rounded   ? ", each time rounded to its nearest nanosecond: no recording's rate was "
                                             "found from its times"
                                 : unknown ? ", the grid of its times: no recording's rate below it was found from them"
                                           : "" );
    const U64 undersampled = report.undersampledFrames;
    return "warning: " + std::to_string( undersampled ) + " of " + Plural( report.frames, "frame", "frames" ) +
           ( undersampled == 1 ? " was" : " were" ) + " marked undersampled, SCL and SDA changing on one sample (read at " +
           readAt + "), where the decoder's reading may be wrong: " + listed + "; the bus needs a capture at a higher "
           "sample rate" + ( unknown ? " than the recording's" : "" ) +
           ", or, from a simulation, SDA changing a sample or more apart from SCL; the decoding around those frames "
           "may be wrong";
}

std::vector<std::string> GridWarnings( const CaptureSummary& summary, const ChannelPlan& plan )
{
    std::vector<std::string> lines;
    const std::string in = "warning: in " + summary.source + ", ", rate = RateText( summary.sampleRate );
    std::string where;
    const U64 settled = Counted( summary, plan, &ChannelSummary::settled, where );
    if( settled != 0 )
        lines.push_back( in + Plural( settled, "change", "changes" ) + " " + where +
                         " within half a sample of the capture's start at " + rate + ( settled == 1 ? " was" : " were" ) +
                         " read as the level at sample 0, as an analyzer started then would record " +
                         ( settled == 1 ? "it" : "them" ) );
    if( summary.rateOrigin != RateOrigin::Rounded )
        return lines; // else refused (CheckSampleGrid), or none
    const U64 crowded = Counted( summary, plan, &ChannelSummary::crowded, where );
    if( crowded != 0 )
        lines.push_back( in + Plural( crowded, "edge", "edges" ) + " " + where +
                         " closer to an edge of another channel than a sample at " + rate + " (the grid chosen) " +
                         ( crowded == 1 ? "was" : "were" ) + " read on one sample with it, as an analyzer at that "
                         "rate would (the closest pair " + DistanceText( summary.crowdedMinGap ) + " apart)" +
                         PartingRate( summary, plan, "them apart" ) );
    // A pulse on one sample is two changes left out.
    U64 pulses = 0;
    std::vector<std::string> parts;
    for( size_t index : UsedChannels( plan ) )
    {
        const ChannelSummary& channel = summary.channels[ index ];
        pulses += channel.merged / 2;
        if( channel.merged / 2 != 0 )
            parts.push_back( std::to_string( channel.merged / 2 ) + " of " + channel.name );
    }
    if( pulses != 0 )
        lines.push_back( in + Plural( pulses, "pulse", "pulses" ) + " (" + Join( parts ) + ") shorter than a sample at " +
                         rate + " (the grid chosen) " + ( pulses == 1 ? "was" : "were" ) +
                         " left out, as an analyzer at that rate may miss " + ( pulses == 1 ? "it" : "them" ) +
                         " (the shortest " + DistanceText( summary.pulseMinGap ) + " long)" +
                         PartingRate( summary, plan, pulses == 1 ? "it" : "them" ) );
    return lines;
}

std::string TimeUnitWarning( const CaptureSummary& summary, const ChannelPlan& plan )
{
    std::string column = summary.timeColumn;
    for( char& c : column )
        c = char( std::tolower( static_cast<unsigned char>( c ) ) );
    // A file whose rate is its own (sigrok-cli's CSV) knows its unit.
    if( column != "time" || summary.rateOrigin == RateOrigin::File )
        return "";
    const std::string read = "warning: in " + summary.source + ", the time column '" + summary.timeColumn +
                             "' names no unit, so its times were read as seconds: ";
    const std::string seconds = ", and 'Time [s]' if they are seconds";
    if( summary.rateOrigin == RateOrigin::TimesGrid && summary.sampleRate < 1000 )
    {
        // The grid is held at 1 Hz at the coarsest: its times are then whole numbers.
        const std::string grid = summary.sampleRate <= 1 ? "whole numbers, on a grid of 1 Hz"
                                                         : "on a grid of " + RateText( summary.sampleRate );
        return read + grid +
               ", far below any bus; if they are nanoseconds, as sigrok-cli writes them, name the column 'Time [ns]' "
               "(or 'Time [us]', 'Time [ms]')" + seconds;
    }
    // Else the bus they imply: an SCL whose every high and low lasts 100 us or more is clocked
    // at 5 kHz at most, below any bus (a 10 kHz SMBus holds SCL high 50 us at most). The units
    // named are those that make its shortest high or low one a bus may have, 10 ns or more.
    if( plan.scl < 0 )
        return "";
    const ChannelSummary& scl = summary.channels[ size_t( plan.scl ) ];
    const TimeUnits longest = cPerSecond / 10000, shortest = cPerSecond / 100000000;
    if( scl.edges < 4 || scl.minGap < longest )
        return "";
    const struct
    {
        TimeUnits per;
        const char *name, *column;
    } units[] = { { 1000, "milliseconds", "'Time [ms]'" },
                  { 1000000, "microseconds", "'Time [us]'" },
                  { 1000000000, "nanoseconds", "'Time [ns]'" } };
    std::vector<std::string> names, columns;
    for( const auto& unit : units )
        if( scl.minGap / unit.per >= shortest && scl.minGap / unit.per < longest )
        {
            names.push_back( unit.name );
            columns.push_back( unit.column );
        }
    return read + "SCL's shortest high or low then lasts " + DistanceText( scl.minGap ) +
           ", slower than any bus; " +
           ( names.empty() ? "name the column's unit ('Time [ms]', 'Time [us]' or 'Time [ns]')"
                           : "if they are " + Join( names, " or " ) + ", name the column " + Join( columns, " or " ) ) +
           seconds;
}
