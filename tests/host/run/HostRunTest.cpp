#include "HostRun.h"
#include "HostTestSupport.h"
#include "PluginRun.h"
#include "RunDecoder.h"
#include "SdrWaveform.h"
#include "core/I3cAnalyzer.h"
#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/fs.h>
#include <future>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <gtest/gtest.h>

namespace
{
// A broadcast CCC and a private write and read, repeated: a few dozen frames.
SdrWaveform Transfers( int repeats = 3, int extraLanes = 0 )
{
    SdrWaveform wave( 50000000, 1e6, extraLanes );
    wave.Idle();
    for( int i = 0; i < repeats; ++i )
    {
        wave.Start();
        wave.Address( 0x7E, false );
        wave.Write( 0x00 ); // ENEC
        wave.Write( 0x01 );
        wave.Start();
        wave.Address( 0x52, false );
        wave.Write( U8( 0x10 + i ) );
        wave.Start();
        wave.Address( 0x52, true );
        wave.Read( 0xA5, true );
        wave.Read( 0x5A, false );
        wave.Stop();
        wave.Idle();
    }
    return wave;
}

// Runs the decode and answers its HostError (none: an empty message and exit code 0).
std::pair<std::string, int> DecodeError( const Capture& capture, const DecodeOptions& options )
{
    try
    {
        RunDecoder( capture, options );
    }
    catch( const HostError& error )
    {
        return { error.what(), error.ExitCode() };
    }
    return { "", 0 };
}

ino_t InodeOf( const std::string& path )
{
    struct stat info;
    return stat( path.c_str(), &info ) == 0 ? info.st_ino : 0;
}

double SecondsSince( std::chrono::steady_clock::time_point start )
{
    return std::chrono::duration<double>( std::chrono::steady_clock::now() - start ).count();
}

// Runs `run` on a thread of its own. One still going after `bound` seconds has hung: nothing
// could end its thread, so the test program ends there, failed.
void EndsWithin( double bound, const std::function<void()>& run )
{
    std::packaged_task<void()> task( run );
    std::future<void> done = task.get_future();
    std::thread thread( std::move( task ) );
    if( done.wait_for( std::chrono::duration<double>( bound ) ) != std::future_status::ready )
    {
        std::fprintf( stderr, "%s: the run was still going after %g s\n",
                      ::testing::UnitTest::GetInstance()->current_test_info()->name(), bound );
        std::_Exit( 1 );
    }
    thread.join();
    done.get();
}

// How a run to files ended: its error's message ("" if none), and how long it took.
struct FilesRun
{
    std::string message;
    double seconds = 0;
};

FilesRun DecodeFiles( CaptureReader& reader, const DecodeOptions& options, const OutputPaths& outputs,
                      double bound = 60 )
{
    ChannelPlan plan;
    plan.scl = 0;
    plan.sda = 1;
    FilesRun run;
    const auto start = std::chrono::steady_clock::now();
    EndsWithin( bound, [ & ] {
        try
        {
            DecodeToFiles( reader, plan, options, outputs );
        }
        catch( const std::exception& error )
        {
            run.message = error.what();
        }
    } );
    run.seconds = SecondsSince( start );
    return run;
}
}

TEST( HostRunTest, DecodeHandsBackExportFramesBubblesTableAndMarkers )
{
    const Capture capture = Transfers().ToCapture();
    const DecodeResult result = RunDecoder( capture );
    const std::vector<std::string> lines = ExportLines( result );
    ASSERT_FALSE( lines.empty() );
    EXPECT_EQ( lines[ 0 ], cExportHeader );
    EXPECT_EQ( result.channelNames, std::vector<std::string>( { "SCL", "SDA" } ) );
    EXPECT_TRUE( result.assertions.empty() );
    EXPECT_FALSE( result.savedSettings.empty() );
    // Needs frames (the SDR decoder): one export line, bubble list and FrameV2 record each.
    ASSERT_GT( result.frames.size(), 20u );
    EXPECT_EQ( lines.size(), result.frames.size() + 1 );
    EXPECT_EQ( result.bubbles.size(), result.frames.size() );
    EXPECT_EQ( result.table.size(), result.frames.size() );
    EXPECT_EQ( result.table[ 0 ].type, "START" );
    EXPECT_FALSE( result.markers.empty() );
}

TEST( HostRunTest, ChunkedFeedingGivesTheSameResultsAsOneDelivery )
{
    const Capture capture = Transfers().ToCapture();
    const DecodeResult whole = RunDecoder( capture );
    for( U64 chunk : { U64( 1 ), U64( 97 ), U64( 5000 ), capture.endSample - 1 } )
    {
        SCOPED_TRACE( chunk );
        DecodeOptions options = TestDecodeOptions();
        options.chunkSamples = chunk;
        std::vector<double> progress;
        options.progress = [ &progress ]( double fraction ) { progress.push_back( fraction ); };
        const DecodeResult chunked = RunDecoder( capture, options );
        EXPECT_EQ( chunked.exportText, whole.exportText );
        EXPECT_EQ( chunked.bubbles, whole.bubbles );
        ASSERT_EQ( chunked.markers.size(), whole.markers.size() );
        for( size_t i = 0; i < whole.markers.size(); ++i )
            EXPECT_EQ( chunked.markers[ i ].sample, whole.markers[ i ].sample );
        ASSERT_FALSE( progress.empty() );
        EXPECT_EQ( progress.back(), 1.0 );
        EXPECT_EQ( progress.size(), ( capture.endSample + chunk - 1 ) / chunk );
    }
}

TEST( HostRunTest, APluginLinkedIntoTheProgramDecodesAsTheLoadedOne )
{
    const Capture capture = Transfers().ToCapture();
    const DecodeResult loaded = RunDecoder( capture );
    const LinkedPlugin linked = { GetAnalyzerName, CreateAnalyzer, DestroyAnalyzer };
    DecodeOptions options = TestDecodeOptions();
    options.pluginPath = "/nonexistent/libI3cAnalyzer.so"; // never loaded
    options.linkedPlugin = &linked;
    const DecodeResult result = DecodeCapture( capture, options );
    EXPECT_EQ( result.exportText, loaded.exportText );
    EXPECT_EQ( result.bubbles, loaded.bubbles );
}

