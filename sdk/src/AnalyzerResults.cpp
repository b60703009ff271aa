#include "AnalyzerResults.h"
#include "ItemStore.h"
#include "standin/Session.h"
#include <mutex>

Frame::Frame()
    : mStartingSampleInclusive( 0 ), mEndingSampleInclusive( 0 ), mData1( 0 ), mData2( 0 ), mType( 0 ), mFlags( 0 )
{
}

namespace standin
{
// Export progress calls kept for HostExportProgress.
constexpr size_t cProgressKept = 4096;

const char* MarkerTypeName( int kind )
{
    static const char* const names[] = { "Dot",       "ErrorDot", "Square", "ErrorSquare", "UpArrow", "DownArrow",
                                          "X",         "ErrorX",   "Start",  "Stop",        "One",     "Zero" };
    return kind >= 0 && kind < int( sizeof names / sizeof names[ 0 ] ) ? names[ kind ] : "Unknown";
}

class ResultStore
{
  public:
    // Frames, records and markers: the worker adds and commits unlocked, readers need no lock.
    ItemStore items;

    // The host's text requests and export progress, shared with the host's threads.
    std::mutex mutex;
    // The result strings of the latest text request, one after another in a buffer that keeps
    // its capacity from request to request.
    std::string resultText;
    std::vector<size_t> resultEnds;
    std::vector<Channel> bubbleChannels;
    U64 cancelAfter = 0;
    U64 callsCounted = 0; // progress calls since the cancel limit was set
    std::vector<std::pair<U64, U64>> progress;

    std::string_view ResultString( size_t i ) const
    {
        const size_t begin = i == 0 ? 0 : resultEnds[ i - 1 ];
        return std::string_view( resultText ).substr( begin, resultEnds[ i ] - begin );
    }
};
}

AnalyzerResults::AnalyzerResults() : mStore( new standin::ResultStore )
{
}

AnalyzerResults::~AnalyzerResults() = default;

void AnalyzerResults::AddMarker( U64 sample_number, MarkerType marker_type, const Channel& channel )
{
    mStore->items.AddMarker( sample_number, int( marker_type ), channel );
}

U64 AnalyzerResults::AddFrame( const Frame& frame )
{
    return mStore->items.AddFrame( frame );
}

void AnalyzerResults::AddFrameV2( const FrameV2& frame, const char* type, U64 starting_sample, U64 ending_sample )
{
    mStore->items.AddFrameV2( frame, type == nullptr ? std::string_view() : std::string_view( type ), starting_sample,
                              ending_sample );
}

void AnalyzerResults::CommitResults()
{
    mStore->items.Commit();
}

U64 AnalyzerResults::GetNumFrames()
{
    return mStore->items.FrameCount();
}

namespace
{
thread_local std::atomic<U64>* tFramesRead = nullptr;
}

void standin::CountFramesRead( std::atomic<U64>* counter )
{
    tFramesRead = counter;
}

Frame AnalyzerResults::GetFrame( U64 frame_index )
{
    if( tFramesRead != nullptr )
        tFramesRead->store( tFramesRead->load( std::memory_order_relaxed ) + 1, std::memory_order_relaxed );
    return mStore->items.FrameAt( frame_index );
}

void AnalyzerResults::ClearResultStrings()
{
    std::lock_guard<std::mutex> lock( mStore->mutex );
    mStore->resultText.clear();
    mStore->resultEnds.clear();
}

void AnalyzerResults::AddResultString( const char* str1, const char* str2, const char* str3, const char* str4,
                                       const char* str5, const char* str6 )
{
    std::lock_guard<std::mutex> lock( mStore->mutex );
    for( const char* part : { str1, str2, str3, str4, str5, str6 } )
        if( part != nullptr )
            mStore->resultText += part;
    mStore->resultEnds.push_back( mStore->resultText.size() );
}

bool AnalyzerResults::UpdateExportProgressAndCheckForCancel( U64 completed_frames, U64 total_frames )
{
    std::lock_guard<std::mutex> lock( mStore->mutex );
    // Enough to check an export's progress; an export of millions of frames is only counted.
    if( mStore->progress.size() < standin::cProgressKept )
        mStore->progress.emplace_back( completed_frames, total_frames );
    ++mStore->callsCounted;
    return mStore->cancelAfter != 0 && mStore->callsCounted >= mStore->cancelAfter;
}

void AnalyzerResults::AddChannelBubblesWillAppearOn( const Channel& channel )
{
    std::lock_guard<std::mutex> lock( mStore->mutex );
    for( const Channel& known : mStore->bubbleChannels )
        if( known == channel )
            return;
    mStore->bubbleChannels.push_back( channel );
}

U64 AnalyzerResults::HostFrameV2Count()
{
    return mStore->items.FrameV2Count();
}

U64 AnalyzerResults::HostMarkerCount()
{
    return mStore->items.MarkerCount();
}

void AnalyzerResults::HostVisitFramesV2( U64 first, U64 last,
                                         const std::function<void( const standin::FrameV2View& )>& visit )
{
    mStore->items.VisitFramesV2( first, last, visit );
}

void AnalyzerResults::HostVisitMarkers( U64 first, U64 last,
                                        const std::function<void( const standin::StoredMarker& )>& visit )
{
    mStore->items.VisitMarkers( first, last, visit );
}

void AnalyzerResults::HostVisitResultStrings( const std::function<void( std::string_view )>& visit )
{
    std::lock_guard<std::mutex> lock( mStore->mutex );
    for( size_t i = 0; i < mStore->resultEnds.size(); ++i )
        visit( mStore->ResultString( i ) );
}

std::vector<standin::StoredMarker> AnalyzerResults::HostMarkers()
{
    std::vector<standin::StoredMarker> markers;
    HostVisitMarkers( 0, HostMarkerCount(), [ &markers ]( const standin::StoredMarker& marker ) {
        markers.push_back( marker );
    } );
    return markers;
}

std::vector<standin::StoredFrameV2> AnalyzerResults::HostFramesV2()
{
    std::vector<standin::StoredFrameV2> records;
    HostVisitFramesV2( 0, HostFrameV2Count(), [ &records ]( const standin::FrameV2View& view ) {
        records.push_back( standin::StoredFrameV2{ std::string( view.type ), view.start, view.end, FrameV2() } );
        FrameV2& frame = records.back().frame;
        for( size_t i = 0; i < view.FieldCount(); ++i )
        {
            const standin::FieldView& field = view.FieldAt( i );
            frame.Append( field.kind, field.key, field.text, field.integer, field.real );
        }
    } );
    return records;
}

std::vector<std::string> AnalyzerResults::HostResultStrings()
{
    std::vector<std::string> strings;
    HostVisitResultStrings( [ &strings ]( std::string_view text ) { strings.emplace_back( text ); } );
    return strings;
}

std::vector<Channel> AnalyzerResults::HostBubbleChannels()
{
    std::lock_guard<std::mutex> lock( mStore->mutex );
    return mStore->bubbleChannels;
}

void AnalyzerResults::HostCancelExportAfter( U64 progress_calls )
{
    std::lock_guard<std::mutex> lock( mStore->mutex );
    mStore->cancelAfter = progress_calls;
    mStore->callsCounted = 0;
}

std::vector<std::pair<U64, U64>> AnalyzerResults::HostExportProgress()
{
    std::lock_guard<std::mutex> lock( mStore->mutex );
    return mStore->progress;
}
