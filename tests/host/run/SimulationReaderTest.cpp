// The simulation streamed in steps: the very traffic of one request, and its errors.
#include "SimulationReader.h"
#include "ReaderTestSupport.h"
#include "RunDecoder.h"
#include "core/I3cAnalyzer.h"
#include <gtest/gtest.h>
#include <cstdlib>

namespace
{
// The traffic of one request, from the unseeded start of the plug-in's random numbers, as in a
// fresh process.
Capture WholeSimulation( U64 samples, U32 rate )
{
    std::srand( 1 );
    return SimulateCapture( samples, rate, TestDecodeOptions() );
}

// How many lines a plug-in of the test simulates: none, or SDA alone.
size_t gSimulatedLines = 0;

class FewLines : public I3cAnalyzer
{
  public:
    U32 GenerateSimulationData( U64, U32 rate, SimulationChannelDescriptor** channels ) override
    {
        if( mGroup.GetCount() < gSimulatedLines )
            mGroup.Add( Channel( 0, 0 ), rate, BIT_HIGH );
        *channels = mGroup.GetArray();
        return mGroup.GetCount();
    }

  private:
    SimulationChannelDescriptorGroup mGroup;
};

const LinkedPlugin cFewLines = { GetAnalyzerName, []() -> Analyzer* { return new FewLines; },
                                 []( Analyzer* analyzer ) { delete analyzer; } };
}

TEST( SimulationReaderTest, StepsMakeTheTrafficOfOneRequest )
{
    struct Case
    {
        U64 samples;
        U32 rate;
        size_t stepEdges; // 1: a step for every cycle of the traffic
        std::vector<size_t> channels;
    };
    std::vector<Case> cases = {
        { 1, 2000000, 0, { 0, 1 } },
        { 20000000, 2000000, 0, { 0, 1 } },
        { 20000000, 2000000, 1, { 1, 0 } },
        { 3000001, 7000000, 100, { 1 } },
        { 50000000, 250000000, 0, { 0, 1 } },
        { 40000000, 4294967295u, 1000, { 0, 1 } },
    };
    // Needs traffic: a few hundred thousand changes in the longer cases.
    const Capture longer = WholeSimulation( 20000000, 2000000 );
    ASSERT_GT( longer.channels[ 1 ].transitions.size(), 100000u );
    // The last sample asked for falls on a change, which is not in the run.
    for( size_t stepEdges : { 0u, 1u } )
        cases.push_back( { longer.channels[ 1 ].transitions[ 50000 ], 2000000, stepEdges, { 0, 1 } } );

    for( const Case& c : cases )
    {
        SCOPED_TRACE( std::to_string( c.samples ) + " samples at " + std::to_string( c.rate ) + " Hz, steps of " +
                      std::to_string( c.stepEdges ) );
        const Capture whole = WholeSimulation( c.samples, c.rate );
        std::srand( 1 );
        const std::unique_ptr<CaptureReader> reader = OpenSimulation( c.samples, c.rate, TestDecodeOptions(), c.stepEdges );
        reader->SetReachedStep( 97 );
        const CaptureSummary& summary = reader->Summary();
        EXPECT_EQ( summary.source, "the simulation" );
        EXPECT_EQ( summary.sampleRate, c.rate );
        EXPECT_EQ( summary.endSample, c.samples );
        ASSERT_EQ( summary.channels.size(), 2u );
        RecordingSink sink( c.channels.size() );
        reader->Stream( c.channels, sink );
        EXPECT_EQ( sink.LastReached(), c.samples );
        EXPECT_TRUE( summary.edgesCounted );
        for( size_t slot = 0; slot < c.channels.size(); ++slot )
        {
            const CaptureChannel& expected = whole.channels[ c.channels[ slot ] ];
            const ChannelSummary& channel = summary.channels[ c.channels[ slot ] ];
            EXPECT_EQ( channel.name, expected.name );
            EXPECT_EQ( channel.initial, expected.initial );
            EXPECT_EQ( channel.edges, expected.transitions.size() );
            EXPECT_TRUE( sink.transitions[ slot ] == expected.transitions ) << expected.name;
        }
    }
}

TEST( SimulationReaderTest, ARunThatCannotBeSimulatedIsRefusedBeforeItStarts )
{
    DecodeOptions fewLines = TestDecodeOptions();
    fewLines.linkedPlugin = &cFewLines;
    const struct
    {
        U64 samples;
        U32 rate;
        size_t lines; // of the test's plug-in; the real one's otherwise
        std::string message;
        int exitCode;
    } cases[] = {
        { 0, 10000000, 2, "the simulation needs at least one sample", 2 },
        { 1000, 1999999, 2, "simulation sample rate 1999999 Hz is below the plug-in's minimum of 2000000 Hz", 2 },
        { 1000, 10000000, 0, "the plug-in simulated no SDA and SCL channels", 1 },
        { 1000, 10000000, 1, "the plug-in simulated no SDA and SCL channels", 1 },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.message );
        gSimulatedLines = c.lines;
        try
        {
            OpenSimulation( c.samples, c.rate, c.lines < 2 ? fewLines : TestDecodeOptions() );
            ADD_FAILURE() << "simulated";
        }
        catch( const HostError& error )
        {
            EXPECT_EQ( error.what(), c.message );
            EXPECT_EQ( error.ExitCode(), c.exitCode );
        }
    }
}
