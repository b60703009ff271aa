#include "GridReport.h"
#include "HostTypes.h"
#include <cstdio>

namespace
{
__extension__ typedef __int128 Wide;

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

std::string DurationText( U64 samples, U64 rate )
{
    const double seconds = rate != 0 ? double( samples ) / double( rate ) : 0.0;
    const struct
    {
        double scale;
        const char* unit;
    } units[] = { { 1, "s" }, { 1e-3, "ms" }, { 1e-6, "us" }, { 1e-9, "ns" } };
    for( const auto& u : units )
        if( seconds >= u.scale || u.scale == 1e-9 )
        {
            char text[ 48 ];
            std::snprintf( text, sizeof text, "%.4g %s", seconds / u.scale, u.unit );
            return text;
        }
    return "";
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
    U64 merged = 0, crowded = 0;
    std::vector<std::string> mergedWhere, crowdedWhere;
    for( size_t index : UsedChannels( plan ) )
    {
        const ChannelSummary& channel = summary.channels[ index ];
        merged += channel.merged;
        crowded += channel.crowded;
        if( channel.merged != 0 )
            mergedWhere.push_back( std::to_string( channel.merged ) + " of " + channel.name );
        if( channel.crowded != 0 )
            crowdedWhere.push_back( std::to_string( channel.crowded ) + " of " + channel.name );
    }
    if( merged == 0 && crowded == 0 )
        return;
    std::string what;
    if( merged != 0 )
        what = "merge " + Plural( merged, "edge", "edges" ) + " (" + Join( mergedWhere ) +
               ") with the edge before them on one sample";
    if( crowded != 0 )
        what += std::string( merged != 0 ? " and " : "" ) + "put " + Plural( crowded, "edge", "edges" ) + " (" +
                Join( crowdedWhere ) + ") on one sample with an earlier edge of another channel";
    // Changes at least one sample apart stay apart when each rounds to its nearest sample, and
    // one at least a sample after the time of sample 0 leaves it.
    const Wide perSecond = Wide( 1000000000000LL ) * Wide( 1000000000000LL );
    const Wide gap = summary.usedMinGap;
    const Wide keep = gap > 0 ? ( perSecond + gap - 1 ) / gap : 0;
    const std::string grid = summary.rateOrigin == RateOrigin::Option
                                 ? "--sample-rate " + std::to_string( summary.sampleRate )
                                 : "the grid of " + RateText( summary.sampleRate );
    const std::string remedy = keep > 0 && keep <= Wide( 4294967295u )
                                   ? "; --sample-rate " + std::to_string( U64( keep ) ) + " or more keeps them all"
                                   : "; no sample rate up to 4294967295 Hz keeps them all";
    throw HostError( grid + " would " + what + remedy, 2 );
}

std::string CollapseWarning( const CaptureSummary& summary, const ChannelPlan& plan )
{
    U64 collapsed = 0;
    std::vector<std::string> where;
    for( size_t index : UsedChannels( plan ) )
    {
        const ChannelSummary& channel = summary.channels[ index ];
        collapsed += channel.collapsed;
        if( channel.collapsed != 0 )
            where.push_back( std::to_string( channel.collapsed ) + " of " + channel.name );
    }
    if( collapsed == 0 )
        return "";
    return "warning: in " + summary.source + ", " + Plural( collapsed, "change", "changes" ) + " (" + Join( where ) +
           ") dropped where a channel changed more than once at one time (an even count is no change, an odd "
           "count one)";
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

std::string UndersampledWarning( U64 undersampled, U64 frames, const CaptureSummary& summary )
{
    if( undersampled == 0 )
        return "";
    return "warning: " + std::to_string( undersampled ) + " of " + Plural( frames, "frame", "frames" ) +
           ( undersampled == 1 ? " was" : " were" ) + " marked undersampled: read at " + RateText( summary.sampleRate ) +
           ", the capture misses edges of this bus, which needs a higher sample rate; the decoding around those "
           "frames may be wrong";
}
