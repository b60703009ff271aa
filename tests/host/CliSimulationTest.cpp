// The program's --simulate runs: streamed while the worker decodes, with the outputs of the
// whole traffic decoded at once.
#include "CliRun.h"
#include "GridReport.h"
#include "HostRun.h"
#include "Options.h"
#include "RunDecoder.h"
#include "SimulationReader.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>

namespace
{
// Decodes the traffic of the --simulate command line held whole, as one request to the plug-in
// from the unseeded start of its random numbers, into the outputs. Answers the -v line.
std::string DecodeWholeSimulation( const std::vector<std::string>& arguments, const OutputPaths& outputs )
{
    const CommandLine line = ParseCommandLine( arguments );
    DecodeOptions options = line.decode;
    options.pluginPath = I3C_PLUGIN_PATH;
    options.exportPath.clear();
    std::srand( 1 );
    const Capture capture = SimulateCapture( line.simulateSamples, U32( line.sampleRate ), options );
    options.sda = "SDA";
    options.scl = "SCL";
    const std::unique_ptr<CaptureReader> reader = MemoryCapture( capture );
    const ChannelPlan plan = PlanChannels( reader->Summary(), options );
    const RunReport report = DecodeToFiles( *reader, plan, options, outputs );
    // The rate is the option's: the run says so, where a capture in memory has it as its own.
    CaptureSummary summary = reader->Summary();
    summary.rateOrigin = RateOrigin::Option;
    return "i3c-decode: " + DescribeCapture( summary, plan ) + "\n" + cSettingsLine + report.savedSettings + "\n";
}
}

TEST( CliSimulationTest, OutputsAreThoseOfTheTrafficDecodedWhole )
{
    const char* const modes[] = { "sdr", "hdr-ddr", "hdr-bt" };
    const std::pair<const char*, const char*> runs[] = {
        { "20000001", "2000000" }, { "7000000", "3333333" }, { "30000000", "250000000" } };
    const char* const outputs[] = { "export", "bubbles", "table", "markers" };
    for( const char* mode : modes )
        for( const auto& [ samples, rate ] : runs )
        {
            const std::vector<std::string> arguments = { "--simulate", samples, "--sample-rate", rate,
                                                         "--start-mode", mode, "-v" };
            SCOPED_TRACE( std::string( mode ) + ", " + samples + " samples at " + rate + " Hz" );
            ScratchFolder folder;
            std::vector<std::string> streamed = arguments;
            OutputPaths whole;
            std::string* wholePaths[] = { &whole.exportPath, &whole.bubbles, &whole.table, &whole.markers };
            const char* const flags[] = { "-o", "--bubbles", "--table", "--markers" };
            for( size_t n = 0; n < 4; ++n )
            {
                streamed.insert( streamed.end(), { flags[ n ], folder.Path( std::string( outputs[ n ] ) + ".streamed" ) } );
                *wholePaths[ n ] = folder.Path( std::string( outputs[ n ] ) + ".whole" );
            }
            const Outcome outcome = RunProgram( folder, streamed );
            ASSERT_EQ( outcome.exitCode, 0 ) << outcome.err;
            EXPECT_EQ( outcome.err, DecodeWholeSimulation( arguments, whole ) );
            for( const char* output : outputs )
            {
                const std::string expected = ReadFile( folder.Path( std::string( output ) + ".whole" ) );
                EXPECT_TRUE( ReadFile( folder.Path( std::string( output ) + ".streamed" ) ) == expected ) << output;
                // Needs frames in every output.
                EXPECT_GT( std::count( expected.begin(), expected.end(), '\n' ), 100 ) << output;
            }
        }
}

// 300 million samples at 2 MHz are 11.5 M edges: held whole, they and the plug-in's own copy
// took some 250 MB; streamed, the run stays near the size of its results.
TEST( CliSimulationTest, ALongSimulationIsNotHeldWhole )
{
#if defined( __SANITIZE_ADDRESS__ )
    GTEST_SKIP() << "the sanitizer's own memory hides the program's";
#endif
    ScratchFolder folder;
    const auto run = [ & ]( const char* samples ) {
        return RunProgram( folder, { "--simulate", samples, "--sample-rate", "2000000", "--start-mode", "hdr-ddr", "-o",
                                     folder.Path( std::string( samples ) + ".csv" ) } );
    };
    const Outcome small = run( "1000000" );
    const Outcome large = run( "300000000" );
    ASSERT_EQ( small.exitCode, 0 ) << small.err;
    ASSERT_EQ( large.exitCode, 0 ) << large.err;
    EXPECT_LT( large.peakBytes, small.peakBytes + ( uint64_t( 64 ) << 20 ) )
        << "1 M samples " << small.peakBytes << ", 300 M samples " << large.peakBytes;
}
