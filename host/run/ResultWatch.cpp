#include "ResultWatch.h"
#include <AnalyzerChannelData.h>

namespace
{
// The records counted: those of a frame read from too few samples (one record per frame), which
// the plug-in marks only after an X on SCL, so none is looked at before the first; then whether
// any holds a byte of a transfer: an SDR byte right after an address (a stray byte read outside
// a transfer is no sign of the bus), or an HDR word, which only a transfer's CCC starts.
const std::vector<standin::RecordCount> cCounts = { { { "Undersampling" }, ~U64( 0 ), true },
                                                    { { "Data" }, 1, false, 2 },
                                                    { { "Address" }, 0 },
                                                    { { "DDR Command", "DDR Data", "BT Data" }, 1 } };

BitState Level( AnalyzerChannelData* cursor )
{
    return cursor != nullptr ? cursor->GetBitState() : BIT_HIGH;
}

// The worker is the counts' only writer: a plain load and store, not a locked add per mark.
void Bump( std::atomic<U64>& count )
{
    count.store( count.load( std::memory_order_relaxed ) + 1, std::memory_order_relaxed );
}
}

ResultWatch::ResultWatch( standin::Session& session, const Channel& scl, const Channel& sda )
{
    session.CountRecords( cCounts );
    // The SDR decoder marks SDA changing with SCL with an X on SCL, and each bit it reads with an
    // arrow at SCL's rise, where both its cursors stand: their levels are those after the edges.
    // An X where SCL is high followed by an arrow there is a rise read as a bit; without one, a
    // START or a STOP read as made after the rise. An X where both fell, after the latest bit was
    // read low (or before any), or after an X at a rise that left SDA high and had no arrow (a
    // STOP), had SDA rise between: a STOP, or a target's release after its ninth bit, and then a
    // START or a data change. The arrows, one per bit, are only noted with SDA's level, but those
    // on the sample of the latest X at a rise.
    standin::MarkerWatch watch;
    watch.channel = scl;
    watch.kinds = 1u << AnalyzerResults::ErrorX;
    watch.noted = AnalyzerResults::UpArrow;
    watch.probe = sda;
    watch.seen = [ marks = mMarks, host = &session, scl, sda ]( U64 sample, int kind,
                                                                 const standin::NotedMarker& latest ) {
        if( kind == AnalyzerResults::UpArrow )
        {
            Bump( marks->bitsAtRise );
            return sample;
        }
        if( marks->scl == nullptr )
        {
            marks->scl = host->ChannelData( scl );
            marks->sda = host->ChannelData( sda );
        }
        Bump( marks->marked );
        if( Level( marks->scl ) == BIT_HIGH )
        {
            Bump( marks->atRise );
            if( Level( marks->sda ) == BIT_HIGH )
                marks->roseAtRise = sample;
            return sample;
        }
        // No edge lies on sample 0, so 0 is no rise; an arrow on the rise's sample made it a bit.
        const bool stopSince = latest.any && marks->roseAtRise > latest.sample;
        if( Level( marks->sda ) == BIT_LOW && ( !latest.any || latest.level == BIT_LOW || stopSince ) )
            Bump( marks->fallsAfterRise );
        return standin::MarkerWatch::cNoSample;
    };
    session.WatchMarkers( watch );
}

void ResultWatch::Fill( AnalyzerResults& results, RunReport& report ) const
{
    report.undersampledFrames = results.HostCountedRecords( 0 );
    report.anyByte = results.HostCountedRecords( 1 ) + results.HostCountedRecords( 3 ) != 0;
    report.sdaBeforeSclRise = mMarks->bitsAtRise.load( std::memory_order_relaxed );
    report.conditionsAtRise = mMarks->atRise.load( std::memory_order_relaxed ) - report.sdaBeforeSclRise;
    report.sdaAfterSclEdge = mMarks->marked.load( std::memory_order_relaxed ) - report.sdaBeforeSclRise;
    report.fallsAfterRise = mMarks->fallsAfterRise.load( std::memory_order_relaxed );
}