TEST( HostRunTest, ACaptureEndingMidByteKeepsItsFramesAndStopsPromptly )
{
    // The worker is left waiting for the rest of the byte; DestroyAnalyzer must still end it, at
    // once, not after the stop grace.
    SdrWaveform wave = Transfers( 1 );
    wave.Start();
    wave.Address( 0x52, false );
    wave.Set( SdrWaveform::SCL, BIT_LOW );
    wave.AdvancePeriods( 0.5 );
    wave.Set( SdrWaveform::SCL, BIT_HIGH );
    DecodeOptions options = TestDecodeOptions();
    options.stopGraceSeconds = 60;
    const auto start = std::chrono::steady_clock::now();
    const DecodeResult result = RunDecoder( wave.ToCapture(), options );
    EXPECT_LT( SecondsSince( start ), 30.0 );
    EXPECT_EQ( ExportLines( result ).size(), result.frames.size() + 1 );
}

TEST( HostRunTest, ExportGoesToTheGivenFileWithEveryWriteChecked )
{
    ScratchFolder folder;
    const Capture capture = Transfers( 1 ).ToCapture();
    DecodeOptions options = TestDecodeOptions();
    options.exportPath = folder.Path( "out.csv" );
    const DecodeResult result = RunDecoder( capture, options );
    EXPECT_EQ( ReadFile( options.exportPath ), result.exportText );

    for( const auto& [ path, reason ] : { std::pair<std::string, std::string>( folder.Path( "no/such/folder.csv" ),
                                                                               "No such file or directory" ),
                                          { "/dev/full", "No space left on device" } } )
    {
        SCOPED_TRACE( path );
        options.exportPath = path;
        const auto [ message, exitCode ] = DecodeError( capture, options );
        EXPECT_EQ( message, "cannot write '" + path + "': " + reason );
        EXPECT_EQ( exitCode, 1 );
    }
}

TEST( HostRunTest, ChannelChoicesTheSettingsRefuseAreUsageErrors )
{
    const Capture capture = Transfers( 1, 1 ).ToCapture(); // SCL, SDA, SDA1
    struct Case
    {
        std::string scl, sda, lane1, message;
    } cases[] = {
        { "SCL", "CLK", "", "no channel 'CLK' in the capture (channels: 0 SCL, 1 SDA, 2 SDA1)" },
        { "SCL", "SDA", "9", "no channel '9' in the capture (channels: 0 SCL, 1 SDA, 2 SDA1)" },
        { "scl", "0", "", "--scl scl and --sda 0 name one channel, SCL, of the capture: give each its own" },
        { "SCL", "SDA", "sda", "--sda SDA and --sda1 sda name one channel, SDA, of the capture: give each its own" },
        // SDA1 taken as SDA: the lane default then stays unassigned.
        { "SCL", "SDA1", "", "" },
    };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.sda + "/" + c.lane1 );
        DecodeOptions options = TestDecodeOptions();
        options.scl = c.scl;
        options.sda = c.sda;
        options.lanes[ 0 ] = c.lane1;
        const auto [ message, exitCode ] = DecodeError( capture, options );
        EXPECT_EQ( message, c.message );
        EXPECT_EQ( exitCode, c.message.empty() ? 0 : 2 );
    }
}

// The plug-in's analyzer with a worker of the test's own: it walks SCL's edges, pausing a
// millisecond after each of the first `slowEdges`, then either waits at the end (a slow
// decoder) or, after `stuckAfter` edges, keeps asking for data without ever moving on (a stuck
// one). With `decode`, the plug-in's own worker runs instead, and `stuckIn` names a results
// call that never returns.
enum class StuckCall
{
    None,
    Export,
    BubbleText
};
struct WorkerPlan
{
    U64 slowEdges = 0;
    U64 stuckAfter = ~U64( 0 );
    bool failAtOnce = false;
    bool decode = false;
    StuckCall stuckIn = StuckCall::None;
    // Non-zero: the export reads every frame first, then reports them done one a step.
    std::chrono::milliseconds exportStep{ 0 };
    // Non-zero: the export's first write waits this long in the kernel, as on a stalled file system.
    std::chrono::milliseconds writeStall{ 0 };
    // Non-zero: the export first writes a draft of its file of this many lines, leaves it a
    // while, then starts over.
    int draftLines = 0;
    // The test's worker commits this many markers at each edge.
    int markersPerEdge = 0;
    // DestroyAnalyzer takes this long once the analyzer is gone.
    std::chrono::milliseconds destroyAfter{ 0 };
    // Once stuck, the worker makes no cursor call either, so that no stop request reaches it.
    bool deaf = false;
};
WorkerPlan gWorkerPlan;

// Blocks the calling thread inside a write for `stall`: into a full pipe that another thread
// empties only then, as a file system that pauses holds a write to a file.
void StallInAWrite( std::chrono::milliseconds stall )
{
    int ends[ 2 ];
    ASSERT_EQ( pipe2( ends, O_CLOEXEC | O_NONBLOCK ), 0 );
    const char byte = 'x';
    while( write( ends[ 1 ], &byte, 1 ) == 1 )
    {
    }
    ASSERT_EQ( fcntl( ends[ 1 ], F_SETFL, 0 ), 0 );
    std::thread reader( [ & ] {
        std::this_thread::sleep_for( stall );
        char buffer[ 4096 ];
        while( read( ends[ 0 ], buffer, sizeof buffer ) == ssize_t( sizeof buffer ) )
        {
        }
    } );
    EXPECT_EQ( write( ends[ 1 ], &byte, 1 ), 1 );
    reader.join();
    close( ends[ 0 ] );
    close( ends[ 1 ] );
}

[[noreturn]] void Hang()
{
    for( ;; )
        std::this_thread::sleep_for( std::chrono::milliseconds( 5 ) );
}

