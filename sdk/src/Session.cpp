/*
 * Holds a capture's channel stores and their cursors, feeds the host's transitions into them, and
 * runs the analyzer's WorkerThread on a thread of its own. Channels, lead channels and what the
 * results keep, count and watch must be set before StartWorker, and their setters throw once the
 * worker has started. These result settings are also kept here and replayed onto results attached
 * later, so attaching may come before or after them. The worker reads the feed the host delivers
 * or completes; its end, stop requests and parking all pass through the feed, and its failure text
 * is kept under a mutex.
 */
#include "standin/Session.h"
#include "Analyzer.h"
#include "AnalyzerChannelData.h"
#include "AnalyzerResults.h"
#include "BlockPool.h"
#include "ChannelStore.h"
#include "Feed.h"
#include "Followers.h"
#include "WorkerStop.h"
#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <unordered_map>

namespace standin
{
namespace
{
// A capture may have tens of thousands of channels with large, sparse indices.
struct ChannelHash
{
    size_t operator()( const Channel& channel ) const
    {
        // Multiplies the device id by an odd constant, folds in index and type (type in the low
        // bit, index shifted above it) together with a shifted copy of the key, then multiplies
        // again so the low bits the buckets use depend on every field.
        U64 key = channel.mDeviceId * 0x9E3779B97F4A7C15ull;
        key ^= ( U64( channel.mChannelIndex ) << 1 | U64( channel.mDataType ) ) + ( key >> 29 );
        return size_t( key * 0xBF58476D1CE4E5B9ull );
    }
};
}

struct Session::Impl
{
    Feed feed;
    BlockPool pool; // outlives the stores, which hand their blocks back
    // Stores and cursors never move once made: the worker keeps their addresses.
    std::vector<std::unique_ptr<ChannelStore>> stores;
    std::vector<std::unique_ptr<AnalyzerChannelData>> cursors;
    std::unordered_map<Channel, size_t, ChannelHash> byChannel;
    std::vector<Channel> leads;
    Followers followers;
    size_t lastFed = 0; // the channel of the previous AddTransition, tried first
    U64 appended = 0;   // host side: transitions added over all channels
    // Default of 2^20 = 1048576 transitions in flight; SetBufferLimit raises a zero to 1.
    U64 bufferLimit = U64( 1 ) << 20;
    std::thread worker;
    std::mutex joinMutex; // held while the worker is joined
    bool started = false;
    std::mutex failureMutex;
    std::string failure;
    bool outOfMemory = false; // under failureMutex

