#include "Capture.h"
#include "CaptureReader.h"
#include "HostTestSupport.h"
#include "ReaderTestSupport.h"
#include "RunDecoder.h"
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
using Writer = void ( * )( const Capture&, const std::string& );

// Reading the file fails with one line that names it and holds the expected text.
void ExpectReadError( const std::string& path, const std::string& expected )
{
    try
    {
        ReadCapture( path );
        ADD_FAILURE() << "no error";
    }
    catch( const CaptureError& error )
    {
        const std::string what = error.what();
        EXPECT_EQ( what.find( '\n' ), std::string::npos ) << what;
        EXPECT_NE( what.find( path ), std::string::npos ) << what;
        EXPECT_NE( what.find( expected ), std::string::npos ) << what;
    }
}
}

TEST( CaptureReaderTest, MalformedFilesGiveOneLineErrorsNamingTheFile )
{
    ScratchFolder folder;
    struct Case
    {
        std::string file, content, expected;
    } cases[] = {
        { "empty.csv", "", "the file is empty" },
        { "header-only.csv", "Time [s],SCL,SDA\n", "no rows after the header" },
        { "one-column.csv", "Time [s]\n0\n",
          "one-column.csv: the format is not recognised; i3c-decode reads change-list CSV (a header like 'Time "
          "[s],SCL,SDA'), VCD and sigrok session (.sr) files" },
        { "semicolons.csv", "Time [s];SCL;SDA\n0;1;1\n", ": the format is not recognised (its fields are separated by ';');" },
        { "tabs.tsv", "Time [s]\tSCL\tSDA\n0\t1\t1\n", ": the format is not recognised (its fields are separated by tabs);" },
        { "gzip.csv.gz", "\x1F\x8B\x08\x00\x00\x00", ": the format is not recognised (it is gzip-compressed: decompress it first);" },
        { "gzip.vcd", "\x1F\x8B\x08\x00\x00\x00", "(it is gzip-compressed" },
        { "sample.csv", "Sample,SCL,SDA\n0,1,1\n",
          ":1: the first column, 'Sample', is not a time column: expected a header like 'Time [s],SCL,SDA'" },
        { "picoseconds.csv", "Time (ps),SCL,SDA\n0,1,1\n", ":1: time unit 'ps' is not understood" },
        { "blank-unit.csv", "Time_,SCL,SDA\n0,1,1\n", ":1: time unit '' is not understood" },
        { "short-row.csv", "Time [s],SCL,SDA\n0,1,1\n1e-6,0\n", ":3: expected 3 columns, found 2" },
        { "bad-time.csv", "Time [s],SCL,SDA\n0,1,1\nabc,0,1\n", ":3: 'abc' is not a time" },
        { "bad-exponent.csv", "Time [s],SCL,SDA\n0,1,1\n1e,0,1\n", ":3: '1e' is not a time" },
        { "too-fine.csv", "Time [s],SCL,SDA\n0,1,1\n1e-30,0,1\n", ":3: '1e-30' is not a time" },
        { "too-long.csv", "Time [s],SCL,SDA\n0,1,1\n1e15,0,1\n", ":3: '1e15' is not a time" },
        { "bad-level.csv", "Time [s],SCL,SDA\n0,1,1\n1e-6,0,2\n", ":3: level '2' of SDA is not 0 or 1" },
        { "backwards.csv", "Time [s],SCL,SDA\n0,1,1\n2e-6,0,1\n\n1e-6,1,1\n", ":5: time 1e-6 is earlier" },
        { "no-timescale.vcd", "$var wire 1 ! SCL $end\n#0\n1!\n", ":2: a time comes before $timescale" },
        { "bad-timescale.vcd", "$timescale 3 ns $end\n", ":1: timescale '3ns' is not" },
        { "unclosed.vcd", "$timescale 1 ns $end\n$var wire 1 ! SCL\n", "$var has no $end" },
        { "short-var.vcd", "$timescale 1 ns $end\n$var wire 1 ! $end\n", ":2: $var needs" },
        { "unknown-id.vcd", "$timescale 1 ns $end\n$var wire 1 ! SCL $end\n#0\n1?\n", ":4: unknown identifier '?'" },
        { "vcd-backwards.vcd", "$timescale 1 ns $end\n$var wire 1 ! SCL $end\n#5\n1!\n#4\n", ":5: time #4 is earlier" },
        { "bad-time.vcd", "$timescale 1 ns $end\n$var wire 1 ! SCL $end\n#x\n", ":3: '#x' is not a time" },
        { "garbage.vcd", "$timescale 1 ns $end\n$var wire 1 ! SCL $end\nhello\n", ":3: unexpected 'hello'" },
        { "no-scalars.vcd",
          "$timescale 1 ns $end\n$scope module top $end\n$var wire 8 ! bus [7:0] $end\n$var integer 32 \" n $end\n"
          "$var real 1 # r $end\n$var event 1 $ go $end\n$upscope $end\n#0\nb0 !\n",
          ": no 1-bit scalar variable to read as a channel (passed over: top.bus[7:0] (wire, 8 bits), top.n (integer, "
          "32 bits), top.r (real, 1 bit), top.go (event, 1 bit))" },
        { "no-variables.vcd", "$timescale 1 ns $end\n#0\n", "(it declares no variables)" },
        // A wire declared late would start at another level in each pass.
        { "late-var.vcd", "$timescale 1 ns $end\n$var wire 1 ! SCL $end\n$enddefinitions $end\n$var wire 1 \" SDA $end\n",
          ":4: $var after $enddefinitions" },
        { "var-after-values.vcd", "$timescale 1 ns $end\n$var wire 1 ! SCL $end\n#0\n1!\n#5\n$var wire 1 \" SDA $end\n",
          ":6: $var after value changes" },
        // Declarations and times but no level of any wire: nothing to decode, as a header-only CSV.
        { "no-changes.vcd", "$timescale 1 ns $end\n$var wire 1 ! SCL $end\n$var wire 8 \" bus $end\n#0\nb0 \"\n#10\n",
          "no value changes" },
        { "bad-unit.csv", "Time [min],SCL,SDA\n0,1,1\n", ":1: time unit 'min' is not understood (use s, ms, us, \xC2\xB5s or ns)" },
        { "bad-us-time.csv", "Time [us],SCL,SDA\n0,1,1\n1us,0,1\n", ":3: '1us' is not a time in microseconds" },
        { "not-a-zip.sr", "plain text", "not a sigrok session" },
        // No capture has such lines; a binary file would otherwise be held whole, line by line.
        { "long-line.csv", "Time [s],SCL,SDA\n" + std::string( 2000000, '7' ) + ",0,1\n",
          ":2: the line is longer than 1048576 characters" },
        { "long-line.vcd", "$timescale 1 ns $end\n$comment " + std::string( 2000000, 'c' ) + " $end\n",
          ":2: the line is longer than 1048576 characters" },
    };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.file );
        ExpectReadError( folder.Write( c.file, c.content ), c.expected );
    }
}