class HangingResults : public I3cAnalyzerResults
{
  public:
    HangingResults( I3cAnalyzer* analyzer, I3cAnalyzerSettings* settings, const WorkerPlan& plan )
        : I3cAnalyzerResults( analyzer, settings ), mPlan( plan )
    {
    }
    void GenerateExportFile( const char* file, DisplayBase base, U32 type ) override
    {
        // Stuck with its file open, as an export stuck halfway is.
        if( mPlan.stuckIn == StuckCall::Export && std::fopen( file, "w" ) != nullptr )
            Hang();
        if( mPlan.writeStall.count() != 0 )
            StallInAWrite( mPlan.writeStall );
        if( mPlan.draftLines != 0 )
        {
            if( std::FILE* draft = std::fopen( file, "w" ) )
            {
                for( int line = 0; line < mPlan.draftLines; ++line )
                    std::fputs( "draft\n", draft );
                std::fclose( draft );
            }
            std::this_thread::sleep_for( std::chrono::milliseconds( 100 ) );
        }
        if( mPlan.exportStep.count() != 0 )
        {
            const U64 count = GetNumFrames();
            for( U64 i = 0; i < count; ++i )
                GetFrame( i );
            for( U64 i = 0; i < count; ++i )
            {
                std::this_thread::sleep_for( mPlan.exportStep );
                UpdateExportProgressAndCheckForCancel( i, count );
            }
        }
        I3cAnalyzerResults::GenerateExportFile( file, base, type );
    }
    void GenerateBubbleText( U64 frame, Channel& channel, DisplayBase base ) override
    {
        // At the first call: a thread left running after reading the plug-in's process-wide
        // text tables would race with their destruction as the test program exits.
        if( mPlan.stuckIn == StuckCall::BubbleText && frame == 0 )
            Hang();
        I3cAnalyzerResults::GenerateBubbleText( frame, channel, base );
    }

  private:
    const WorkerPlan& mPlan;
};

class ScriptedAnalyzer : public I3cAnalyzer
{
  public:
    // Taken when made: a worker or call left running by one test never reads the next one's.
    const WorkerPlan mPlan = gWorkerPlan;

    void SetupResults() override
    {
        mResults.reset();
        mResults.reset( new HangingResults( this, mSettings.get(), mPlan ) );
        SetAnalyzerResults( mResults.get() );
    }

    void WorkerThread() override
    {
        if( mPlan.decode )
            return I3cAnalyzer::WorkerThread();
        AnalyzerChannelData* scl = GetAnalyzerChannelData( Channel( 0, 0 ) );
        if( mPlan.failAtOnce )
            throw std::runtime_error( "no way on" );
        for( U64 edges = 0;; ++edges )
        {
            if( edges >= mPlan.stuckAfter && mPlan.deaf )
                Hang();
            if( edges >= mPlan.stuckAfter )
                for( ;; )
                {
                    scl->DoMoreTransitionsExistInCurrentData();
                    std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
                }
            scl->AdvanceToNextEdge();
            for( int m = 0; m < mPlan.markersPerEdge; ++m )
                mResults->AddMarker( scl->GetSampleNumber(), AnalyzerResults::Dot, Channel( 0, 0 ) );
            if( mPlan.markersPerEdge != 0 )
                mResults->CommitResults();
            if( edges < mPlan.slowEdges )
                std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
        }
    }
};

const LinkedPlugin cScripted = { GetAnalyzerName, []() -> Analyzer* { return new ScriptedAnalyzer; },
                                 []( Analyzer* analyzer ) {
                                     const auto after = static_cast<ScriptedAnalyzer*>( analyzer )->mPlan.destroyAfter;
                                     delete analyzer;
                                     std::this_thread::sleep_for( after );
                                 } };

// A clock of 60,000 edges on SCL, for the test's worker.
Capture Clock()
{
    Capture capture;
    capture.sampleRate = 1000000;
    capture.channels = { { "SCL", BIT_HIGH, {} }, { "SDA", BIT_HIGH, {} } };
    for( U64 sample = 10; sample <= 600000; sample += 10 )
        capture.channels[ 0 ].transitions.push_back( sample );
    capture.endSample = 600001;
    return capture;
}

TEST( HostRunTest, TheWatchdogTripsOnAWorkerThatStopsAdvancingNotOnASlowOne )
{
    // Delivered at once.
    const Capture capture = Clock();
    DecodeOptions options = TestDecodeOptions();
    options.linkedPlugin = &cScripted;
    options.watchdogSeconds = 1;

    // Some 2,500 edges at under 1,000 a second, all within one block of the store: every
    // edge counts, not only the block's end. The watchdog would need a whole second without
    // a single edge, which no load makes of a 1 ms pause.
    gWorkerPlan = WorkerPlan{ 2500 };
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ( DecodeError( capture, options ).first, "" );
    EXPECT_GT( SecondsSince( start ), 2.0 );

    // This worker never meets the stop request either: it is left behind.
    gWorkerPlan = WorkerPlan{ 0, 10 };
    options.stopGraceSeconds = 1;
    start = std::chrono::steady_clock::now();
    const auto [ message, exitCode ] = DecodeError( capture, options );
    EXPECT_EQ( message, "the decoder made no progress for 1 s" );
    EXPECT_NE( exitCode, 0 );
    // The limit and the grace, some 2 s; not the default 120 s.
    EXPECT_LT( SecondsSince( start ), 30.0 );
}

// An export or a bubble text that never returns is given up as a stuck worker is, the outputs
// left as they were.
TEST( HostRunTest, TheWatchdogGivesUpAnExportOrABubbleTextThatNeverReturns )
{
    const Capture capture = Transfers().ToCapture();
    DecodeOptions options = TestDecodeOptions();
    options.linkedPlugin = &cScripted;
    options.watchdogSeconds = 1;
    options.stopGraceSeconds = 1;
    const std::pair<StuckCall, const char*> cases[] = {
        { StuckCall::Export, "the export made no progress for 1 s" },
        { StuckCall::BubbleText, "the bubble texts made no progress for 1 s" } };
    for( const auto& [ call, wanted ] : cases )
    {
        ScratchFolder folder;
        folder.Write( "out.csv", "old" );
        const OutputPaths outputs{ folder.Path( "out.csv" ), folder.Path( "bubbles.txt" ), "", "" };
        ChannelPlan plan;
        plan.scl = 0;
        plan.sda = 1;
        gWorkerPlan = WorkerPlan{};
        gWorkerPlan.decode = true;
        gWorkerPlan.stuckIn = call;
        // The progress line is measured from the outputs given up.
        options.progress = []( double ) {};
        const auto reader = MemoryCapture( capture );
        const auto start = std::chrono::steady_clock::now();
        std::string message;
        try
        {
            DecodeToFiles( *reader, plan, options, outputs );
        }
        catch( const HostError& error )
        {
            message = error.what();
        }
        EXPECT_EQ( message, wanted );
        // The limit and the grace, some 2 s; not the default 120 s.
        EXPECT_LT( SecondsSince( start ), 30.0 ) << wanted;
        EXPECT_EQ( ReadFile( folder.Path( "out.csv" ) ), "old" ) << wanted;
        EXPECT_FALSE( std::filesystem::exists( folder.Path( "bubbles.txt" ) ) ) << wanted;
    }
}