    // Answers stores.size() for a channel not added, which callers test as "not found".
    size_t Find( const Channel& channel ) const
    {
        const auto found = byChannel.find( channel );
        return found == byChannel.end() ? stores.size() : found->second;
    }
};

Session::Session( Analyzer& analyzer ) : mAnalyzer( analyzer ), mImpl( new Impl )
{
}

Session::~Session()
{
    // Stops and joins the worker first, as the worker may still use the analyzer and the stores
    // this session owns.
    KillThread();
    // Only when the session is destroyed on its own worker thread: it cannot join itself.
    if( mImpl->worker.joinable() )
        mImpl->worker.detach();
}

void Session::KeepResults( bool frames_v2, bool markers )
{
    if( mImpl->started )
        throw std::logic_error( "what the results keep must be set before the worker starts" );
    mKeepFramesV2 = frames_v2;
    mKeepMarkers = markers;
    // Forwarded only to results already attached; AttachResults replays the stored values
    // otherwise.
    if( mResults != nullptr )
        mResults->HostKeep( frames_v2, markers );
}

void Session::CountRecords( const std::vector<RecordCount>& counts )
{
    if( mImpl->started )
        throw std::logic_error( "what the results count must be set before the worker starts" );
    mCounts = counts;
    if( mResults != nullptr )
        mResults->HostCountRecords( counts );
}

void Session::WatchMarkers( const MarkerWatch& watch )
{
    if( mImpl->started )
        throw std::logic_error( "what the results watch must be set before the worker starts" );
    mWatch = watch;
    ApplyWatch();
}

// Again once the worker starts, when every channel, the probe among them, has its cursor.
void Session::ApplyWatch()
{
    // ChannelData gives null for a probe that was never added, which the store treats as a probe
    // held high.
    if( mResults != nullptr )
        mResults->HostWatchMarkers( mWatch, ChannelData( mWatch.probe ) );
}

void Session::AttachResults( AnalyzerResults* results )
{
    mResults = results;
    if( results != nullptr )
    {
        // Replays every setting made so far, so the order of AttachResults and the setters does
        // not matter.
        results->HostKeep( mKeepFramesV2, mKeepMarkers );
        results->HostCountRecords( mCounts );
        ApplyWatch();
    }
}

void Session::SetSampleRate( U64 sample_rate_hz )
{
    mSampleRate = sample_rate_hz;
}

void Session::SetTriggerSample( U64 trigger_sample )
{
    mTrigger = trigger_sample;
}

void Session::SetSimulationSampleRate( U32 sample_rate_hz )
{
    mSimulationSampleRate = sample_rate_hz;
}

void Session::AddChannel( const Channel& channel, BitState initial_level )
{
    if( mImpl->started )
        throw std::logic_error( "channels must be added before the worker starts" );
    if( mImpl->Find( channel ) != mImpl->stores.size() )
        throw std::invalid_argument( "channel added twice" );
    mImpl->stores.push_back( std::make_unique<ChannelStore>( channel, initial_level, mImpl->feed, mImpl->pool ) );
    mImpl->cursors.push_back( std::make_unique<AnalyzerChannelData>( mImpl->stores.back().get() ) );
    mImpl->byChannel.emplace( channel, mImpl->stores.size() - 1 );
}

void Session::AddTransition( const Channel& channel, U64 sample )
{
    // Tries the channel fed last before the hash lookup; a stale index (past the stores) or
    // another channel falls back to ChannelSlot, which throws for an unknown channel.
    size_t index = mImpl->lastFed;
    if( index >= mImpl->stores.size() || mImpl->stores[ index ]->GetChannel() != channel )
    {
        index = ChannelSlot( channel );
        mImpl->lastFed = index;
    }
    AddTransitionAt( index, sample );
}

size_t Session::ChannelSlot( const Channel& channel ) const
{
    const size_t index = mImpl->Find( channel );
    if( index == mImpl->stores.size() )
        throw std::invalid_argument( "transition on a channel the capture does not have" );
    return index;
}

void Session::AddTransitionAt( size_t slot, U64 sample )
{
    if( slot >= mImpl->stores.size() )
        throw std::invalid_argument( "transition on a channel the capture does not have" );
    mImpl->stores[ slot ]->AddTransition( sample );
    // Counts every transition across channels; WaitForRoom compares this count with the buffer
    // limit.
    ++mImpl->appended;
}

void Session::Deliver( U64 end_sample )
{
    mImpl->feed.Deliver( end_sample );
}

void Session::Complete()
{
    U64 end = 0;
    // The latest end of transitions over all stores; with no channels the feed completes at 0.
    for( const auto& store : mImpl->stores )
        end = std::max( end, store->EndOfTransitions() );
    mImpl->feed.Complete( end );
}

void Session::SetBufferLimit( U64 transitions )
{
    mImpl->bufferLimit = std::max<U64>( transitions, 1 );
}

bool Session::WaitForRoom( std::chrono::milliseconds timeout )
{
    if( !mImpl->started )
        return true; // nothing would consume: holding the host back could only hang it
    return mImpl->feed.WaitForRoom( mImpl->appended, mImpl->bufferLimit, timeout );
}

U64 Session::WorkerProgress()
{
    // A progress hint: relaxed loads of each cursor's passed count plus the feed's view moves, not
    // a synchronizing value.
    U64 progress = mImpl->feed.ViewMoves();
    for( const auto& cursor : mImpl->cursors )
        progress += cursor->mPassed.load( std::memory_order_relaxed );
    return progress;
}

void Session::SetLeadChannels( const std::vector<Channel>& channels )
{
    if( mImpl->started )
        throw std::logic_error( "lead channels must be set before the worker starts" );
    mImpl->leads = channels;
}

size_t Session::TransitionBlocksHeld() const
{
    return mImpl->pool.Held();
}

void Session::StartWorker()
{
    if( mImpl->started )
        throw std::logic_error( "the worker was already started" );
    std::vector<AnalyzerChannelData*> leads, others;
    for( size_t i = 0; i < mImpl->stores.size(); ++i )
    {
        const Channel& channel = mImpl->stores[ i ]->GetChannel();
        // A channel is a lead when it is in the list SetLeadChannels gave; a listed channel the
        // capture lacks matches nothing.
        const bool lead = std::find( mImpl->leads.begin(), mImpl->leads.end(), channel ) != mImpl->leads.end();
        ( lead ? leads : others ).push_back( mImpl->cursors[ i ].get() );
    }
    // With no lead matched, followers are never set and every cursor stays among the others.
    if( !leads.empty() )
        mImpl->followers.Set( leads, others );
    // Runs again here because the probe's cursor is looked up by channel, and every channel has
    // one by now.
    ApplyWatch();
    // Started only once the thread is: a worker that could not be started may be started again.
    mImpl->worker = std::thread( [ this ] {
        try
        {
            mAnalyzer.WorkerThread();
        }
        catch( const WorkerStop& )
        {
            // KillThread: the normal end of a worker.
        }
        catch( const std::bad_alloc& e )
        {
            RecordFailure( e.what(), true );
        }
        catch( const std::exception& e )
        {
            RecordFailure( e.what() );
        }
        catch( ... )
        {
            // Left to escape, it would end the whole host process.
            RecordFailure( "an exception of unknown type" );
        }
        // Reached after a normal end, a stop and every caught failure alike, so WorkerEnded turns
        // true in each case.
        mImpl->feed.MarkEnded();
    } );
    mImpl->started = true;
}

void Session::RecordFailure( const char* what, bool outOfMemory )
{
    // An empty text would read as "no failure".
    std::lock_guard<std::mutex> lock( mImpl->failureMutex );
    // A later failure replaces an earlier one: only the latest text and its out-of-memory flag are
    // kept.
    mImpl->failure = what != nullptr && *what != '\0' ? what : "an exception without a message";
    mImpl->outOfMemory = outOfMemory;
}

bool Session::WaitUntilParked( std::chrono::milliseconds timeout )
{
    // Nothing can park before the worker starts, so this answers false at once instead of waiting
    // out the timeout.
    if( !mImpl->started )
        return false;
    return mImpl->feed.WaitParked( timeout );
}

bool Session::WorkerParked()
{
    return mImpl->started && mImpl->feed.IsParked();
}

bool Session::WorkerEnded()
{
    return mImpl->started && mImpl->feed.IsEnded();
}

std::string Session::WorkerFailure()
{
    std::lock_guard<std::mutex> lock( mImpl->failureMutex );
    return mImpl->failure;
}

bool Session::WorkerOutOfMemory()
{
    std::lock_guard<std::mutex> lock( mImpl->failureMutex );
    return mImpl->outOfMemory;
}

void Session::KillThread()
{
    if( !mImpl->started )
        return;
    // Requested before taking the lock, so a worker blocked on the feed can leave while another
    // caller is already joining.
    mImpl->feed.RequestStop();
    std::lock_guard<std::mutex> lock( mImpl->joinMutex );
    // Skipped on the worker's own thread, which cannot join itself; the destructor then detaches
    // it.
    if( mImpl->worker.joinable() && mImpl->worker.get_id() != std::this_thread::get_id() )
        mImpl->worker.join();
}

void Session::RequestStop()
{
    mImpl->feed.RequestStop();
}

bool Session::StopRequested()
{
    return mImpl->feed.IsStopping();
}

AnalyzerChannelData* Session::ChannelData( const Channel& channel )
{
    const size_t index = mImpl->Find( channel );
    // Null for a channel the capture does not have.
    return index == mImpl->stores.size() ? nullptr : mImpl->cursors[ index ].get();
}
}