TEST( CaptureReaderTest, MalformedSigrokSessionsGiveOneLineErrors )
{
    ScratchFolder folder;
    const std::string probes = "[device 1]\ncapturefile=logic-1\ntotal probes=2\nprobe1=SCL\nprobe2=SDA\n";
    struct Case
    {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
        std::string expected;
    } cases[] = {
        { "no-metadata", { { "logic-1-1", "\x03" } }, "no metadata" },
        { "no-rate", { { "metadata", probes }, { "logic-1-1", "\x03" } }, "samplerate is missing" },
        { "bad-rate", { { "metadata", probes + "samplerate=fast\n" }, { "logic-1-1", "\x03" } }, "samplerate is missing" },
        { "wide-unit", { { "metadata", probes + "samplerate=1 MHz\nunitsize=9\n" } }, "unitsize must be 1 to 8" },
        { "no-probes", { { "metadata", "[device 1]\ncapturefile=logic-1\nsamplerate=1 MHz\n" } }, "total probes" },
        { "no-data", { { "metadata", probes + "samplerate=1 MHz\n" } }, "no sample data 'logic-1'" },
        { "half-sample", { { "metadata", probes + "samplerate=1 MHz\nunitsize=2\n" }, { "logic-1-1", std::string( "\x03\x00\x01", 3 ) } },
          "'logic-1-1' holds 3 bytes, not a whole number of 2-byte samples" },
        // A chunk that is not whole samples shifts every sample after it, though the total is whole.
        { "split-sample", { { "metadata", probes + "samplerate=1 MHz\nunitsize=2\n" }, { "logic-1-1", "\x03" },
                            { "logic-1-2", "\x03" } },
          "'logic-1-1' holds 1 byte, not a whole number of 2-byte samples" },
        // A chunk missing or out of place would shift every sample after it.
        { "missing-chunk", { { "metadata", probes + "samplerate=1 MHz\n" }, { "logic-1-1", "\x03" }, { "logic-1-3", "\x01" } },
          "sample data 'logic-1-2' is missing (the archive has 2 chunks, up to 'logic-1-3')" },
        { "reordered-chunks", { { "metadata", probes + "samplerate=1 MHz\n" }, { "logic-1-2", "\x03" }, { "logic-1-1", "\x01" } },
          "sample data 'logic-1-2' comes before 'logic-1-1' in the archive" },
        { "zero-padded", { { "metadata", probes + "samplerate=1 MHz\n" }, { "logic-1-01", "\x03" } }, "'logic-1-01' is not numbered" },
        { "no-samples", { { "metadata", probes + "samplerate=1 MHz\n" }, { "logic-1-1", "" } }, "no samples" },
    };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.name );
        const std::string path = folder.Path( c.name + ".sr" );
        WriteZip( path, c.entries );
        ExpectReadError( path, c.expected );
    }
}

