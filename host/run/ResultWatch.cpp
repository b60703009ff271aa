#include "ResultWatch.h"
#include <AnalyzerChannelData.h>

namespace
{
// The fields counted, in this order: the one of a frame read from too few samples (one record per
// frame), then those of a byte in each mode.
const std::vector<std::string> cCountedFields = { "Undersampling", "Data", "DDR Command", "DDR Data", "BT Data" };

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
    session.CountRecordsWith( cCountedFields );
    // The SDR decoder marks SDA changing with SCL with an X on SCL, and each bit it reads with an
    // arrow at SCL's rise, where both its cursors stand: their levels are those after the edges.
    // An X where SCL is high followed by an arrow there is a rise read as a bit. An X where both
    // fell, after the latest bit was read low (or before any), had SDA rise between: a STOP, or
    // a target's release after its ninth bit, and then a START or a data change.
    const U32 kinds = 1u << AnalyzerResults::ErrorX | 1u << AnalyzerResults::UpArrow;
    session.WatchMarkers( kinds, scl, [ marks = mMarks, host = &session, scl, sda ]( U64 sample, int kind ) {
        if( marks->scl == nullptr )
        {
            marks->scl = host->ChannelData( scl );
            marks->sda = host->ChannelData( sda );
        }
        if( kind == AnalyzerResults::UpArrow )
        {
            if( sample == marks->markedRise )
                Bump( marks->bitsAtRise );
            marks->anyBit = true;
            marks->lowBit = Level( marks->sda ) == BIT_LOW;
            return;
        }
        Bump( marks->marked );
        const bool rise = Level( marks->scl ) == BIT_HIGH;
        marks->markedRise = rise ? sample : ~U64( 0 );
        if( !rise && Level( marks->sda ) == BIT_LOW && ( !marks->anyBit || marks->lowBit ) )
            Bump( marks->fallsAfterRise );
    } );
}

void ResultWatch::Fill( AnalyzerResults& results, RunReport& report ) const
{
    report.undersampledFrames = results.HostCountedRecords( 0 );
    report.byteFields = 0;
    for( size_t key = 1; key < cCountedFields.size(); ++key )
        report.byteFields += results.HostCountedRecords( key );
    report.sdaBeforeSclRise = mMarks->bitsAtRise.load( std::memory_order_relaxed );
    report.sdaAfterSclEdge = mMarks->marked.load( std::memory_order_relaxed ) - report.sdaBeforeSclRise;
    report.fallsAfterRise = mMarks->fallsAfterRise.load( std::memory_order_relaxed );
}