// Each frame the export reports done counts, not only the frames it fetches a block at a time;
// and time the export spends blocked inside a write (a file system that pauses) is no fault of
// the plug-in's, however long.
TEST( HostRunTest, AnExportThatReportsItsFramesSlowlyOrWaitsInAWriteIsNotGivenUp )
{
    const Capture capture = Transfers().ToCapture();
    const std::string wanted = RunDecoder( capture ).exportText;
    DecodeOptions options = TestDecodeOptions();
    options.linkedPlugin = &cScripted;
    options.watchdogSeconds = 1;
    ChannelPlan plan;
    plan.scl = 0;
    plan.sda = 1;
    const struct
    {
        const char* what;
        std::chrono::milliseconds exportStep, writeStall;
    } cases[] = {
        { "a few dozen frames, a tenth of a second each", std::chrono::milliseconds( 100 ), {} },
        { "a write that waits 3 s", {}, std::chrono::milliseconds( 3000 ) },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.what );
        ScratchFolder folder;
        const OutputPaths outputs{ folder.Path( "out.csv" ), "", "", "" };
        gWorkerPlan = WorkerPlan{};
        gWorkerPlan.decode = true;
        gWorkerPlan.exportStep = c.exportStep;
        gWorkerPlan.writeStall = c.writeStall;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_NO_THROW( DecodeToFiles( *MemoryCapture( capture ), plan, options, outputs ) );
        EXPECT_GT( SecondsSince( start ), 2.0 );
        EXPECT_EQ( ReadFile( folder.Path( "out.csv" ) ), wanted );
    }
}

// The lines of an export into a file are counted as it writes them: one that writes its file
// again from the start is counted again, and checked as it leaves it, whether its draft was
// longer (seen shrinking) or shorter (seen only at the end).
TEST( HostRunTest, AnExportThatStartsItsFileOverIsCheckedAsItLeavesIt )
{
    const Capture capture = Transfers().ToCapture();
    const std::string wanted = RunDecoder( capture ).exportText;
    ASSERT_LT( wanted.size(), 600000u ); // shorter than the long draft
    ASSERT_GT( wanted.size(), 60u );     // longer than the short one
    DecodeOptions options = TestDecodeOptions();
    options.linkedPlugin = &cScripted;
    ChannelPlan plan;
    plan.scl = 0;
    plan.sda = 1;
    for( const int draftLines : { 100000, 10 } )
    {
        SCOPED_TRACE( draftLines );
        ScratchFolder folder;
        const OutputPaths outputs{ folder.Path( "out.csv" ), "", "", "" };
        gWorkerPlan = WorkerPlan{};
        gWorkerPlan.decode = true;
        gWorkerPlan.draftLines = draftLines;
        EXPECT_NO_THROW( DecodeToFiles( *MemoryCapture( capture ), plan, options, outputs ) );
        EXPECT_EQ( ReadFile( folder.Path( "out.csv" ) ), wanted );
    }
}

// Reads a stream's other end on a thread of its own as a pager or a slow copy does: `chunk`
// bytes, then a pause, `times` over; then the rest at once.
class PacedReader
{
  public:
    PacedReader( std::function<int()> open, size_t chunk, std::chrono::milliseconds pause, int times )
        : mThread( [ = ] {
              const int fd = open();
              std::vector<char> buffer( 1 << 16 );
              for( int step = 0; step <= times; ++step )
              {
                  const size_t want = step < times ? chunk : ~size_t( 0 );
                  for( size_t taken = 0; taken < want; )
                  {
                      const ssize_t size = read( fd, buffer.data(), std::min( buffer.size(), want - taken ) );
                      if( size <= 0 )
                          break;
                      mText.append( buffer.data(), size_t( size ) );
                      taken += size_t( size );
                  }
                  if( step < times )
                      std::this_thread::sleep_for( pause );
              }
              close( fd );
          } )
    {
    }
    // Everything read, once the writers have closed the stream.
    std::string Text()
    {
        mThread.join();
        return mText;
    }

  private:
    std::string mText;
    std::thread mThread;
};

// A stream that a reader holds back, by pausing for several times the watchdog's limit or by
// taking less than a block of the export's rows within the limit, holds back the output that
// writes into it, not the plug-in's progress: the run waits for it and the stream gets all.
TEST( HostRunTest, AnOutputStreamWhoseReaderIsSlowIsWaitedFor )
{
    // More than the pipes and the program's own copying take in: some 4 MB of export.
    const Capture capture = Transfers( 5000 ).ToCapture();
    DecodeOptions options = TestDecodeOptions();
    options.watchdogSeconds = 1;
    ChannelPlan plan;
    plan.scl = 0;
    plan.sda = 1;
    const auto decode = [ & ]( const OutputPaths& outputs ) {
        DecodeToFiles( *MemoryCapture( capture ), plan, options, outputs );
    };
    ScratchFolder folder;
    decode( { folder.Path( "export.csv" ), folder.Path( "bubbles.txt" ), "", "" } );
    const std::string exported = ReadFile( folder.Path( "export.csv" ) );
    const std::string bubbles = ReadFile( folder.Path( "bubbles.txt" ) );
    ASSERT_GT( exported.size(), size_t( 3 ) << 20 );
    ASSERT_GT( bubbles.size(), size_t( 1 ) << 20 );

    const std::string fifo = folder.Path( "fifo" );
    ASSERT_EQ( mkfifo( fifo.c_str(), 0600 ), 0 );
    const auto paused = std::chrono::milliseconds( 3500 );
    const struct
    {
        bool bubbles, throughFifo; // which output goes to the stream; a FIFO, or a pipe as a descriptor
        size_t chunk;
        std::chrono::milliseconds pause;
        int times;
    } cases[] = {
        { false, true, 64 << 10, paused, 1 },
        { false, false, 16 << 10, std::chrono::milliseconds( 100 ), 30 },
        { true, true, 64 << 10, paused, 1 },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( std::string( c.bubbles ? "bubbles" : "export" ) + ( c.throughFifo ? " into a FIFO" : " into a pipe" ) +
                      " read " + std::to_string( c.chunk ) + " bytes at a time" );
        int ends[ 2 ] = { -1, -1 };
        if( !c.throughFifo )
        {
            ASSERT_EQ( pipe( ends ), 0 );
        }
        const std::string stream = c.throughFifo ? fifo : "/dev/fd/" + std::to_string( ends[ 1 ] );
        PacedReader paced( [ & ] { return c.throughFifo ? open( fifo.c_str(), O_RDONLY ) : ends[ 0 ]; }, c.chunk,
                           c.pause, c.times );
        OutputPaths outputs{ folder.Path( "out.csv" ), "", "", "" };
        ( c.bubbles ? outputs.bubbles : outputs.exportPath ) = stream;
        std::string message;
        try
        {
            decode( outputs );
        }
        catch( const HostError& error )
        {
            message = error.what();
        }
        // Lets the reader go had the run failed before opening the FIFO.
        if( c.throughFifo )
            close( open( fifo.c_str(), O_WRONLY | O_NONBLOCK ) );
        else
            close( ends[ 1 ] );
        EXPECT_EQ( message, "" );
        const std::string text = paced.Text();
        EXPECT_TRUE( text == ( c.bubbles ? bubbles : exported ) ) << text.size() << " bytes";
    }
}

