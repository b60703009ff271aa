#pragma once
// The host's side of one analyzer: the capture it is fed, the worker thread that decodes it,
// and what the worker hands back. Only the stand-in host and tests use this header.
#include "../AnalyzerResults.h"
#include "../AnalyzerTypes.h"
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Analyzer;
class AnalyzerSettings;
class AnalyzerResults;
class AnalyzerChannelData;

namespace standin
{
class ChannelStore;

class Session
{
  public:
    explicit Session( Analyzer& analyzer );
    ~Session();

    // ---- capture set-up, before StartWorker ----
    void SetSampleRate( U64 sample_rate_hz );
    void SetTriggerSample( U64 trigger_sample );
    void SetSimulationSampleRate( U32 sample_rate_hz );
    // Declares a channel of the capture and its level at sample 0.
    void AddChannel( const Channel& channel, BitState initial_level );

    // ---- feeding, before or while the worker runs ----
    // Appends a transition (a level change) at the sample; samples rise per channel, and
    // lie at or after the end of what was delivered so far.
    void AddTransition( const Channel& channel, U64 sample );
    // The same, by the channel's place in the session (ChannelSlot), so that a host feeding
    // many transitions finds each channel once.
    size_t ChannelSlot( const Channel& channel ) const;
    void AddTransitionAt( size_t slot, U64 sample );
    // Makes everything below end_sample visible to the worker.
    void Deliver( U64 end_sample );
    // No more data will come; everything added so far is delivered.
    void Complete();

    // ---- back-pressure, for a host that streams the capture while the worker runs ----
    // How many added transitions (summed over the channels) the worker may leave unconsumed
    // before WaitForRoom holds the host back. 1 Mi unless set: about 70 ms of decoding, enough
    // to keep the worker fed, and 8 MB rather than a growing share of the memory.
    void SetBufferLimit( U64 transitions );
    // Called after Deliver. True once fewer than the limit are unconsumed, or the worker waits
    // for data not delivered yet (only the host can end that), has parked or ended, or was not
    // started; false on timeout, for the host to look at WorkerProgress and call again.
    bool WaitForRoom( std::chrono::milliseconds timeout );
    // Rises with every transition the worker's cursors move past, and whenever it moves on in
    // the delivered data; a watchdog takes a value that stays still as a decoder that no
    // longer advances.
    U64 WorkerProgress();
    // The channels the worker moves first, together from edge to edge, as a bus decoder moves
    // clock and data: it reads any other channel only where all of them stand, now or later
    // at an edge of one of them (extra lanes sampled where clock and data stand). Each other
    // channel's cursor then follows the point they have reached, and its transitions behind
    // it, or wholly before their next edge, are handed back, so that a channel the worker
    // never reads is not held whole; a cursor so moved answers as if the worker had advanced
    // it there. None by default: every channel keeps its transitions until its own cursor
    // passes them. Before StartWorker.
    void SetLeadChannels( const std::vector<Channel>& channels );
    // Storage blocks of transitions in use, over all channels (to check they are handed back).
    size_t TransitionBlocksHeld() const;

    // ---- the worker ----
    void StartWorker();
    // Waits until the worker waits for data at the end of the complete capture (every
    // frame that can be produced is committed) or has ended. False on timeout.
    bool WaitUntilParked( std::chrono::milliseconds timeout );
    bool WorkerParked();
    // True once WorkerThread has returned or thrown (not while it waits).
    bool WorkerEnded();
    // What ended the worker other than KillThread (an exception's text), empty if none.
    std::string WorkerFailure();
    // Whether that was an allocation that failed (std::bad_alloc, whose text names only its type).
    bool WorkerOutOfMemory();
    // Stops the worker: wakes every waiting cursor call and joins. From any thread, as often
    // as asked: the worker is joined once, a second caller waiting for the first.
    void KillThread();
    // Asks the worker to stop, from any thread, without waiting: it ends at its next cursor
    // call. Before or after StartWorker.
    void RequestStop();
    bool StopRequested();

    // Whether the plug-in's results keep FrameV2 records and markers: both unless a host that
    // reads neither says so (the host application shows them). Applies to the results attached
    // now and later; before StartWorker.
    void KeepResults( bool frames_v2, bool markers );
    // Counts FrameV2 records added, kept or not, by their keys (see RecordCount), so that a
    // host may tell of them without keeping them (at most 8 counts of 8 keys in all). Applies
    // as KeepResults does.
    void CountRecords( const std::vector<RecordCount>& counts );
    // Watches the markers that the plug-in adds on a channel, kept or not, on the worker
    // thread (see MarkerWatch). Applies as KeepResults does.
    void WatchMarkers( const MarkerWatch& watch );

    // ---- what the plug-in registered ----
    AnalyzerSettings* Settings() const { return mSettings; }
    AnalyzerResults* Results() const { return mResults; }
    bool FrameV2Requested() const { return mFrameV2; }

    // ---- plug-in side, used by Analyzer ----
    void AttachSettings( AnalyzerSettings* settings ) { mSettings = settings; }
    void AttachResults( AnalyzerResults* results );
    void RequestFrameV2() { mFrameV2 = true; }
    U64 SampleRate() const { return mSampleRate; }
    U64 TriggerSample() const { return mTrigger; }
    U32 SimulationSampleRate() const { return mSimulationSampleRate; }
    AnalyzerChannelData* ChannelData( const Channel& channel );

  private:
    void RecordFailure( const char* what, bool outOfMemory = false );
    void ApplyWatch();

    struct Impl;
    Analyzer& mAnalyzer;
    std::unique_ptr<Impl> mImpl;
    AnalyzerSettings* mSettings = nullptr;
    AnalyzerResults* mResults = nullptr;
    bool mFrameV2 = false;
    bool mKeepFramesV2 = true;
    bool mKeepMarkers = true;
    std::vector<RecordCount> mCounts;
    MarkerWatch mWatch;
    U64 mSampleRate = 0;
    U64 mTrigger = 0;
    U32 mSimulationSampleRate = 10000000;
};

// Every frame the calling thread reads through AnalyzerResults::GetFrame from now on adds one
// to the counter (null: none is counted); a host watches a plug-in's export by it.
void CountFramesRead( std::atomic<U64>* counter );

// Every text given to AnalyzerHelpers::Assert so far (and clears the record).
std::vector<std::string> TakeAssertions();
// Whether Assert also writes its text to standard error (the default); a host that reports
// the record itself turns this off.
void EchoAssertions( bool echo );
}
