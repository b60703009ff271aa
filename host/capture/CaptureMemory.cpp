// A capture already in memory, read through the same interface as a file: the tests' captures
// and the simulation held whole are fed exactly as files are.
#include "CaptureReader.h"
#include <algorithm>

namespace
{
class MemoryReader : public CaptureReader
{
  public:
    MemoryReader( const Capture& capture, U64 chunkSamples ) : mCapture( capture ), mChunk( chunkSamples )
    {
        CheckCapture( capture );
        mSummary.source = capture.source;
        mSummary.timeColumn = capture.timeColumn;
        mSummary.sampleRate = capture.sampleRate;
        // The rate and grid come with the capture itself, so nothing is derived from times and the
        // merged, collapsed and crowded counts stay 0.
        mSummary.rateOrigin = RateOrigin::File;
        mSummary.endSample = capture.endSample;
        mSummary.triggerSample = capture.triggerSample;
        for( const CaptureChannel& channel : capture.channels )
        {
            ChannelSummary summary;
            summary.name = channel.name;
            summary.initial = channel.initial;
            // Every stored transition becomes an edge, since the samples are used exactly as
            // given.
            summary.edges = channel.transitions.size();
            mSummary.channels.push_back( summary );
        }
    }

    void Stream( const std::vector<size_t>& channels, TransitionSink& sink ) override
    {
        const U64 end = mCapture.endSample;
        // With chunk 0 the whole capture is one chunk. The max with 1 keeps the step nonzero for
        // an empty capture, which then gets a single Reached(0).
        const U64 chunk = mChunk != 0 ? mChunk : std::max<U64>( end, 1 );
        std::vector<size_t> next( channels.size(), 0 );
        U64 reached = 0;
        do
        {
            // Written as a difference so that reached + chunk cannot overflow near the U64 limit.
            // For example, end 10 with chunk 4 reaches 4, 8, then 10.
            reached = end - reached > chunk ? reached + chunk : end;
            // Within a chunk, changes go out in sample order across the channels.
            for( ;; )
            {
                size_t slot = channels.size();
                // Only changes strictly below reached go out in this chunk. On a tie the lower
                // slot goes first, because the comparison is strict.
                U64 earliest = reached;
                for( size_t s = 0; s < channels.size(); ++s )
                {
                    const std::vector<U64>& transitions = mCapture.channels[ channels[ s ] ].transitions;
                    if( next[ s ] < transitions.size() && transitions[ next[ s ] ] < earliest )
                    {
                        earliest = transitions[ next[ s ] ];
                        slot = s;
                    }
                }
                // No channel has a change left below reached, so this chunk is done.
                if( slot == channels.size() )
                    break;
                sink.Transition( slot, earliest );
                ++next[ slot ];
            }
            // The do-while calls Reached at least once, even when endSample is 0.
            sink.Reached( reached );
        } while( reached < end );
    }

  private:
    const Capture& mCapture;
    U64 mChunk;
};
}

std::unique_ptr<CaptureReader> MemoryCapture( const Capture& capture, U64 chunkSamples )
{
    return std::make_unique<MemoryReader>( capture, chunkSamples );
}