TEST( CaptureReaderTest, MissingFilesAndFoldersAreClearErrors )
{
    ScratchFolder folder;
    ExpectReadError( folder.Path( "missing.csv" ), "No such file or directory" );
    ExpectReadError( folder.Path( "" ), "it is a directory" );
    // Opening a pipe would wait for a writer, and a device may never end.
    ASSERT_EQ( mkfifo( folder.Path( "pipe.csv" ).c_str(), 0600 ), 0 );
    ExpectReadError( folder.Path( "pipe.csv" ), "not a regular file" );
    ExpectReadError( "/dev/zero", "not a regular file" );
}

TEST( CaptureReaderTest, WrittenCapturesReadBackUnchanged )
{
    ScratchFolder folder;
    const struct
    {
        const char* file;
        Writer write;
    } formats[] = { { "capture.csv", WriteChangeListCsv }, { "capture.vcd", WriteVcd } };
    // Rates whose step is a short decimal, one at the 1 GHz limit and a coarse one.
    for( U64 rate : { 250000000ULL, 1000000000ULL, 8000000ULL, 1000ULL } )
        for( const auto& format : formats )
        {
            SCOPED_TRACE( std::string( format.file ) + " at " + std::to_string( rate ) );
            const Capture capture = ThreeChannels( rate );
            format.write( capture, folder.Path( format.file ) );
            Capture read = ReadCapture( folder.Path( format.file ) );
            ExpectSameCapture( capture, read );
        }
}

TEST( CaptureReaderTest, RatesWithoutAnExactDecimalStepReadBackOnTheirGrid )
{
    // 3 MHz: a step of 333.3.. ns is no finite decimal; with the rate given, rounding restores it.
    ScratchFolder folder;
    const Capture capture = ThreeChannels( 3000000 );
    WriteChangeListCsv( capture, folder.Path( "c.csv" ) );
    WriteVcd( capture, folder.Path( "c.vcd" ) );
    ExpectSameCapture( capture, ReadCapture( folder.Path( "c.csv" ), 3000000 ) );
    ExpectSameCapture( capture, ReadCapture( folder.Path( "c.vcd" ), 3000000 ) );
}

TEST( CaptureReaderTest, SigrokSessionsReadBackUnchanged )
{
    ScratchFolder folder;
    const Capture capture = ThreeChannels( 250000000 );
    for( unsigned unitSize : { 1u, 3u } )
    {
        SCOPED_TRACE( unitSize );
        WriteSigrokSession( capture, folder.Path( "capture.sr" ), unitSize, 777 );
        ExpectSameCapture( capture, ReadCapture( folder.Path( "capture.sr" ) ) );
    }
}