// Counts how far a capture in memory was streamed.
class CountingReader : public CaptureReader
{
  public:
    explicit CountingReader( const Capture& capture ) : mInner( MemoryCapture( capture, 1000 ) )
    {
        mSummary = mInner->Summary();
    }
    void Stream( const std::vector<size_t>& channels, TransitionSink& sink ) override
    {
        struct Counting : TransitionSink
        {
            TransitionSink* inner;
            U64 reached = 0;
            void Transition( size_t slot, U64 sample ) override { inner->Transition( slot, sample ); }
            void Reached( U64 sample ) override
            {
                reached = sample;
                inner->Reached( sample );
            }
        } counting;
        counting.inner = &sink;
        try
        {
            mInner->Stream( channels, counting );
        }
        catch( ... )
        {
            mReached = counting.reached;
            throw;
        }
        mReached = counting.reached;
    }
    U64 mReached = 0;

  private:
    std::unique_ptr<CaptureReader> mInner;
};

TEST( HostRunTest, AWorkerThatEndsStopsTheReadingAndReportsWhy )
{
    const Capture capture = Transfers( 200 ).ToCapture();
    CountingReader reader( capture );
    DecodeOptions options = TestDecodeOptions();
    options.linkedPlugin = &cScripted;
    options.bufferTransitions = 1000;
    gWorkerPlan = WorkerPlan{ 0, ~U64( 0 ), true };
    ScratchFolder folder;
    OutputPaths outputs{ folder.Path( "out.csv" ), "", "", "" };
    ChannelPlan plan;
    plan.scl = 0;
    plan.sda = 1;
    try
    {
        DecodeToFiles( reader, plan, options, outputs );
        ADD_FAILURE() << "the run succeeded";
    }
    catch( const HostError& error )
    {
        EXPECT_EQ( std::string( error.what() ), "the decoder failed: no way on" );
    }
    EXPECT_LT( reader.mReached, capture.endSample / 2 );
    EXPECT_FALSE( std::filesystem::exists( folder.Path( "out.csv" ) ) );
}

// A capture in memory that, once read, does `then` to the outputs: what the early check passed
// may change in the run.
class ReaderThen : public CaptureReader
{
  public:
    ReaderThen( const Capture& capture, std::function<void()> then )
        : mInner( MemoryCapture( capture ) ), mThen( std::move( then ) )
    {
        mSummary = mInner->Summary();
    }
    void Stream( const std::vector<size_t>& channels, TransitionSink& sink ) override
    {
        mInner->Stream( channels, sink );
        mThen();
    }

  private:
    std::unique_ptr<CaptureReader> mInner;
    std::function<void()> mThen;
};

TEST( HostRunTest, AnOutputThatCannotBePutInPlaceLeavesTheOthersAsTheyWere )
{
    const Capture capture = Transfers( 1 ).ToCapture();
    const char* const names[] = { "export.csv", "bubbles.txt", "table.jsonl", "markers.txt" };
    ChannelPlan plan;
    plan.scl = 0;
    plan.sda = 1;
    // Whichever output fails, those put in place before it are put back: old files with their
    // content and inode, and no file where there was none.
    for( int blocked = 0; blocked < 4; ++blocked )
    {
        SCOPED_TRACE( names[ blocked ] );
        ScratchFolder folder;
        const int absent = ( blocked + 1 ) % 4;
        ino_t inodes[ 4 ] = {};
        std::set<std::string> before;
        for( int i = 0; i < 4; ++i )
            if( i != absent )
            {
                inodes[ i ] = InodeOf( folder.Write( names[ i ], names[ i ] ) );
                before.insert( names[ i ] );
            }
        const OutputPaths outputs{ folder.Path( names[ 0 ] ), folder.Path( names[ 1 ] ), folder.Path( names[ 2 ] ),
                                   folder.Path( names[ 3 ] ) };
        // A destination that no rename may replace: a folder with a file in it.
        ReaderThen reader( capture, [ blockedPath = folder.Path( names[ blocked ] ) ] {
            std::filesystem::remove( blockedPath );
            std::filesystem::create_directory( blockedPath );
            std::ofstream( blockedPath + "/inside" ) << "inside";
        } );
        std::string message;
        try
        {
            DecodeToFiles( reader, plan, TestDecodeOptions(), outputs );
        }
        catch( const HostError& error )
        {
            message = error.what();
        }
        EXPECT_EQ( message, "cannot write '" + folder.Path( names[ blocked ] ) + "': Is a directory" );
        for( int i = 0; i < 4; ++i )
        {
            SCOPED_TRACE( names[ i ] );
            if( i == blocked )
                EXPECT_EQ( ReadFile( folder.Path( std::string( names[ i ] ) + "/inside" ) ), "inside" );
            else if( i == absent )
                EXPECT_FALSE( std::filesystem::exists( folder.Path( names[ i ] ) ) );
            else
            {
                EXPECT_EQ( ReadFile( folder.Path( names[ i ] ) ), names[ i ] );
                EXPECT_EQ( InodeOf( folder.Path( names[ i ] ) ), inodes[ i ] );
            }
        }
        // Nothing hidden is left beside them.
        std::set<std::string> after;
        for( const auto& entry : std::filesystem::directory_iterator( folder.Path( "" ) ) )
            after.insert( entry.path().filename().string() );
        EXPECT_EQ( after, before );
    }
}

