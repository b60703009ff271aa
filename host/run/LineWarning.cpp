#include "LineWarning.h"
#include "GridReport.h"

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

bool LinesLookSwapped( const RunReport& report, const CaptureSummary& summary, const ChannelPlan& plan )
{
    if( report.anyByte || plan.scl == plan.sda )
        return false;
    // A bus's SCL changes twice a bit, its SDA once at most (but for a START, a STOP or an HDR
    // pattern): a chosen SDA that changes more often is the clock. Named right, that happens only
    // where SCL's pulses went unseen, shorter than a sample: then some seen ones last a sample, or
    // SCL is sampled in step with its own clock, at about a sample a bit, and SDA's bits last a
    // sample. Neither line here has a pulse as short.
    const ChannelSummary& scl = summary.channels[ size_t( plan.scl ) ];
    const ChannelSummary& sda = summary.channels[ size_t( plan.sda ) ];
    return sda.edges > scl.edges && report.scl.Shortest() > 1 && report.sda.Shortest() > 1;
}

std::string LineWarning( const RunReport& report, const CaptureSummary& summary, const ChannelPlan& plan,
                         bool undersampledSaid )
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
    std::string still, options, held;
    size_t count = 0;
    for( const auto& line : lines )
        if( line.channel.edges == 0 )
        {
            const bool low = line.channel.initial != BIT_HIGH;
            still += ( count == 0 ? "" : " and " ) + Role( line.role, line.channel, low ? "low throughout" : "high throughout" );
            options += ( count++ == 0 ? "" : " and " ) + std::string( line.option );
            if( low )
                held += ( held.empty() ? "" : " and " ) + std::string( line.role );
        }
    const std::string in = "warning: in " + summary.source + ", ";
    // A line held low may be the bus's own, hung: a device holding it.
    if( count != 0 )
        return in + still + ( count == 1 ? " never changes: " : " never change: " ) +
               ( held.empty() ? ""
                              : "a device may be holding " + ( count == 1 ? std::string( "it" ) : held ) + " low, or the " +
                                    ( count == 1 ? "probe is on another line: " : "probes are on other lines: " ) ) +
               "name the bus's " + ( count == 1 ? "line with " : "lines with " ) + options;
    // Without a byte of a transfer the decoding failed; an undersampled capture is told so once.
    if( report.anyByte || undersampledSaid )
        return "";
    const std::string decoded =
        report.frames == 0   ? "no frame was decoded"
        : report.frames == 1 ? "the one frame decoded is no byte of a transfer (after a START and an address)"
                             : "none of the " + std::to_string( report.frames ) +
                                   " frames decoded is a byte of a transfer (after a START and an address)";
    // SCL's pulses as short as the samples: others as short went unseen, which lines swapped do
    // not explain. Unless the chosen SDA is the clock, changing more often with no pulse as short:
    // the short pulses are then the real SDA's own (HDR bits at each SCL edge).
    const bool sdaIsClock = sda.edges > scl.edges && report.sda.Shortest() > 1;
    if( report.scl.Shortest() <= 1 && !sdaIsClock )
        return in + Role( "SCL", scl ) + " stays high or low for as little as one sample at " +
               RateText( summary.sampleRate ) + ", and " + decoded +
               ": the bus was sampled too slowly for its clock; it needs a capture at a higher sample rate";
    return in + Role( "SCL", scl ) + " and " + Role( "SDA", sda ) + " change, yet " + decoded +
           ": the two may be swapped (--scl '" + sda.name + "' --sda '" + scl.name +
           "'), or the bus may be on another pair of channels";
}
