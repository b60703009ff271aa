// The readers' two passes: what the first pass tells, and the second's changes against the
// whole capture.
#include "Capture.h"
#include "CaptureReader.h"
#include "HostTestSupport.h"
#include "ReaderTestSupport.h"
#include "RunDecoder.h"
#include "SplitPass.h"
#include "TimeGrid.h"
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace
{
const TimeUnits cMicrosecond = TimeUnits( 1000000000000000000LL );

// Streams the channels (in the order given) and answers the sink.
RecordingSink StreamChannels( CaptureReader& reader, const std::vector<size_t>& channels )
{
    RecordingSink sink( channels.size() );
    reader.Stream( channels, sink );
    EXPECT_EQ( sink.LastReached(), reader.Summary().endSample );
    return sink;
}
}

TEST( CaptureStreamTest, StreamingInTheSmallestStepsGivesWhatReadCaptureGives )
{
    ScratchFolder folder;
    const Capture written = ThreeChannels( 250000000 );
    WriteChangeListCsv( written, folder.Path( "c.csv" ) );
    WriteVcd( written, folder.Path( "c.vcd" ) );
    WriteSigrokSession( written, folder.Path( "c.sr" ), 2, 333 );
    for( const std::string& path : { folder.Path( "c.csv" ), folder.Path( "c.vcd" ), folder.Path( "c.sr" ),
                                     std::string( I3C_SOURCE_DIR ) + "/examples/bus-session.csv" } )
    {
        SCOPED_TRACE( path );
        const Capture whole = ReadCapture( path );
        const std::unique_ptr<CaptureReader> reader = OpenCapture( path );
        reader->SetReachedStep( 1 );
        // Slots in another order than the file's channels, one channel left out, one given twice.
        const std::vector<size_t> chosen = { 2, 0, 0 };
        const RecordingSink sink = StreamChannels( *reader, chosen );
        EXPECT_EQ( sink.widerSteps, 0u );
        for( size_t slot = 0; slot < chosen.size(); ++slot )
        {
            const CaptureChannel& channel = whole.channels[ chosen[ slot ] ];
            EXPECT_EQ( sink.transitions[ slot ], channel.transitions ) << channel.name;
            EXPECT_EQ( reader->Summary().channels[ chosen[ slot ] ].edges, channel.transitions.size() );
            EXPECT_EQ( reader->Summary().channels[ chosen[ slot ] ].initial, channel.initial );
        }
        EXPECT_GE( sink.reachedCalls, whole.channels[ 0 ].transitions.size() );
    }
}

TEST( CaptureStreamTest, TheFirstPassTellsEdgesGapsAndHowTheRateWasChosen )
{
    ScratchFolder folder;
    // SCL: 1 -> 0 at 2 us -> 1 at 2.5 us -> 0 at 5 us; SDA unchanged.
    const std::string path = folder.Write( "c.csv", "Time [s],SCL,SDA\n0,1,1\n2e-6,0,1\n2.5e-6,1,1\n5e-6,0,1\n7e-6,0,1\n" );
    const CaptureSummary summary = OpenCapture( path )->Summary();
    EXPECT_EQ( summary.rateOrigin, RateOrigin::TimesGrid );
    EXPECT_EQ( summary.sampleRate, 2000000u );
    EXPECT_EQ( summary.endSample, 15u );
    EXPECT_EQ( summary.timeColumn, "Time [s]" );
    EXPECT_TRUE( summary.edgesCounted );
    ASSERT_EQ( summary.channels.size(), 2u );
    EXPECT_EQ( summary.channels[ 0 ].edges, 3u );
    EXPECT_EQ( summary.channels[ 0 ].merged, 0u );
    EXPECT_TRUE( summary.channels[ 0 ].minGap == cMicrosecond / 2 );
    EXPECT_EQ( summary.channels[ 1 ].edges, 0u );
    EXPECT_TRUE( summary.channels[ 1 ].minGap == 0 );

    const CaptureSummary given = OpenCapture( path, 4000000 )->Summary();
    EXPECT_EQ( given.rateOrigin, RateOrigin::Option );
    EXPECT_EQ( given.sampleRate, 4000000u );
    EXPECT_EQ( given.endSample, 29u );
}

