#include "AnalyzerResults.h"
#include "ItemStore.h"
#include "standin/Session.h"
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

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

// The result strings of one thread's latest text request, one after another in a buffer that
// keeps its capacity from request to request.
struct ResultTexts
{
    std::string text;
    std::vector<size_t> ends;

    std::string_view At( size_t i ) const
    {
        const size_t begin = i == 0 ? 0 : ends[ i - 1 ];
        return std::string_view( text ).substr( begin, ends[ i ] - begin );
    }
};

class ResultStore
{
  public:
    // Frames, records and markers: the worker adds and commits unlocked, readers need no lock.
    ItemStore items;

    // The host's lock, for what its threads share: on a line of its own, away from the counters
    // the output threads poll.
    alignas( 64 ) std::mutex mutex;
    std::vector<Channel> bubbleChannels;
    std::vector<std::pair<U64, U64>> progress; // the first cProgressKept calls

    // An export calls for progress once per frame: past the calls kept, a call takes no lock.
    std::atomic<U64> progressCalls{ 0 }; // every call so far
    std::atomic<U64> cancelAtCall{ 0 };  // the call that asks the export to stop; 0 for none
    std::atomic<U64> lastCompleted{ 0 }; // frames the latest progress call reported done

    // The calling thread's result strings. Each thread that asks for texts has its own, so
    // that requests on several threads neither mix nor wait for each other; the lock is taken
    // only when a thread first meets these results.
    ResultTexts& Texts()
    {
        thread_local U64 tStore = 0;
        thread_local ResultTexts* tTexts = nullptr;
        if( tStore != mId )
        {
            std::lock_guard<std::mutex> lock( mutex );
            std::unique_ptr<ResultTexts>& texts = mTexts[ std::this_thread::get_id() ];
            if( !texts )
                texts = std::make_unique<ResultTexts>();
            tTexts = texts.get();
            tStore = mId;
        }
        return *tTexts;
    }

  private:
    // Unlike an address, never the same for two stores of a process.
    static U64 NextId()
    {
        static std::atomic<U64> next{ 1 };
        return next.fetch_add( 1 );
    }
    const U64 mId = NextId();
    std::unordered_map<std::thread::id, std::unique_ptr<ResultTexts>> mTexts; // under the lock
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
    standin::ResultTexts& texts = mStore->Texts();
    texts.text.clear();
    texts.ends.clear();
}

void AnalyzerResults::AddResultString( const char* str1, const char* str2, const char* str3, const char* str4,
                                       const char* str5, const char* str6 )
{
    standin::ResultTexts& texts = mStore->Texts();
    for( const char* part : { str1, str2, str3, str4, str5, str6 } )
        if( part != nullptr )
            texts.text += part;
    texts.ends.push_back( texts.text.size() );
}

bool AnalyzerResults::UpdateExportProgressAndCheckForCancel( U64 completed_frames, U64 total_frames )
{
    const U64 call = mStore->progressCalls.fetch_add( 1, std::memory_order_relaxed ) + 1;
    // Enough to check an export's progress; an export of millions of frames is only counted.
    if( call <= standin::cProgressKept )
    {
        std::lock_guard<std::mutex> lock( mStore->mutex );
        mStore->progress.emplace_back( completed_frames, total_frames );
    }
    mStore->lastCompleted.store( completed_frames, std::memory_order_relaxed );
    const U64 cancelAt = mStore->cancelAtCall.load( std::memory_order_relaxed );
    return cancelAt != 0 && call >= cancelAt;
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
    const standin::ResultTexts& texts = mStore->Texts();
    for( size_t i = 0; i < texts.ends.size(); ++i )
        visit( texts.At( i ) );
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

void AnalyzerResults::HostKeep( bool frames_v2, bool markers )
{
    mStore->items.Keep( frames_v2, markers );
}

void AnalyzerResults::HostCountRecords( const std::vector<standin::RecordCount>& counts )
{
    mStore->items.CountRecords( counts );
}

void AnalyzerResults::HostWatchMarkers( const standin::MarkerWatch& watch, AnalyzerChannelData* probe )
{
    mStore->items.WatchMarkers( watch, probe );
}

U64 AnalyzerResults::HostCountedRecords( size_t count )
{
    return mStore->items.CountedRecords( count );
}

void AnalyzerResults::HostCancelExportAfter( U64 progress_calls )
{
    // Counted from the calls made so far.
    mStore->cancelAtCall.store( progress_calls == 0 ? 0 : mStore->progressCalls.load() + progress_calls );
}

std::vector<std::pair<U64, U64>> AnalyzerResults::HostExportProgress()
{
    std::lock_guard<std::mutex> lock( mStore->mutex );
    return mStore->progress;
}

U64 AnalyzerResults::HostExportCompleted()
{
    return mStore->lastCompleted.load( std::memory_order_relaxed );
}
