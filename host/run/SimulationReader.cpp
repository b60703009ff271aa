/*
 * Turns the plug-in's simulation into capture data, with SDA on channel 0 and SCL on channel 1.
 * SimulationReader asks GenerateSimulationData for rising sample targets and merges both lines'
 * transitions in sample order into a TransitionSink. It drops the transitions it has handed over
 * before the next request, and resizes its step so each request makes about stepEdges changes.
 * SimulateCapture makes every sample in one request and builds a whole Capture from it.
 */
#include "SimulationReader.h"
#include "CaptureBuilder.h"
#include "PluginRun.h"
#include <SimulationChannelDescriptor.h>
#include <array>
#include <algorithm>
#include <string>
#include <vector>

namespace
{
// The lines the simulation drives, by their place in the run: SDA, then SCL.
constexpr size_t cLines = 2;
const char* const cLineNames[ cLines ] = { "SDA", "SCL" };

// The rate asked for, or the simulation's default.
U32 RateOf( U32 sampleRate )
{
    // Zero picks 10,000,000 Hz, which SimulationRun then checks against the plug-in's minimum like
    // any other rate.
    return sampleRate != 0 ? sampleRate : 10000000;
}

// An analyzer set up to simulate, its SDA on channel 0 and its SCL on channel 1.
std::unique_ptr<PluginRun> SimulationRun( U64 samples, U32 sampleRate, const DecodeOptions& options )
{
    if( samples == 0 )
        throw HostError( "the simulation needs at least one sample", 2 );
    auto run = std::make_unique<PluginRun>( options );
    const U32 minimum = run->Get().GetMinimumSampleRateHz();
    if( sampleRate < minimum )
        throw HostError( "simulation sample rate " + std::to_string( sampleRate ) + " Hz is below the plug-in's minimum of " +
                             std::to_string( minimum ) + " Hz",
                         2 );
    // These channel numbers must match the HostChannel(0) and HostChannel(1) that SimulatedLines
    // looks for, and the order of cLineNames.
    ChannelPlan plan;
    plan.sda = 0;
    plan.scl = 1;
    run->Configure( options, plan );
    run->Host().SetSimulationSampleRate( sampleRate );
    return run;
}

// The SDA and SCL lines among the descriptors the plug-in answered.
std::array<SimulationChannelDescriptor*, cLines> SimulatedLines( SimulationChannelDescriptor* descriptors, U32 count )
{
    std::array<SimulationChannelDescriptor*, cLines> lines{};
    // Each line takes the first descriptor whose channel matches; later duplicates are ignored. A
    // null list or a zero count leaves both lines empty, which throws below.
    for( U32 i = 0; descriptors != nullptr && i < count; ++i )
        for( size_t line = 0; line < cLines; ++line )
            if( lines[ line ] == nullptr && descriptors[ i ].GetChannel() == HostChannel( int( line ) ) )
                lines[ line ] = &descriptors[ i ];
    if( lines[ 0 ] == nullptr || lines[ 1 ] == nullptr )
        throw HostError( "the plug-in simulated no SDA and SCL channels" );
    return lines;
}

class SimulationReader : public CaptureReader
{
  public:
    // mRate is declared before mRun, so SimulationRun receives the rate after the default has been
    // applied.
    SimulationReader( U64 samples, U32 sampleRate, const DecodeOptions& options, size_t stepEdges )
        : mRate( RateOf( sampleRate ) ), mRun( SimulationRun( samples, mRate, options ) ),
          mStepEdges( stepEdges != 0 ? stepEdges : cStepEdges )
    {
        mSummary.source = "the simulation";
        mSummary.sampleRate = mRate;
        mSummary.rateOrigin = sampleRate != 0 ? RateOrigin::Option : RateOrigin::Simulation;
        mSummary.endSample = samples;
        mSummary.edgesCounted = false; // counted as they are handed over
        // The first step tells the lines' levels at sample 0.
        Request( std::min( samples, mStep ) );
        for( size_t line = 0; line < cLines; ++line )
        {
            ChannelSummary channel;
            channel.name = cLineNames[ line ];
            channel.initial = mLines[ line ]->GetInitialBitState();
            mSummary.channels.push_back( channel );
        }
    }