TEST( CaptureReaderTest, SigrokMetadataRatesAndDisabledProbes )
{
    ScratchFolder folder;
    struct
    {
        const char* text;
        U64 rate;
    } rates[] = { { "250 MHz", 250000000 }, { "1 kHz", 1000 }, { "1.5 MHz", 1500000 }, { "500000", 500000 } };
    for( const auto& rate : rates )
    {
        SCOPED_TRACE( rate.text );
        // Probe 2 is not enabled: probe 3 is bit 2 all the same.
        const std::string metadata = std::string( "[global]\nx=1\n[device 1]\ncapturefile=logic-1\ntotal probes=3\n" ) +
                                     "probe1=SCL\nprobe3=SDA\nunitsize=1\nsamplerate=" + rate.text + "\n";
        WriteZip( folder.Path( "s.sr" ), { { "metadata", metadata }, { "logic-1-1", std::string( "\x05\x01", 2 ) },
                                           { "logic-1-2", std::string( "\x00\x04", 2 ) } } );
        const Capture capture = ReadCapture( folder.Path( "s.sr" ) );
        EXPECT_EQ( capture.sampleRate, rate.rate );
        EXPECT_EQ( capture.endSample, 4u );
        ASSERT_EQ( capture.channels.size(), 2u );
        EXPECT_EQ( capture.channels[ 0 ].name, "SCL" );
        EXPECT_EQ( capture.channels[ 0 ].transitions, std::vector<U64>( { 2 } ) );
        EXPECT_EQ( capture.channels[ 1 ].name, "SDA" );
        EXPECT_EQ( capture.channels[ 1 ].initial, BIT_HIGH );
        EXPECT_EQ( capture.channels[ 1 ].transitions, std::vector<U64>( { 1, 3 } ) );
    }
}

TEST( CaptureReaderTest, ChangeListRateIsTheCoarsestExactGrid )
{
    ScratchFolder folder;
    struct Case
    {
        std::vector<std::string> times;
        U64 givenRate, rate;
        std::vector<U64> samples; // of the SCL changes (SCL toggles on every row)
        U64 trigger = 0;          // the sample of time 0
    } cases[] = {
        { { "0", "0.000000004", "0.000000012" }, 0, 250000000, { 1, 3 } },
        // Negative times before the trigger: the first row is sample 0, time 0 the trigger.
        { { "-1e-6", "-0.5E-6", "1.5e-6" }, 0, 2000000, { 1, 5 }, 2 },
        // A first row after time 0: sample 0 stays time 0, at the first row's levels.
        { { "2e-6", "3e-6", "5e-6" }, 0, 1000000, { 3, 5 } },
        // A step of 102.4 ns: not a power of ten, but a whole rate of hertz.
        { { "0", "1.024e-7", "3.072e-7" }, 0, 9765625, { 1, 3 } },
        // A 3 ns step has no whole rate but the 1 ns grid.
        { { "0", "3e-9", "9e-9" }, 0, 1000000000, { 3, 9 } },
        // Finer than 1 ns: 1 GHz, each time rounded to the nearest nanosecond.
        { { "0", "1.4e-9", "2.5e-9" }, 0, 1000000000, { 1, 3 } },
        // The rate given: each time rounds to its nearest sample.
        { { "0", "0.00000021", "0.00000049" }, 10000000, 10000000, { 2, 5 } },
    };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.times[ 1 ] );
        std::string text = "Time [s],SCL\n";
        int level = 0;
        for( const std::string& time : c.times )
            text += time + "," + std::to_string( level ^= 1 ) + "\n";
        const Capture capture = ReadCapture( folder.Write( "rate.csv", text ), c.givenRate );
        EXPECT_EQ( capture.sampleRate, c.rate );
        EXPECT_EQ( capture.channels[ 0 ].transitions, c.samples );
        EXPECT_EQ( capture.endSample, c.samples.back() + 1 );
        EXPECT_EQ( capture.triggerSample, c.trigger );
    }
}

// Plain decimal times, whose digits are read eight at a time where they can be, read as the
// same times spelt with an exponent, which take the general path.
TEST( CaptureReaderTest, PlainTimesReadAsTheSameTimesWithAnExponent )
{
    ScratchFolder folder;
    const std::pair<std::string, std::string> cases[] = {
        { "0.00000018", "18e-8" },
        { "12345678.87654321", "1234567887654321e-8" },
        { "0.123456789012345678", "123456789012345678e-18" },
        { "1234567890.12345678", "123456789012345678e-8" },
        { "00000000001.5", "15e-1" },
        { "0.000000017", "17e-9" },
        { "87654321", "8.7654321e7" },
        { "0.0000010000000000001", "10000000000001e-19" }, // too many digits for the plain path
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.first );
        std::vector<Capture> read;
        for( const std::string& time : { c.first, c.second } )
            read.push_back( ReadCapture( folder.Write( "time.csv", "Time [s],SCL\n0,0\n" + time + ",1\n" ) ) );
        EXPECT_EQ( read[ 0 ].sampleRate, read[ 1 ].sampleRate );
        EXPECT_EQ( read[ 0 ].endSample, read[ 1 ].endSample );
        EXPECT_EQ( read[ 0 ].channels[ 0 ].transitions, read[ 1 ].channels[ 0 ].transitions );
        EXPECT_EQ( read[ 0 ].channels[ 0 ].transitions.size(), 1u );
    }
}

