#include "ResultWatch.h"
#include <AnalyzerChannelData.h>

namespace
{
// The fields counted, in this order: the one of a frame read from too few samples (one record per
// frame), then those of a byte in each mode.
const std::vector<std::string> cCountedFields = { "Undersampling", "Data", "DDR Command", "DDR Data", "BT Data" };
}

ResultWatch::ResultWatch( standin::Session& session, const Channel& scl )
{
    session.CountRecordsWith( cCountedFields );
    // The SDR decoder marks SDA changing with SCL with an X on SCL, at the sample where both its
    // cursors stand, and each bit it reads with an arrow at SCL's rise: an X where SCL is high
    // then (the level after its edge), followed by an arrow there, is a rise read as a bit.
    const U32 kinds = 1u << AnalyzerResults::ErrorX | 1u << AnalyzerResults::UpArrow;
    session.WatchMarkers( kinds, scl, [ edges = mEdges, host = &session, scl ]( U64 sample, int kind ) {
        if( kind == AnalyzerResults::UpArrow )
        {
            if( sample == edges->markedRise )
                edges->bitsAtRise.fetch_add( 1, std::memory_order_relaxed );
            return;
        }
        if( edges->scl == nullptr )
            edges->scl = host->ChannelData( scl );
        edges->marked.fetch_add( 1, std::memory_order_relaxed );
        const bool rise = edges->scl != nullptr && edges->scl->GetBitState() == BIT_HIGH;
        edges->markedRise = rise ? sample : ~U64( 0 );
    } );
}

void ResultWatch::Fill( AnalyzerResults& results, RunReport& report ) const
{
    report.undersampledFrames = results.HostCountedRecords( 0 );
    report.byteFields = 0;
    for( size_t key = 1; key < cCountedFields.size(); ++key )
        report.byteFields += results.HostCountedRecords( key );
    report.sdaBeforeSclRise = mEdges->bitsAtRise.load( std::memory_order_relaxed );
    report.sdaAfterSclEdge = mEdges->marked.load( std::memory_order_relaxed ) - report.sdaBeforeSclRise;
}