TEST( HostRunTest, SettingsStringsLoadBeforeTheOptions )
{
    const Capture capture = Transfers( 1 ).ToCapture();
    DecodeOptions options = TestDecodeOptions();
    options.startingMode = 1;
    options.mlCoding = 2;
    const std::string saved = RunDecoder( capture, options ).savedSettings;

    // Loaded, and the starting mode and ML coding left as the string has them.
    DecodeOptions reload = TestDecodeOptions();
    reload.settingsString = saved;
    reload.startingModeGiven = false;
    reload.mlCodingGiven = false;
    EXPECT_EQ( RunDecoder( capture, reload ).savedSettings, saved );
    // Given options win over the string.
    reload.startingModeGiven = true;
    reload.mlCodingGiven = true;
    EXPECT_NE( RunDecoder( capture, reload ).savedSettings, saved );

    // A string of another plug-in is a bad option value, said in the user's words.
    DecodeOptions foreign = TestDecodeOptions();
    foreign.settingsString = "not ours";
    const auto [ message, exitCode ] = DecodeError( capture, foreign );
    EXPECT_EQ( message, "bad value for --settings: not a settings string saved by this plug-in" );
    EXPECT_EQ( exitCode, 2 );
}

TEST( HostRunTest, SimulationIsDecodedOnItsOwnChannels )
{
    const DecodeResult result = DecodeSimulation( 2000000, 10000000, TestDecodeOptions() );
    EXPECT_EQ( ExportLines( result ).at( 0 ), cExportHeader );
    EXPECT_EQ( result.channelNames, std::vector<std::string>( { "SDA", "SCL" } ) );
    // Needs frames: the simulated I2C-style traffic opens with a START.
    ASSERT_FALSE( result.table.empty() );
    EXPECT_EQ( result.table[ 0 ].type, "START" );

    for( const auto& [ samples, rate ] : { std::pair<U64, U32>( 0, 10000000 ), { 1000, 1000000 } } )
    {
        try
        {
            DecodeSimulation( samples, rate, TestDecodeOptions() );
            ADD_FAILURE() << samples << " samples at " << rate << " Hz were simulated";
        }
        catch( const HostError& error )
        {
            EXPECT_EQ( error.ExitCode(), 2 ) << error.what();
        }
    }
}

TEST( HostRunTest, UnusableInputsAreErrorsNotCrashes )
{
    Capture capture = Transfers( 1 ).ToCapture();
    DecodeOptions options = TestDecodeOptions();
    options.pluginPath = "/nonexistent/libI3cAnalyzer.so";
    const auto [ message, exitCode ] = DecodeError( capture, options );
    EXPECT_EQ( message.rfind( "cannot load plug-in '/nonexistent/libI3cAnalyzer.so': ", 0 ), 0u ) << message;
    EXPECT_EQ( exitCode, 1 );

    Capture unordered = capture;
    unordered.channels[ 0 ].transitions = { 5, 5 };
    EXPECT_THROW( RunDecoder( unordered ), CaptureError );
    Capture noRate = capture;
    noRate.sampleRate = 0;
    EXPECT_THROW( RunDecoder( noRate ), CaptureError );
}

// A folder made append-only during the run takes new names but lets none go: the message names
// every hidden file, and the new output, that the run could not remove.
TEST( HostRunTest, HiddenFilesThatTheSystemKeepsAreNamed )
{
    const Capture capture = Transfers( 1 ).ToCapture();
    ScratchFolder folder;
    if( !SetFileFlag( folder.Path( "" ), FS_APPEND_FL, true ) || !SetFileFlag( folder.Path( "" ), FS_APPEND_FL, false ) )
        GTEST_SKIP() << "the append-only flag cannot be set here (needs root and a file system that has it)";
    // The bubbles are put in place first; there was none before.
    const OutputPaths outputs{ folder.Write( "export.csv", "old" ), folder.Path( "bubbles.txt" ),
                               folder.Write( "table.jsonl", "old" ), folder.Write( "markers.txt", "old" ) };
    ChannelPlan plan;
    plan.scl = 0;
    plan.sda = 1;
    ReaderThen reader( capture, [ & ] { SetFileFlag( folder.Path( "" ), FS_APPEND_FL, true ); } );
    std::string message;
    try
    {
        DecodeToFiles( reader, plan, TestDecodeOptions(), outputs );
    }
    catch( const HostError& error )
    {
        message = error.what();
    }
    std::set<std::string> left;
    for( const auto& entry : std::filesystem::directory_iterator( folder.Path( "" ) ) )
        left.insert( entry.path().string() );
    ASSERT_TRUE( SetFileFlag( folder.Path( "" ), FS_APPEND_FL, false ) );
    const std::string said = "cannot write '" + outputs.table + "': Operation not permitted; the system would not let the run remove ";
    ASSERT_EQ( message.substr( 0, said.size() ), said ) << message;
    // Each named once, in quotes: the three old files' hidden links, the table's temporary and the bubbles.
    std::set<std::string> named;
    for( size_t at = said.size(); at < message.size(); )
    {
        const size_t end = message.find( '\'', at + 1 );
        ASSERT_EQ( message[ at ], '\'' ) << message;
        ASSERT_NE( end, std::string::npos ) << message;
        named.insert( message.substr( at + 1, end - at - 1 ) );
        at = end + 1 + ( message.compare( end + 1, 2, ", " ) == 0 ? 2 : 0 );
    }
    EXPECT_EQ( named.size(), 5u ) << message;
    EXPECT_EQ( named.count( outputs.bubbles ), 1u ) << message;
    for( const std::string& name : named )
        EXPECT_EQ( left.count( name ), 1u ) << name;
    EXPECT_EQ( left.size(), 8u );
    for( const std::string& path : { outputs.exportPath, outputs.table, outputs.markers } )
        EXPECT_EQ( ReadFile( path ), "old" );
}