TEST( CaptureStreamTest, ChangesOnOneSampleOrAtOneTimeAreCounted )
{
    ScratchFolder folder;
    struct Case
    {
        const char* name;
        std::string rows; // after "Time [s],SCL,SDA"
        U64 givenRate, rate;
        std::vector<U64> scl, sda;
        U64 merged[ 2 ], collapsed[ 2 ], crowded[ 2 ];
        TimeUnits usedMinGap;
    } cases[] = {
        // At 1 MHz SCL's changes at 2.1 and 2.2 us land on sample 2 and cancel out.
        { "coarse rate", "0,1,1\n1e-6,1,0\n2.1e-6,0,0\n2.2e-6,1,0\n3e-6,0,0\n", 1000000, 1000000, { 3 }, { 1 },
          { 2, 0 }, { 0, 0 }, { 0, 0 }, cMicrosecond / 10 },
        // Times 0.2 ns apart: the grid is capped at 1 GHz, where 1.2 and 1.4 ns both round to 1 ns.
        { "capped", "0,1,1\n1.2e-9,0,1\n1.4e-9,1,1\n3e-9,1,0\n", 0, 1000000000, {}, { 3 }, { 2, 0 }, { 0, 0 },
          { 0, 0 }, cMicrosecond / 5000 },
        // SDA at 0.75 us and SCL at 1 us both round to sample 2 at 2 MHz: SCL's edge is crowded.
        { "two channels", "0,1,1\n0.75e-6,1,0\n1e-6,0,0\n2e-6,0,0\n", 2000000, 2000000, { 2 }, { 2 }, { 0, 0 },
          { 0, 0 }, { 1, 0 }, cMicrosecond / 4 },
        // SCL changes twice at 1 us: no grid could part them, so they collapse into no change.
        { "same time", "0,1,1\n1e-6,0,1\n1e-6,1,0\n2e-6,0,0\n", 0, 1000000, { 2 }, { 1 }, { 0, 0 }, { 2, 0 },
          { 0, 0 }, cMicrosecond },
        // Three changes at the first time: one is left, part of the level at sample 0.
        { "first time", "0,1,1\n0,0,1\n0,1,1\n0,0,1\n1e-6,1,0\n", 0, 1000000, { 1 }, { 1 }, { 0, 0 }, { 2, 0 },
          { 0, 0 }, 0 },
        // A change on sample 0 is part of the level there, a pulse there no change.
        { "at sample 0", "0,1,1\n0.2e-6,0,1\n0.3e-6,0,0\n0.4e-6,0,1\n1e-6,0,0\n", 1000000, 1000000, {}, { 1 },
          { 0, 2 }, { 0, 0 }, { 0, 0 }, cMicrosecond / 10 },
    };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.name );
        const std::string path = folder.Write( "m.csv", "Time [s],SCL,SDA\n" + c.rows );
        const std::unique_ptr<CaptureReader> reader =
            OpenCapture( path, c.givenRate, []( const CaptureSummary& ) { return std::vector<size_t>{ 0, 1 }; } );
        const CaptureSummary& summary = reader->Summary();
        EXPECT_EQ( summary.sampleRate, c.rate );
        EXPECT_EQ( summary.channels[ 0 ].edges, c.scl.size() );
        EXPECT_EQ( summary.channels[ 1 ].edges, c.sda.size() );
        for( size_t channel = 0; channel < 2; ++channel )
        {
            EXPECT_EQ( summary.channels[ channel ].merged, c.merged[ channel ] ) << channel;
            EXPECT_EQ( summary.channels[ channel ].collapsed, c.collapsed[ channel ] ) << channel;
            EXPECT_EQ( summary.channels[ channel ].crowded, c.crowded[ channel ] ) << channel;
        }
        EXPECT_TRUE( summary.usedMinGap == c.usedMinGap );
        const RecordingSink sink = StreamChannels( *reader, { 0, 1 } );
        EXPECT_EQ( sink.transitions[ 0 ], c.scl );
        EXPECT_EQ( sink.transitions[ 1 ], c.sda );
    }
}

