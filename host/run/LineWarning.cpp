#include "LineWarning.h"

namespace
{
// "SCL" for the channel named so, else "SCL (channel 'tb.sda')"; `more` goes into the brackets.
std::string Role( const char* role, const ChannelSummary& channel, const std::string& more = "" )
{
    std::string said = channel.name == role ? "" : "channel '" + channel.name + "'";
    if( !more.empty() )
        said += ( said.empty() ? "" : ", " ) + more;
    return said.empty() ? role : std::string( role ) + " (" + said + ")";
}
}

std::string LineWarning( const RunReport& report, const CaptureSummary& summary, const ChannelPlan& plan )
{
    if( plan.scl == plan.sda )
        return "";
    const ChannelSummary& scl = summary.channels[ size_t( plan.scl ) ];
    const ChannelSummary& sda = summary.channels[ size_t( plan.sda ) ];
    const struct
    {
        const char *role, *option;
        const ChannelSummary& channel;
    } lines[] = { { "SCL", "--scl", scl }, { "SDA", "--sda", sda } };
    std::string still, options;
    size_t count = 0;
    for( const auto& line : lines )
        if( line.channel.edges == 0 )
        {
            const char* level = line.channel.initial == BIT_HIGH ? "high throughout" : "low throughout";
            still += ( count == 0 ? "" : " and " ) + Role( line.role, line.channel, level );
            options += ( count++ == 0 ? "" : " and " ) + std::string( line.option );
        }
    if( count != 0 )
        return "warning: in " + summary.source + ", " + still + ( count == 1 ? " never changes" : " never change" ) +
               ": name the bus's " + ( count == 1 ? "line with " : "lines with " ) + options;
    if( report.anyByte )
        return "";
    const std::string decoded = report.frames == 0   ? "no frame was decoded"
                                : report.frames == 1 ? "the one frame decoded holds no byte"
                                                     : "none of the " + std::to_string( report.frames ) +
                                                           " frames decoded holds a byte";
    return "warning: in " + summary.source + ", " + Role( "SCL", scl ) + " and " + Role( "SDA", sda ) + " change, yet " +
           decoded + ": the two may be swapped (--scl '" + sda.name + "' --sda '" + scl.name +
           "'), or the bus may be on another pair of channels";
}
