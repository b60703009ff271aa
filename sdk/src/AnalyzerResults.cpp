#include "AnalyzerResults.h"
#include "Texts.h"
#include <deque>
#include <mutex>

Frame::Frame()
    : mStartingSampleInclusive( 0 ), mEndingSampleInclusive( 0 ), mData1( 0 ), mData2( 0 ), mType( 0 ), mFlags( 0 )
{
}

void FrameV2::AddString( const char* key, const char* value )
{
    Field field{ Field::String, standin::TextOf( key ), standin::TextOf( value ) };
    mFields.push_back( std::move( field ) );
}

void FrameV2::AddByte( const char* key, U8 value )
{
    Field field{ Field::Byte, standin::TextOf( key ), std::string() };
    field.integer = value;
    mFields.push_back( std::move( field ) );
}

void FrameV2::AddInteger( const char* key, S64 value )
{
    Field field{ Field::Integer, standin::TextOf( key ), std::string() };
    field.integer = value;
    mFields.push_back( std::move( field ) );
}

void FrameV2::AddBoolean( const char* key, bool value )
{
    Field field{ Field::Boolean, standin::TextOf( key ), std::string() };
    field.integer = value ? 1 : 0;
    mFields.push_back( std::move( field ) );
}

void FrameV2::AddDouble( const char* key, double value )
{
    Field field{ Field::Double, standin::TextOf( key ), std::string() };
    field.real = value;
    mFields.push_back( std::move( field ) );
}

namespace standin
{
class ResultStore
{
  public:
    // Worker side, unlocked: only the worker adds and commits.
    std::vector<Frame> pendingFrames;
    std::vector<StoredFrameV2> pendingFramesV2;
    std::vector<StoredMarker> pendingMarkers;
    U64 committedFrameCount = 0;

    // Shared with the host's threads. Deques: appending never moves what is stored, so a
    // commit holds the lock only briefly however many frames there are.
    std::mutex mutex;
    std::deque<Frame> frames;
    std::deque<StoredFrameV2> framesV2;
    std::deque<StoredMarker> markers;
    std::vector<std::string> resultStrings;
    std::vector<Channel> bubbleChannels;
    U64 cancelAfter = 0;
    U64 callsCounted = 0; // progress calls since the cancel limit was set
    std::vector<std::pair<U64, U64>> progress;
};
}

AnalyzerResults::AnalyzerResults() : mStore( new standin::ResultStore )
{
}

AnalyzerResults::~AnalyzerResults() = default;

void AnalyzerResults::AddMarker( U64 sample_number, MarkerType marker_type, const Channel& channel )
{
    mStore->pendingMarkers.push_back( standin::StoredMarker{ sample_number, int( marker_type ), channel } );
}

U64 AnalyzerResults::AddFrame( const Frame& frame )
{
    mStore->pendingFrames.push_back( frame );
    return mStore->committedFrameCount + mStore->pendingFrames.size() - 1;
}

void AnalyzerResults::AddFrameV2( const FrameV2& frame, const char* type, U64 starting_sample, U64 ending_sample )
{
    mStore->pendingFramesV2.push_back(
        standin::StoredFrameV2{ standin::TextOf( type ), starting_sample, ending_sample, frame } );
}

void AnalyzerResults::CommitResults()
{
    standin::ResultStore& store = *mStore;
    {
        std::lock_guard<std::mutex> lock( store.mutex );
        store.frames.insert( store.frames.end(), store.pendingFrames.begin(), store.pendingFrames.end() );
        for( auto& frame : store.pendingFramesV2 )
            store.framesV2.push_back( std::move( frame ) );
        store.markers.insert( store.markers.end(), store.pendingMarkers.begin(), store.pendingMarkers.end() );
    }
    store.committedFrameCount += store.pendingFrames.size();
    store.pendingFrames.clear();
    store.pendingFramesV2.clear();
    store.pendingMarkers.clear();
}

U64 AnalyzerResults::GetNumFrames()
{
    std::lock_guard<std::mutex> lock( mStore->mutex );
    return mStore->frames.size();
}

Frame AnalyzerResults::GetFrame( U64 frame_index )
{
    std::lock_guard<std::mutex> lock( mStore->mutex );
    if( frame_index >= mStore->frames.size() )
        return Frame();
    return mStore->frames[ frame_index ];
}

void AnalyzerResults::ClearResultStrings()
{
    std::lock_guard<std::mutex> lock( mStore->mutex );
    mStore->resultStrings.clear();
}

void AnalyzerResults::AddResultString( const char* str1, const char* str2, const char* str3, const char* str4,
                                       const char* str5, const char* str6 )
{
    std::string text;
    for( const char* part : { str1, str2, str3, str4, str5, str6 } )
        if( part != nullptr )
            text += part;
    std::lock_guard<std::mutex> lock( mStore->mutex );
    mStore->resultStrings.push_back( std::move( text ) );
}

bool AnalyzerResults::UpdateExportProgressAndCheckForCancel( U64 completed_frames, U64 total_frames )
{
    std::lock_guard<std::mutex> lock( mStore->mutex );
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

std::vector<standin::StoredMarker> AnalyzerResults::HostMarkers()
{
    std::lock_guard<std::mutex> lock( mStore->mutex );
    return { mStore->markers.begin(), mStore->markers.end() };
}

std::vector<standin::StoredFrameV2> AnalyzerResults::HostFramesV2()
{
    std::lock_guard<std::mutex> lock( mStore->mutex );
    return { mStore->framesV2.begin(), mStore->framesV2.end() };
}

std::vector<std::string> AnalyzerResults::HostResultStrings()
{
    std::lock_guard<std::mutex> lock( mStore->mutex );
    return mStore->resultStrings;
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