TEST( CaptureReaderTest, UnchangedLevelsAndChangesThatRoundTogetherAddNoTransition )
{
    ScratchFolder folder;
    // Row 3 repeats SDA's level; on a 1 MHz grid SCL's two changes land on one sample and cancel.
    const std::string path = folder.Write( "c.csv", "Time [s],SCL,SDA\n0,1,1\n1e-6,1,0\n2.1e-6,0,0\n2.2e-6,1,0\n3e-6,1,0\n" );
    const Capture capture = ReadCapture( path, 1000000 );
    EXPECT_TRUE( capture.channels[ 0 ].transitions.empty() );
    EXPECT_EQ( capture.channels[ 1 ].transitions, std::vector<U64>( { 1 } ) );
    EXPECT_EQ( capture.endSample, 4u );
}

TEST( CaptureReaderTest, VcdSkipsOtherVariablesReadsZAsHighAndXAsTheLevelBefore )
{
    // sda: x at the start (no level yet: its first, 0 at #2, is its level from the start), x at
    // #4 (stays low), z at #6 (pulled up: high).
    ScratchFolder folder;
    const std::string path = folder.Write( "c.vcd", "$date today $end\n$version some tool $end\n$timescale 10ns $end\n"
                                                    "$scope module top $end\n$var wire 1 ! SCL $end\n"
                                                    "$var wire 8 \" bus [7:0] $end\n$var real 1 # level $end\n"
                                                    "$var wire 1 $ sda $end\n$upscope $end\n$enddefinitions $end\n"
                                                    "#0\n$dumpvars\n1!\nx$\nb00000000 \"\nr0.5 #\n$end\n"
                                                    "#2\n0$\n#4\nx$\nb1 \"\n#6\n0!\nz$\n#10\n" );
    const std::unique_ptr<CaptureReader> reader = OpenCapture( path );
    const CaptureSummary& summary = reader->Summary();
    EXPECT_EQ( summary.channels[ 1 ].unknownLevels, 2u );
    EXPECT_EQ( summary.channels[ 1 ].floatingLevels, 1u );
    EXPECT_EQ( summary.channels[ 0 ].unknownLevels + summary.channels[ 0 ].floatingLevels, 0u );
    EXPECT_EQ( summary.rateOrigin, RateOrigin::TimesGrid );

    const Capture capture = ReadCapture( path );
    EXPECT_EQ( capture.sampleRate, 50000000u ); // a 20 ns grid
    ASSERT_EQ( capture.channels.size(), 2u );
    EXPECT_EQ( capture.channels[ 0 ].name, "top.SCL" );
    EXPECT_EQ( capture.channels[ 0 ].initial, BIT_HIGH );
    EXPECT_EQ( capture.channels[ 0 ].transitions, std::vector<U64>( { 3 } ) );
    EXPECT_EQ( capture.channels[ 1 ].name, "top.sda" );
    EXPECT_EQ( capture.channels[ 1 ].initial, BIT_LOW );
    EXPECT_EQ( capture.channels[ 1 ].transitions, std::vector<U64>( { 3 } ) );
    EXPECT_EQ( capture.endSample, 6u );
}