// ---- Threads that outlive what they read ----

namespace
{
const char* const cFull = "/dev/full";
const std::string cFullMessage = "cannot write '/dev/full': No space left on device";

// A session of the capture whose last chunk is damaged, as a bad copy is: the error comes
// while the plug-in decodes what came before.
std::string WriteDamagedSession( const Capture& capture, const ScratchFolder& folder )
{
    const std::string path = folder.Path( "damaged.sr" );
    WriteSigrokSession( capture, path, 1, 1 << 20 );
    std::string bytes = ReadFile( path );
    // The last entry's data ends where the zip's directory begins.
    const size_t directory = bytes.find( "PK\x01\x02" );
    EXPECT_NE( directory, std::string::npos );
    bytes[ directory - 8 ] = char( bytes[ directory - 8 ] ^ 0x55 );
    folder.Write( "damaged.sr", bytes );
    return path;
}

OutputPaths AllFour( const ScratchFolder& folder )
{
    return { folder.Path( "out.csv" ), folder.Path( "bubbles.txt" ), folder.Path( "table.jsonl" ),
             folder.Path( "markers.txt" ) };
}

// A scripted run's options: a 1 s watchdog and a short stop grace.
DecodeOptions Scripted( unsigned watchdog = 1 )
{
    DecodeOptions options = TestDecodeOptions();
    options.linkedPlugin = &cScripted;
    options.watchdogSeconds = watchdog;
    options.stopGraceSeconds = 1;
    return options;
}
}

// The progress is measured on a thread of its own, from the results and the writers: it ends
// before the analyzer is destroyed, however long the plug-in takes over that.
TEST( HostRunTest, ARunShowingItsProgressEndsItBeforeTheAnalyzerIsDestroyed )
{
    const Capture capture = Transfers( 20 ).ToCapture();
    DecodeOptions options = Scripted( 60 );
    std::atomic<int> reports{ 0 };
    options.progress = [ &reports ]( double ) { ++reports; };
    gWorkerPlan = WorkerPlan{};
    gWorkerPlan.decode = true;
    gWorkerPlan.destroyAfter = std::chrono::milliseconds( 400 );
    ScratchFolder folder;
    EXPECT_EQ( DecodeFiles( *MemoryCapture( capture ), options, AllFour( folder ) ).message, "" );
    EXPECT_EQ( ReadFile( folder.Path( "out.csv" ) ), RunDecoder( capture ).exportText );
}

// A run that fails, whichever output fails or when the capture turns out damaged, stops every
// thread it started before what they read goes (the markers writer reads the channel names),
// and says why.
TEST( HostRunTest, AFailingRunEndsItsThreadsBeforeWhatTheyReadGoes )
{
    // Each output well over the megabyte a writer holds before it writes.
    const Capture capture = Transfers( 5000 ).ToCapture();
    ScratchFolder folder;
    const std::string damaged = WriteDamagedSession( capture, folder );
    DecodeOptions options = Scripted( 60 );
    options.progress = []( double ) {};
    gWorkerPlan = WorkerPlan{};
    gWorkerPlan.decode = true;
    for( int full = 0; full <= 4; ++full )
    {
        SCOPED_TRACE( full );
        OutputPaths outputs = AllFour( folder );
        // Each output on a full device in turn, then all four; then none, with the damaged capture.
        std::string* const paths[] = { &outputs.exportPath, &outputs.bubbles, &outputs.table, &outputs.markers };
        for( int i = 0; i < 4; ++i )
            if( full == 4 || i == full )
                *paths[ i ] = cFull;
        EXPECT_EQ( DecodeFiles( *MemoryCapture( capture ), options, outputs ).message, cFullMessage );
    }
    const FilesRun run = DecodeFiles( *OpenCapture( damaged ), options, AllFour( folder ) );
    EXPECT_EQ( run.message.rfind( damaged + ": cannot read 'logic-1-", 0 ), 0u ) << run.message;
    EXPECT_FALSE( std::filesystem::exists( folder.Path( "markers.txt" ) ) );
}

// A bubble text call that never returns, in a run that fails for another reason, is left at
// once, with the analyzer: the failure's own message comes without waiting for the watchdog.
TEST( HostRunTest, ABubbleTextThatNeverReturnsInAFailingRunIsLeftAtOnce )
{
    const Capture capture = Transfers( 5000 ).ToCapture();
    ScratchFolder folder;
    const std::string damaged = WriteDamagedSession( capture, folder );
    // A watchdog far longer than the limit asserted, which a busy machine may take many seconds of.
    DecodeOptions options = Scripted( 90 );
    options.progress = []( double ) {};
    for( int c = 0; c < 3; ++c )
    {
        SCOPED_TRACE( c );
        gWorkerPlan = WorkerPlan{};
        gWorkerPlan.decode = true;
        gWorkerPlan.stuckIn = StuckCall::BubbleText;
        OutputPaths outputs = AllFour( folder );
        // The export on a full device, the table (during the decoding), a damaged capture.
        if( c == 0 )
            outputs.exportPath = cFull;
        if( c == 1 )
            outputs.table = cFull;
        const FilesRun run = c == 2 ? DecodeFiles( *OpenCapture( damaged ), options, outputs, 150 )
                                    : DecodeFiles( *MemoryCapture( capture ), options, outputs, 150 );
        if( c == 2 )
            EXPECT_EQ( run.message.rfind( damaged + ": cannot read 'logic-1-", 0 ), 0u ) << run.message;
        else
            EXPECT_EQ( run.message, cFullMessage );
        EXPECT_LT( run.seconds, 30.0 ) << "the watchdog's 90 s were waited for";
    }
}

// A worker that never moves on, in a run whose output fails while it decodes, is asked to stop,
// then given up by the watchdog: the output's message comes within the limit and the stop grace.
TEST( HostRunTest, AStuckWorkerInARunWhoseOutputFailsIsGivenUpWithinTheLimit )
{
    // The worker commits 100 markers per edge for 2,000 edges, some 3 MB of lines, and then
    // stands still.
    const Capture capture = Clock();
    gWorkerPlan = WorkerPlan{ 0, 2000 };
    gWorkerPlan.markersPerEdge = 100;
    ScratchFolder folder;
    const FilesRun run =
        DecodeFiles( *MemoryCapture( capture ), Scripted(), { folder.Path( "out.csv" ), "", "", cFull }, 60 );
    EXPECT_EQ( run.message, cFullMessage );
    EXPECT_LT( run.seconds, 30.0 );
}