TEST( CaptureStreamTest, ARealCaptureAtACoarseRateTellsWhatItLoses )
{
    const std::string path = SharedCapturePath( "sdr-no-ibi.csv" );
    const CaptureSummary fine = OpenCapture( path )->Summary();
    const CaptureSummary coarse = OpenCapture( path, 1000 )->Summary();
    for( size_t c = 0; c < 2; ++c )
    {
        SCOPED_TRACE( fine.channels[ c ].name );
        EXPECT_EQ( fine.channels[ c ].merged, 0u );
        // Every change of the file is either still an edge or counted as merged.
        EXPECT_EQ( coarse.channels[ c ].edges + coarse.channels[ c ].merged, fine.channels[ c ].edges );
        EXPECT_GT( coarse.channels[ c ].merged, fine.channels[ c ].edges / 2 );
        // The shortest gap is the file's, whatever the grid: at 250 MHz every change stays apart.
        EXPECT_TRUE( coarse.channels[ c ].minGap == fine.channels[ c ].minGap );
        EXPECT_TRUE( fine.channels[ c ].minGap >= cMicrosecond / 250 );
    }
}

TEST( CaptureStreamTest, ChangeListTimesAreReadInTheHeadersUnit )
{
    ScratchFolder folder;
    const struct
    {
        const char* header;
        const char* times[ 3 ];
    } units[] = { { "Time [s]", { "0", "0.0000015", "0.000004" } },
                  { "Time [ms]", { "0", "0.0015", "0.004" } },
                  { "Time [us]", { "0", "1.5", "4" } },
                  { "Time [\xC2\xB5s]", { "0", "1.5", "4" } }, // the micro sign
                  { "Time [\xCE\xBCs]", { "0", "1.5", "4" } }, // the Greek mu
                  { "\"Time [ns]\"", { "0", "1500", "4e3" } },
                  { "Time (us)", { "0", "1.5", "4" } },
                  { "Time(us)", { "0", "1.5", "4" } },
                  { "Time_us", { "0", "1.5", "4" } },
                  { "Time/ms", { "0", "0.0015", "0.004" } },
                  { "Time us", { "0", "1.5", "4" } },
                  { "time_ns", { "0", "1500", "4000" } },
                  { "TIME [ns]", { "0", "1500", "4000" } },
                  { "Time", { "0", "1.5e-6", "4e-6" } } }; // no unit: seconds
    for( const auto& unit : units )
    {
        SCOPED_TRACE( unit.header );
        std::string text = std::string( unit.header ) + ",SCL\n";
        int level = 0;
        for( const char* time : unit.times )
            text += std::string( time ) + "," + std::to_string( level ^= 1 ) + "\n";
        const Capture capture = ReadCapture( folder.Write( "u.csv", text ) );
        EXPECT_EQ( capture.sampleRate, 2000000u ); // a 0.5 us grid
        EXPECT_EQ( capture.channels[ 0 ].transitions, std::vector<U64>( { 3, 8 } ) );

        // Written back in the same unit, it reads the same.
        WriteChangeListCsv( capture, folder.Path( "back.csv" ) );
        EXPECT_EQ( ReadFile( folder.Path( "back.csv" ) ).rfind( capture.timeColumn + ",SCL\n", 0 ), 0u );
        ExpectSameCapture( capture, ReadCapture( folder.Path( "back.csv" ) ) );
    }
}

