#include "GridReport.h"
#include "HostTypes.h"
#include "TimeGrid.h"
#include <algorithm>
#include <cctype>
#include <cstdio>

namespace
{

std::string Join( const std::vector<std::string>& parts )
{
    std::string text;
    for( size_t i = 0; i < parts.size(); ++i )
        text += ( i == 0 ? "" : i + 1 == parts.size() ? " and " : ", " ) + parts[ i ];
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
    // Changes at least one sample apart stay apart when each rounds to its nearest sample, and
    // one at least a sample after the time of sample 0 leaves it. A lower rate may part them
    // too, by where its samples fall, but none is sure to.
    TimeUnits gap = summary.usedMinGap;
    for( size_t index : UsedChannels( plan ) )
        KeepShorter( gap, summary.channels[ index ].minGap );
    const TimeUnits keep = gap > 0 ? ( cPerSecond + gap - 1 ) / gap : 0;
    const std::string grid = summary.rateOrigin == RateOrigin::Option
                                 ? "--sample-rate " + std::to_string( summary.sampleRate )
                                 : "the grid of " + RateText( summary.sampleRate );
    const std::string closest = "the closest two edges, " + DistanceText( gap ) + " apart";
    const std::string remedy = keep > 0 && keep <= TimeUnits( cHighestSampleRate )
                                   ? "; --sample-rate " + std::to_string( U64( keep ) ) +
                                         " or more keeps them all (the lowest rate whose sample period is no longer "
                                         "than " + closest + ")"
                                   : "; no sample rate up to " + std::to_string( cHighestSampleRate ) +
                                         " Hz keeps them all (" + closest + ")";
    throw HostError( grid + " would " + what + remedy, 2 );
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
    const struct
    {
        U64 ChannelSummary::*count;
        const char *one, *many, *what;
    } kinds[] = { { &ChannelSummary::unknownLevels, "'x' value", "'x' values", " kept the line's level" },
                  { &ChannelSummary::floatingLevels, "'z' value", "'z' values", " read as high" } };
    std::vector<std::string> parts;
    for( const auto& kind : kinds )
    {
        U64 total = 0;
        std::vector<std::string> names;
        for( size_t index : UsedChannels( plan ) )
        {
            const ChannelSummary& channel = summary.channels[ index ];
            if( channel.*kind.count == 0 )
                continue;
            total += channel.*kind.count;
            names.push_back( channel.name );
        }
        if( total != 0 )
            parts.push_back( Plural( total, kind.one, kind.many ) + " of " + Join( names ) + kind.what );
    }
    if( parts.empty() )
        return "";
    return "warning: in " + summary.source + ", " + Join( parts );
}

std::string UndersampledWarning( const RunReport& report, const CaptureSummary& summary, const ChannelPlan& plan )
{
    // A bit read at a rise that SDA changed on may have either level. SDA falling with SCL after
    // a STOP or a release may be a START or a data change. SDA's other changes on an SCL edge are
    // read as made after it, as a device makes them: where the file has them at one time, or SDA
    // later, or a recording's sample holds both, that is all the file tells, and the reading
    // stands; only where the file has SCL change just after another line, on one sample, may it
    // be wrong.
    const ChannelSummary& scl = summary.channels[ size_t( plan.scl ) ];
    const U64 sclLater = scl.joined + scl.crowded;
    const U64 after = report.sdaAfterSclEdge - std::min( report.fallsAfterRise, report.sdaAfterSclEdge );
    const bool afterInDoubt = after != 0 && sclLater != 0;
    if( report.undersampledFrames == 0 ||
        ( report.sdaBeforeSclRise == 0 && report.fallsAfterRise == 0 && !afterInDoubt ) )
        return "";
    std::vector<std::string> readings;
    if( report.sdaBeforeSclRise != 0 )
        readings.push_back( Plural( report.sdaBeforeSclRise, "change", "changes" ) +
                            " of SDA on a rise of SCL, read as made before it (the bit is SDA's new level)" );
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
    const U64 undersampled = report.undersampledFrames;
    return "warning: " + std::to_string( undersampled ) + " of " + Plural( report.frames, "frame", "frames" ) +
           ( undersampled == 1 ? " was" : " were" ) +
           " marked undersampled, SCL and SDA changing on one sample (read at " + RateText( summary.sampleRate ) +
           "), where the decoder's reading may be wrong: " + listed +
           "; the bus needs a capture at a higher sample rate, or, from a simulation, SDA changing a sample "
           "or more apart from SCL; the decoding around those frames may be wrong";
}

std::string TimeUnitWarning( const CaptureSummary& summary )
{
    std::string column = summary.timeColumn;
    for( char& c : column )
        c = char( std::tolower( static_cast<unsigned char>( c ) ) );
    if( column != "time" || summary.rateOrigin != RateOrigin::TimesGrid || summary.sampleRate >= 1000 )
        return "";
    // The grid is held at 1 Hz at the coarsest: its times are then whole numbers.
    const std::string grid = summary.sampleRate <= 1 ? "whole numbers, on a grid of 1 Hz"
                                                     : "on a grid of " + RateText( summary.sampleRate );
    return "warning: in " + summary.source + ", the time column '" + summary.timeColumn +
           "' names no unit, so its times were read as seconds: " + grid +
           ", far below any bus; if they are nanoseconds, as sigrok-cli writes them, name the column 'Time [ns]' "
           "(or 'Time [us]', 'Time [ms]'), and 'Time [s]' if they are seconds";
}
