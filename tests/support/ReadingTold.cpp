/*
 * Renders what a capture reader reports about a file as text, so two readings can be compared as
 * strings. ReadingTold opens the file through a plan chooser and writes the summary, per-channel
 * figures, warnings, grid check and streamed edges. SplitDisagreement reads once in a single pass,
 * then with the first pass split into several parts, and returns the first reading that differs.
 * EdgeList collects the streamed edges and checks their order.
 */
#include "ReadingTold.h"
#include "GridReport.h"
#include "HostTypes.h"
#include "SplitPass.h"
#include <algorithm>
#include <sys/stat.h>

namespace
{
// Keeps the streamed edges, and notes a broken promise of the interface (see TransitionSink).
const char* const cOutOfOrder = "streamed out of order\n";

class EdgeList : public TransitionSink
{
  public:
    explicit EdgeList( size_t slots ) : edges( slots ) {}
    void Transition( size_t slot, U64 sample ) override
    {
        // Broken if the slot is out of range, the sample is zero, it comes before the previous
        // transition on any slot or the last Reached, or it is not after its slot's last edge.
        // mLast moves even then.
        if( slot >= edges.size() || sample == 0 || sample < mLast || sample < mReached ||
            ( !edges[ slot ].empty() && sample <= edges[ slot ].back() ) )
            broken = true;
        else
            edges[ slot ].push_back( sample );
        mLast = sample;
    }
    void Reached( U64 sample ) override
    {
        // Reached may not go backwards.
        broken = broken || sample < mReached;
        mReached = sample;
    }

    std::vector<std::vector<U64>> edges;
    bool broken = false;

  private:
    U64 mLast = 0, mReached = 0;
};
}

PlanChooser LinesFrom( size_t first )
{
    // With first = 2 and five channels: scl 2, sda 3, lane 4. Indices past the end leave the
    // plan's defaults.
    return [ first ]( const CaptureSummary& named ) {
        ChannelPlan plan;
        int* const lines[] = { &plan.scl, &plan.sda, &plan.lanes[ 0 ] };
        for( size_t k = 0; k < 3; ++k )
            if( first + k < named.channels.size() )
                *lines[ k ] = int( first + k );
        return plan;
    };
}

std::string ReadingTold( const std::string& path, U64 rate, const PlanChooser& choose,
                         const std::function<void()>& during, const std::function<void()>& between )
{
    ChannelPlan plan;
    try
    {
        // The callback runs inside OpenCapture; the chosen plan is captured by reference for the
        // later steps. `during` runs there and `between` after the open.
        const std::unique_ptr<CaptureReader> reader = OpenCapture( path, rate, [ & ]( const CaptureSummary& named ) {
            if( during )
                during();
            plan = choose( named );
            return UsedChannels( plan );
        } );
        if( between )
            between();
        const CaptureSummary& summary = reader->Summary();
        std::string told = std::to_string( summary.sampleRate ) + " " + std::to_string( summary.endSample ) + " " +
                           std::to_string( summary.triggerSample ) + " " + std::to_string( U64( summary.usedMinGap ) ) +
                           " " + std::to_string( U64( summary.joinedMinGap ) ) + "\n";
        for( const ChannelSummary& c : summary.channels )
            told += c.name + " " + std::to_string( c.initial ) + " " + std::to_string( c.edges ) + " " +
                    std::to_string( c.merged ) + " " + std::to_string( U64( c.minGap ) ) + " " +
                    std::to_string( c.collapsed ) + " " + std::to_string( c.crowded ) + " " +
                    std::to_string( c.joined ) + " " + std::to_string( c.aliasOf ) + " " +
                    std::to_string( c.unknownLevels ) + " " + std::to_string( c.floatingLevels ) + "\n";
        told += DescribeCapture( summary, plan ) + "\n" + LevelWarning( summary, plan ) + "\n" +
                CollapseWarning( summary, plan ) + "\n" + JoinWarning( summary, plan ) + "\n";
        // A grid failure becomes text instead of ending the reading.
        try
        {
            CheckSampleGrid( summary, plan, rate );
        }
        catch( const HostError& e )
        {
            told += e.what();
        }
        const std::vector<size_t> used = UsedChannels( plan );
        EdgeList sink( used.size() );
        // Only the used channels are streamed; sink slots follow their order in `used`.
        reader->Stream( used, sink );
        for( const std::vector<U64>& line : sink.edges )
        {
            told += "edges:";
            for( U64 sample : line )
                told += " " + std::to_string( sample );
            told += "\n";
        }
        // The marker lets SplitDisagreement spot a broken order.
        return told + ( sink.broken ? cOutOfOrder : "" );
    }
    catch( const CaptureError& e )
    {
        // On open failure the message is the whole result, so readings that both fail compare by
        // their text.
        return e.what();
    }
}

std::string SplitDisagreement( const std::string& path, U64 rate, const PlanChooser& plan, size_t window )
{
    struct stat file;
    // The file size in bytes, or 0 if stat fails.
    const unsigned bytes = stat( path.c_str(), &file ) == 0 ? unsigned( file.st_size ) : 0;
    // One thread: the parts are read in turn, as on one core.
    SplitFirstPass( 1, 0, 1 );
    const std::string whole = ReadingTold( path, rate, plan );
    // A single pass that already breaks the order is reported alone.
    if( whole.find( cOutOfOrder ) != std::string::npos )
        return "One pass " + std::string( cOutOfOrder ) + whole;
    std::string differs;
    // 2, 3 and 7 parts, then one per byte with at least 2; a 500-byte file gives 500 parts.
    for( const unsigned parts : { 2u, 3u, 7u, std::max( bytes, 2u ) } )
    {
        SplitFirstPass( parts, 1, 1, window );
        const std::string split = ReadingTold( path, rate, plan );
        if( split != whole )
        {
            differs = "In " + std::to_string( parts ) + " parts at " + std::to_string( rate ) + " Hz" +
                      ( window != 0 ? ", windows of " + std::to_string( window ) + " bytes" : "" ) + ":\n" + split +
                      "\nIn one pass:\n" + whole;
            break;
        }
    }
    // Empty when every split reading matches the single pass.
    return differs;
}