// A run's channels are counted in the order it gives, from the levels, 'x' and 'z' given before
// the first time; the others are left uncounted.
TEST( CaptureReaderTest, OnlyTheChosenChannelsAreCounted )
{
    ScratchFolder folder;
    // SCL changes at 10 and 20 ns, SDA at 10 and 30 in the CSV; in the VCD SDA has no level before
    // its 0 at 10 ns, its level from the start (an 'x' later keeps it low, a 'z' is high).
    const std::string paths[] = {
        folder.Write( "chosen.csv", "Time [ns],a,SCL,b,SDA\n0,1,0,1,1\n10,0,1,1,0\n20,1,0,0,0\n30,1,0,0,1\n" ),
        folder.Write( "chosen.vcd", "$timescale 1 ns $end\n$var wire 1 ! a $end\n$var wire 1 \" SCL $end\n"
                                    "$var wire 1 # b $end\n$var wire 1 $ SDA $end\n$enddefinitions $end\n"
                                    "$dumpvars\n1!\n0\"\nz#\nx$\n$end\n#10\n0!\n1\"\n0$\n#20\n1!\n0\"\n0#\nx$\n#30\nz$\n" ) };
    for( const std::string& path : paths )
    {
        SCOPED_TRACE( path );
        const bool vcd = path.back() == 'd';
        const std::unique_ptr<CaptureReader> reader =
            OpenCapture( path, 0, []( const CaptureSummary& ) { return std::vector<size_t>{ 3, 1 }; } );
        const CaptureSummary& summary = reader->Summary();
        EXPECT_EQ( summary.sampleRate, 100000000u );
        EXPECT_EQ( summary.endSample, 4u );
        const ChannelSummary &scl = summary.channels[ 1 ], &sda = summary.channels[ 3 ];
        EXPECT_EQ( scl.initial, BIT_LOW );
        EXPECT_EQ( sda.initial, vcd ? BIT_LOW : BIT_HIGH );
        EXPECT_EQ( scl.edges, 2u );
        EXPECT_EQ( sda.edges, vcd ? 1u : 2u );
        EXPECT_EQ( sda.unknownLevels, vcd ? 2u : 0u );
        EXPECT_EQ( sda.floatingLevels, vcd ? 1u : 0u );
        for( const size_t other : { 0, 2 } )
        {
            const ChannelSummary& channel = summary.channels[ other ];
            EXPECT_EQ( channel.edges + channel.merged + channel.unknownLevels + channel.floatingLevels, 0u ) << other;
        }
        RecordingSink sink( 2 );
        reader->Stream( { 3, 1 }, sink );
        EXPECT_EQ( sink.transitions[ 0 ], vcd ? std::vector<U64>( { 3 } ) : std::vector<U64>( { 1, 3 } ) );
        EXPECT_EQ( sink.transitions[ 1 ], std::vector<U64>( { 1, 2 } ) );
    }
}

TEST( CaptureReaderTest, RealCapturesReadAtTheirResolution )
{
    // The first row of sdr-no-ibi lies 2 ns off the 4 ns grid of its changes, so the grid on
    // which all its times are exact is 500 MHz.
    const struct
    {
        const char* file;
        U64 rate, endSample;
        size_t sclChanges, sdaChanges;
    } captures[] = { { "sdr-no-ibi.csv", 500000000, 2286049371, 1136, 242 },
                     { "sdr-with-ibi.csv", 250000000, 2129920001, 1972, 426 } };
    for( const auto& expected : captures )
    {
        const std::string path = SharedCapturePath( expected.file );
        SCOPED_TRACE( expected.file );
        const Capture capture = ReadCapture( path );
        EXPECT_EQ( capture.timeColumn, "Time [s]" );
        ASSERT_EQ( capture.channels.size(), 2u );
        EXPECT_EQ( capture.channels[ 0 ].name, "SCL" );
        EXPECT_EQ( capture.channels[ 1 ].name, "SDA" );
        EXPECT_EQ( capture.channels[ 0 ].initial, BIT_HIGH );
        EXPECT_EQ( capture.channels[ 1 ].initial, BIT_HIGH );
        EXPECT_EQ( capture.sampleRate, expected.rate );
        EXPECT_EQ( capture.endSample, expected.endSample );
        EXPECT_EQ( capture.channels[ 0 ].transitions.size(), expected.sclChanges );
        EXPECT_EQ( capture.channels[ 1 ].transitions.size(), expected.sdaChanges );

        // On the 250 MHz grid the edges keep their spacing exactly.
        const Capture coarse = ReadCapture( path, 250000000 );
        EXPECT_EQ( coarse.channels[ 0 ].transitions.size(), expected.sclChanges );
        for( size_t i = 1; i < coarse.channels[ 0 ].transitions.size(); ++i )
            ASSERT_EQ( ( coarse.channels[ 0 ].transitions[ i ] - coarse.channels[ 0 ].transitions[ i - 1 ] ) * capture.sampleRate / 250000000,
                       capture.channels[ 0 ].transitions[ i ] - capture.channels[ 0 ].transitions[ i - 1 ] );
    }
}