    void Stream( const std::vector<size_t>& channels, TransitionSink& sink ) override
    {
        const U64 end = mSummary.endSample;
        for( size_t index : channels )
            mSummary.channels[ index ].edges = 0;
        std::vector<size_t> next( channels.size() );
        std::vector<const std::vector<U64>*> made( channels.size() ); // each channel's changes
        U64 handedOver = 0;
        for( ;; )
        {
            // Below the sample that both lines have reached nothing changes any more; once the
            // last sample is asked for, nothing changes at all.
            U64 settled = end;
            // settled is the lower of the two lines' current sample numbers. A line that has run
            // further may still be joined by earlier changes on the other line. Once end has been
            // requested, every transition below end is final.
            if( mRequested < end )
                for( SimulationChannelDescriptor* line : mLines )
                    settled = std::min( settled, line->GetCurrentSampleNumber() );

            // In sample order across the channels, the first channel first at one sample.
            std::fill( next.begin(), next.end(), 0 );
            for( size_t s = 0; s < channels.size(); ++s )
                made[ s ] = &mLines[ channels[ s ] ]->GetTransitions();
            for( ;; )
            {
                size_t slot = channels.size();
                // Starting at settled means only transitions strictly below it are handed over.
                // Because the comparison is strict, at equal samples (SDA at 120, SCL at 120) the
                // lower slot goes first.
                U64 earliest = settled;
                for( size_t s = 0; s < channels.size(); ++s )
                    if( next[ s ] < made[ s ]->size() && ( *made[ s ] )[ next[ s ] ] < earliest )
                    {
                        earliest = ( *made[ s ] )[ next[ s ] ];
                        slot = s;
                    }
                if( slot == channels.size() )
                    break;
                // After mReachedStep transitions, the sink learns the sample of the next one
                // before receiving it.
                if( handedOver >= mReachedStep )
                {
                    sink.Reached( earliest );
                    handedOver = 0;
                }
                sink.Transition( slot, earliest );
                ++next[ slot ];
                ++mSummary.channels[ channels[ slot ] ].edges;
                ++handedOver;
            }
            sink.Reached( settled );
            if( settled >= end )
                break;
            for( SimulationChannelDescriptor* line : mLines )
            {
                const std::vector<U64>& transitions = line->GetTransitions();
                // Drops the transitions below settled, all of which have been handed over;
                // lower_bound relies on each list being sorted.
                line->DropTransitions(
                    size_t( std::lower_bound( transitions.begin(), transitions.end(), settled ) - transitions.begin() ) );
            }
            // For example, mRequested 65,536, settled 65,000 and step 65,536 give a next target of
            // 131,072, capped at end.
            Request( std::min( end, std::max( mRequested, settled ) + mStep ) );
        }
        mSummary.edgesCounted = true;
    }

  private:
    // Asks for the traffic up to `target`, and sizes the next step by what this one made.
    void Request( U64 target )
    {
        SimulationChannelDescriptor* descriptors = nullptr;
        const U32 count = mRun->Get().GenerateSimulationData( target, mRate, &descriptors );
        mLines = SimulatedLines( descriptors, count );
        mRequested = target;
        size_t made = 0;
        for( SimulationChannelDescriptor* line : mLines )
            made += line->GetTransitions().size();
        // made counts what both lines hold after the request. With stepEdges 65,536, a count of
        // 200,000 (more than 131,072) halves the step, never below 1. A count under 32,768 doubles
        // it, up to endSample.
        if( made > 2 * mStepEdges )
            mStep = std::max<U64>( mStep / 2, 1 );
        else if( made < mStepEdges / 2 )
            mStep = std::min( mStep * 2, mSummary.endSample );
    }

    // A step makes about this many changes: a few hundred kilobytes, held until handed over.
    static constexpr size_t cStepEdges = 65536;
    U32 mRate;
    std::unique_ptr<PluginRun> mRun;
    size_t mStepEdges;
    U64 mStep = 65536; // samples
    U64 mRequested = 0;
    std::array<SimulationChannelDescriptor*, cLines> mLines{};
};
}

std::unique_ptr<CaptureReader> OpenSimulation( U64 samples, U32 sampleRate, const DecodeOptions& options,
                                               size_t stepEdges )
{
    return std::make_unique<SimulationReader>( samples, sampleRate, options, stepEdges );
}

Capture SimulateCapture( U64 samples, U32 sampleRate, const DecodeOptions& options )
{
    sampleRate = RateOf( sampleRate );
    const std::unique_ptr<PluginRun> run = SimulationRun( samples, sampleRate, options );
    SimulationChannelDescriptor* descriptors = nullptr;
    const U32 count = run->Get().GenerateSimulationData( samples, sampleRate, &descriptors );
    const std::array<SimulationChannelDescriptor*, cLines> lines = SimulatedLines( descriptors, count );
    CaptureBuilder builder( { cLineNames[ 0 ], cLineNames[ 1 ] } );
    for( size_t c = 0; c < lines.size(); ++c )
    {
        BitState level = lines[ c ]->GetInitialBitState();
        builder.SetInitial( c, level );
        for( U64 sample : lines[ c ]->GetTransitions() )
        {
            // The transitions are sorted, so the first one at or past samples ends this line.
            if( sample >= samples )
                break;
            level = level == BIT_HIGH ? BIT_LOW : BIT_HIGH;
            builder.Set( c, sample, level );
        }
    }
    Capture capture = builder.Finish( sampleRate, samples );
    capture.source = "the simulation";
    run->Finish();
    return capture;
}