// An export stuck inside the plug-in is given up by the watchdog whatever it is written to: the
// copying into a stream stops with it, though the plug-in still holds the pipe it writes into.
TEST( HostRunTest, AnExportStuckOnItsWayIntoAStreamIsGivenUp )
{
    const Capture capture = Transfers().ToCapture();
    ScratchFolder folder;
    const std::string fifo = folder.Path( "fifo" );
    ASSERT_EQ( mkfifo( fifo.c_str(), 0600 ), 0 );
    for( const bool throughFifo : { false, true } )
    {
        SCOPED_TRACE( throughFifo ? "a FIFO" : "a pipe, as standard output is" );
        int ends[ 2 ] = { -1, -1 };
        if( !throughFifo )
        {
            ASSERT_EQ( pipe( ends ), 0 );
        }
        PacedReader reader( [ & ] { return throughFifo ? open( fifo.c_str(), O_RDONLY ) : ends[ 0 ]; }, 0,
                            std::chrono::milliseconds( 0 ), 0 );
        gWorkerPlan = WorkerPlan{};
        gWorkerPlan.decode = true;
        gWorkerPlan.stuckIn = StuckCall::Export;
        const std::string stream = throughFifo ? fifo : "/dev/fd/" + std::to_string( ends[ 1 ] );
        const FilesRun run = DecodeFiles( *MemoryCapture( capture ), Scripted(), { stream, "", "", "" }, 60 );
        if( throughFifo )
            close( open( fifo.c_str(), O_WRONLY | O_NONBLOCK ) );
        else
            close( ends[ 1 ] );
        EXPECT_EQ( run.message, "the export made no progress for 1 s" );
        EXPECT_LT( run.seconds, 30.0 );
        EXPECT_EQ( reader.Text(), "" );
    }
}

namespace
{
// Runs `run` in a child process as a user of its own, which no other process has, whose threads
// the system limits to the child's `threads` (its own thread included) once `run` calls the
// limit it is handed. Answers what `run` answers, or how the child ended if it did not say.
std::string AsUserWithThreads( rlim_t threads, const std::function<std::string( const std::function<void()>& )>& run )
{
    int ends[ 2 ];
    if( pipe( ends ) != 0 )
        return "no pipe";
    const uid_t user = uid_t( 300000 + getpid() % 100000 );
    const pid_t child = fork();
    if( child == 0 )
    {
        close( ends[ 0 ] );
        const auto limit = [ & ] {
            const rlimit to{ threads, threads };
            if( setrlimit( RLIMIT_NPROC, &to ) != 0 || setgid( user ) != 0 || setuid( user ) != 0 )
                _exit( 125 );
        };
        const std::string said = run( limit );
        const bool written = write( ends[ 1 ], said.data(), said.size() ) == ssize_t( said.size() );
        _exit( written ? 0 : 126 );
    }
    close( ends[ 1 ] );
    std::string said;
    char buffer[ 256 ];
    for( ssize_t got; ( got = read( ends[ 0 ], buffer, sizeof buffer ) ) > 0; )
        said.append( buffer, size_t( got ) );
    close( ends[ 0 ] );
    int status = 0;
    waitpid( child, &status, 0 );
    if( !WIFEXITED( status ) || WEXITSTATUS( status ) != 0 )
        return said + " [the child ended with status " + std::to_string( status ) + "]";
    return said;
}
}

// A worker that stands still while the system gives no more threads is given up all the same,
// whether or not it meets the stop request, and the run says so, not that a thread was refused.
TEST( HostRunTest, AStuckWorkerIsGivenUpWithoutANewThread )
{
    if( geteuid() != 0 )
        GTEST_SKIP() << "needs root, to run as a user with no other process";
    const Capture capture = Clock();
    ScratchFolder folder;
    OpenToAll( folder );
    for( const bool deaf : { false, true } )
    {
        SCOPED_TRACE( deaf ? "a worker the stop does not reach" : "a worker that meets the stop" );
        gWorkerPlan = WorkerPlan{ 0, 10 };
        gWorkerPlan.deaf = deaf;
        // The test's thread, the run's own (see DecodeFiles), the monitor's and the worker.
        const std::string said = AsUserWithThreads( 4, [ & ]( const std::function<void()>& limit ) {
            limit();
            return DecodeFiles( *MemoryCapture( capture ), Scripted(), { folder.Path( "out.csv" ), "", "", "" } )
                .message;
        } );
        EXPECT_EQ( said, "the decoder made no progress for 1 s" );
    }
}

// Where no thread may be started to destroy the analyzer, the run says so, and the plug-in stays
// loaded: the analyzer's worker still runs its code.
TEST( HostRunTest, AnAnalyzerThatCannotBeDestroyedKeepsThePlugInLoaded )
{
    if( geteuid() != 0 )
        GTEST_SKIP() << "needs root, to run as a user with no other process";
    const Capture capture = Transfers().ToCapture();
    const std::string said = AsUserWithThreads( 2, [ & ]( const std::function<void()>& limit ) {
        DecodeOptions options = TestDecodeOptions();
        options.pluginPath = I3C_SLOW_DESTROY_PATH;
        ChannelPlan plan;
        plan.scl = 0;
        plan.sda = 1;
        std::string message;
        {
            PluginRun run( options );
            run.Configure( options, plan );
            // The run's own thread and the worker.
            limit();
            run.Decode( *MemoryCapture( capture ), options, plan );
            try
            {
                run.Finish();
            }
            catch( const HostError& error )
            {
                message = error.what();
            }
        }
        const bool loaded = dlopen( I3C_SLOW_DESTROY_PATH, RTLD_NOW | RTLD_NOLOAD ) != nullptr;
        return message + ( loaded ? "" : " [the plug-in was unloaded]" );
    } );
    EXPECT_EQ( said, "cannot start a thread: Resource temporarily unavailable (the system's limit on processes and "
                     "threads, ulimit -u or the container's pids.max, is reached)" );
}