// A split pass places times read ahead of the checks of order (SplitPassTest): one before the
// grid's origin has no sample, and is neither rounded to sample 0 nor wrapped around.
TEST( CaptureStreamTest, NoSampleHoldsATimeBeforeTheGridsOrigin )
{
    GridFinder finder; // times before the trigger: the first is the origin, on a 1 us grid
    finder.Add( -cMicrosecond );
    finder.Add( cMicrosecond );
    const TimeUnits farBefore = -50000104 * cMicrosecond * 1000000; // d * rate beyond 128 bits
    for( GridPlacer grid : { GridPlacer::AtRate( 0, 33000000 ), GridPlacer::Coarsest( finder ) } )
    {
        SCOPED_TRACE( grid.Rate() );
        for( const TimeUnits before : { grid.Origin() - cMicrosecond / 1000, farBefore } )
            EXPECT_THROW( grid.Place( before ), CaptureError );
        EXPECT_EQ( grid.Place( cMicrosecond ), grid.Exact() ? 2u : 33u );
    }
}

TEST( CaptureStreamTest, AFileChangedBetweenThePassesIsRefused )
{
    ScratchFolder folder;
    const std::string csv = "Time [s],SCL,SDA\n0.0000000,1,1\n0.0000010,0,1\n0.0000020,1,0\n0.0000030,0,0\n0.0000040,1,1\n";
    const std::string vcd = "$timescale 10ns $end\n$var wire 1 ! SCL $end\n$enddefinitions $end\n"
                            "#0\n1!\n#100\n0!\n#200\n1!\n#300\n0!\n";
    struct Case
    {
        const char* what;
        std::string name, before, after;
        bool keepTime; // the new content given the old modification time, as a coarse clock would
    } cases[] = {
        // Of one size and time: only what the second pass meets tells them apart.
        { "rows cut to blank lines", "cut.csv", csv, csv.substr( 0, 45 ) + std::string( csv.size() - 46, ' ' ) + "\n", true },
        { "rows before the old origin", "early.csv", csv, Replace( csv, "0.0000000,1,1", "-0.000001,1,1" ), true },
        { "a line inverted", "inverted.csv", csv, Replace( Replace( Replace( csv, ",1,", ",x," ), ",0,", ",1," ), ",x,", ",0," ), true },
        { "the timescale rewritten in place", "scale.vcd", vcd, Replace( vcd, "10ns", " 1ns" ), true },
        // Of one content: only the modification time tells.
        { "the same bytes written again", "touched.vcd", vcd, vcd, false },
        { "rows added", "longer.csv", csv, csv + "0.0000050,0,1\n", false },
    };
    // Read in one piece, and split into parts and chunks of a line or two.
    struct OnePassAfter
    {
        ~OnePassAfter() { SplitFirstPass( 0, 0 ); }
    } restore;
    for( const unsigned parts : { 1u, 3u } )
    for( const Case& c : cases )
    {
        SCOPED_TRACE( std::string( c.what ) + " in " + std::to_string( parts ) + " parts" );
        SplitFirstPass( parts, 16 );
        ASSERT_TRUE( !c.keepTime || c.before.size() == c.after.size() );
        const std::string path = folder.Write( c.name, c.before );
        const std::unique_ptr<CaptureReader> reader = OpenCapture( path );
        struct stat info;
        ASSERT_EQ( stat( path.c_str(), &info ), 0 );
        folder.Write( c.name, c.after );
        const timespec times[ 2 ] = { info.st_atim, c.keepTime ? info.st_mtim : timespec{ info.st_mtim.tv_sec + 5, 0 } };
        ASSERT_EQ( utimensat( AT_FDCWD, path.c_str(), times, 0 ), 0 );
        RecordingSink sink( 1 );
        try
        {
            reader->Stream( { 0 }, sink );
            ADD_FAILURE() << "streamed without an error";
        }
        catch( const CaptureError& error )
        {
            EXPECT_EQ( std::string( error.what() ), path + ": the capture changed while it was read" );
        }
    }
}
