// The built program, run as a user would.
#include "CliRun.h"
#include "core/I3cAnalyzer.h"
#include "RunDecoder.h"
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

// Each case runs the program once and expects its exit code (2 for a command line the program
// rejects, 1 for a file or plug-in it cannot read, load or write) and a single stderr line holding
// the fragment.
TEST( CliTest, BadCommandLinesAndFilesExitWithOneLine )
{
    ScratchFolder folder;
    const std::string csv = folder.Write( "capture.csv", "Time [s],SCL,SDA\n0,1,1\n1e-6,1,0\n" );
    const std::string bad = folder.Write( "bad.csv", "Time [s],SCL,SDA\n0,1,1\n1e-6,1\n" );
    const std::string fifo = folder.Path( "fifo.csv" );
    // A named pipe with no writer, used by the case that expects a pipe to be refused as not a
    // regular file.
    ASSERT_EQ( mkfifo( fifo.c_str(), 0600 ), 0 );
    // Every refusal of a stream (standard input, a pipe, a device) ends with this same advice, so
    // the cases append it to their fragments.
    const std::string saveFirst = ": a capture is read twice, so save it to a file first and decode that";
    struct Case
    {
        std::vector<std::string> arguments;
        int exitCode;
        std::string fragment;
    } cases[] = {
        { {}, 2, "no capture file given (see i3c-decode --help)" },
        { { "--frobnicate", csv }, 2, "unknown option '--frobnicate'" },
        { { csv, "--scl" }, 2, "option --scl needs a value" },
        { { csv, "--scl", "-o", "x.csv" }, 2, "option --scl needs a value, not the option '-o' (write --scl=-o for such a value)" },
        { { csv, "-o", "--bubbles=b.txt" }, 2, "option -o needs a value, not the option '--bubbles=b.txt'" },
        { { csv, "-o", "" }, 2, "bad value '' for -o (name a file, or - for standard output)" },
        { { csv, "--markers=" }, 2, "bad value '' for --markers (name a file)" },
        { { csv, "other.csv" }, 2, "unexpected argument 'other.csv'" },
        { { csv, "--simulate", "10" }, 2, "not both" },
        { { "--i3c-version", "2", csv }, 2, "bad value '2' for --i3c-version (use 1.0, 1.1, 1.1.1 or 1.2)" },
        { { "--start-mode=ddr", csv }, 2, "bad value 'ddr' for --start-mode" },
        { { "--address-display", "10", csv }, 2, "bad value '10' for --address-display" },
        { { "--read-header", "", csv }, 2, "bad value '' for --read-header" },
        { { "--ml-coding", "octal", csv }, 2, "bad value 'octal' for --ml-coding" },
        { { "--sample-rate", "0", csv }, 2, "bad value '0' for --sample-rate" },
        { { "--sample-rate", "5000000000", csv }, 2, "bad value '5000000000' for --sample-rate" },
        { { "--simulate", "-5" }, 2, "bad value '-5' for --simulate" },
        { { "--simulate", "1000", "--sample-rate", "1000" }, 2, "below the plug-in's minimum" },
        { { "--scl", "CLK", csv }, 2, "no channel 'CLK' in " + csv + " (channels: 0 SCL, 1 SDA)" },
        { { "--sda", "scl", csv }, 2, "--scl SCL and --sda scl name one channel, SCL, of " + csv + ": give each its own" },
        { { "--sda1", "0", csv }, 2, "--scl SCL and --sda1 0 name one channel, SCL, of " + csv + ": give each its own" },
        { { "--settings", "not ours", csv },
          2,
          "bad value for --settings: not a settings string saved by this plug-in" },
        { { folder.Path( "missing.csv" ) }, 1, "cannot open '" + folder.Path( "missing.csv" ) + "'" },
        { { bad }, 1, bad + ":3: expected 3 columns, found 2" },
        // A stream cannot be read twice (standard input is /dev/null here).
        { { "-" }, 1, "i3c-decode: cannot read a capture from standard input ('-')" + saveFirst },
        { { fifo }, 1, "i3c-decode: cannot open '" + fifo + "': not a regular file (a pipe)" + saveFirst },
        { { "/dev/stdin" }, 1, "i3c-decode: cannot open '/dev/stdin': not a regular file (a device)" + saveFirst },
        { { "--plugin", csv, csv }, 1, "cannot load plug-in '" + csv + "'" },
        { { csv, "-o", folder.Path( "no/such/out.csv" ) }, 1, "cannot write '" + folder.Path( "no/such/out.csv" ) + "'" },
        { { csv, "--bubbles", "/dev/full" }, 1, "cannot write '/dev/full': No space left on device" },
    };
    for( const Case& c : cases )
    {
        // The arguments joined with a leading space each, only so that a failing case shows the
        // command line it ran.
        std::string command;
        for( const std::string& argument : c.arguments )
            command += " " + argument;
        SCOPED_TRACE( command );
        // RunProgram gives the child /dev/null as standard input, which is why '-' here reads an
        // empty stream rather than the terminal.
        const Outcome outcome = RunProgram( folder, c.arguments );
        EXPECT_EQ( outcome.exitCode, c.exitCode );
        // ExpectOneLineError first drops any -v settings line, then demands the 'i3c-decode: '
        // prefix, exactly one newline at the end, and the fragment.
        ExpectOneLineError( outcome, c.fragment );
    }
    // The capture piped in, as a user would try first.
    EXPECT_EQ( RunShell( folder, "cat capture.csv | \"$DECODE\" /dev/stdin 2> piped" ), 1 );
    // Under the shell, /dev/stdin is the pipe from cat rather than the /dev/null device RunProgram
    // supplies, so the message names a pipe; stderr went to 'piped' in the folder because RunShell
    // first changes into it.
    EXPECT_EQ( ReadFile( folder.Path( "piped" ) ),
               "i3c-decode: cannot open '/dev/stdin': not a regular file (a pipe)" + saveFirst + "\n" );
}

TEST( CliTest, HelpShowsTheUsage )
{
    ScratchFolder folder;
    const Outcome outcome = RunProgram( folder, { "--help" } );
    EXPECT_EQ( outcome.exitCode, 0 );
    // rfind with position 0 only matches at the start, so this checks that the usage line comes
    // first.
    EXPECT_EQ( outcome.out.rfind( "usage: i3c-decode [OPTIONS] CAPTURE", 0 ), 0u );
    EXPECT_NE( outcome.out.find( "--markers FILE" ), std::string::npos );
    EXPECT_TRUE( outcome.err.empty() );
    std::istringstream lines( outcome.out );
    // Every line of the help is measured, including wrapped option descriptions.
    for( std::string line; std::getline( lines, line ); )
        EXPECT_LE( line.size(), 79u ) << line; // fits a terminal of 80 columns
    // What holds for every output file is said apart from any one option.
    EXPECT_NE( outcome.out.find( "\nOutput files are replaced only when the whole run succeeds" ), std::string::npos );
    EXPECT_NE( outcome.out.find( "must be a regular file" ), std::string::npos );
    // Checks that the wrapped text puts "run's)" on a continuation line indented to the
    // description column.
    EXPECT_NE( outcome.out.find( "(-v prints the\n                       run's)" ), std::string::npos );

    // The plug-in's version, which it shows in its name.
    const std::string name = PluginVersion::cPluginNameString;
    // The name's first five characters and its last one are dropped to leave the version the
    // program prints; for a name of 20 characters, substr(5, 14) keeps characters 5 through 18.
    const Outcome version = RunProgram( folder, { "--version" } );
    EXPECT_EQ( version.exitCode, 0 );
    EXPECT_EQ( version.out, "i3c-decode " + name.substr( 5, name.size() - 6 ) + "\n" );
    EXPECT_EQ( version.err, "" );
}

TEST( CliTest, SimulationExportStartsWithTheHeaderLine )
{
    ScratchFolder folder;
    // With -o naming a file, nothing should reach standard output.
    const Outcome outcome = RunProgram( folder, { "--simulate", "2000000", "-o", folder.Path( "out.csv" ) } );
    EXPECT_EQ( outcome.exitCode, 0 ) << outcome.err;
    EXPECT_TRUE( outcome.out.empty() );
    const std::string header = FirstLine( ReadFile( folder.Path( "out.csv" ) ) );
    // The header's length is pinned as well as its text, so a change to cExportHeader alone also
    // fails here.
    EXPECT_EQ( header.size(), 158u );
    EXPECT_EQ( header, cExportHeader );
}

TEST( CliTest, ResultFilesHoldOneLinePerFrameOrMarker )
{
    ScratchFolder folder;
    WriteVcd( OneByteWrite( 50000000 ), folder.Path( "capture.vcd" ) );
    // No -o is given, so the export goes to standard output, which is why its first line is
    // checked against the header.
    const Outcome outcome = RunProgram( folder, { folder.Path( "capture.vcd" ), "--bubbles", folder.Path( "bubbles.txt" ),
                                           "--table", folder.Path( "table.jsonl" ), "--markers",
                                           folder.Path( "markers.txt" ) } );
    ASSERT_EQ( outcome.exitCode, 0 ) << outcome.err;
    EXPECT_EQ( FirstLine( outcome.out ), cExportHeader );

    // Needs frames: START, ADDRESS, DATA, STOP.
    const std::string bubbles = ReadFile( folder.Path( "bubbles.txt" ) );
    // The bubbles file's first line is the START frame, which the program writes as "0".
    EXPECT_EQ( FirstLine( bubbles ), "0" ); // a START has no bubble
    // A tab-separated bubble line for the address byte 0x52, found after the first line.
    EXPECT_NE( bubbles.find( "\n1\t0x52\tA[0x52]\t" ), std::string::npos ) << bubbles;
    const std::string table = ReadFile( folder.Path( "table.jsonl" ) );
    EXPECT_EQ( FirstLine( table ).rfind( "{\"type\":\"START\",\"start\":", 0 ), 0u ) << table;
    EXPECT_NE( table.find( "{\"type\":\"DATA\"" ), std::string::npos ) << table;
    const std::string markers = ReadFile( folder.Path( "markers.txt" ) );
    EXPECT_NE( markers.find( "\tStart\tSDA\n" ), std::string::npos ) << markers; // the START
    // The markers should include a Start on SDA and UpArrow markers on SCL.
    EXPECT_NE( markers.find( "\tUpArrow\tSCL\n" ), std::string::npos ) << markers; // sampled rising edges
}

TEST( CliTest, RealCapturesDecode )
{
    const std::string path = SharedCapturePath( "sdr-with-ibi.csv" );
    ScratchFolder folder;
    const Outcome outcome = RunProgram( folder, { path } );
    ASSERT_EQ( outcome.exitCode, 0 ) << outcome.err;
    EXPECT_EQ( FirstLine( outcome.out ), cExportHeader );
    // Needs frames: the bring-up opens with a broadcast RSTACT.
    EXPECT_NE( outcome.out.find( "\n1,I3C BC ADDR," ), std::string::npos );
    EXPECT_NE( outcome.out.find( "IBI ADDR" ), std::string::npos );
}

// A floating input named SDA1 beside an idle bus, toggling on every sample: the SDR decoder
// never reads it, and its 16 Mi edges (128 MB as samples held) do not raise the peak memory.
TEST( CliTest, AnUnreadLaneTogglingOnEverySampleDoesNotRaiseThePeakMemory )
{
    ScratchFolder folder;
    const auto session = [ & ]( const std::string& name, bool toggling ) {
        // Each byte is one sample (unitsize=1) of 4 Mi samples per chunk; 7 sets the low three
        // bits, one per probe, and 3 clears the third (SDA1) on every even sample, so SDA1 flips
        // on each sample.
        std::string chunk( size_t( 1 ) << 22, '\7' ); // SCL, SDA and SDA1 high
        if( toggling )
            for( size_t i = 0; i < chunk.size(); i += 2 )
                chunk[ i ] = '\3';
        // The metadata declares three probes at 100 MHz, matching the bits of each byte, and names
        // the capture file logic-1 that the chunks below extend.
        std::vector<std::pair<std::string, std::string>> entries = {
            { "version", "2" },
            { "metadata", "[global]\nsigrok version=0.5.2\n\n[device 1]\ncapturefile=logic-1\ntotal probes=3\n"
                          "samplerate=100 MHz\ntotal analog=0\nprobe1=SCL\nprobe2=SDA\nprobe3=SDA1\nunitsize=1\n" } };
        // Four chunks named logic-1-1 to logic-1-4 give 16 Mi samples in all, so the toggling lane
        // has about 16 Mi edges.
        for( int k = 1; k <= 4; ++k )
            entries.emplace_back( "logic-1-" + std::to_string( k ), chunk );
        WriteZip( folder.Path( name ), entries );
        return folder.Path( name );
    };
    const std::string steady = session( "steady.sr", false ), toggling = session( "toggling.sr", true );
    const Outcome quiet = RunProgram( folder, { steady, "-o", folder.Path( "steady.csv" ) } );
    const Outcome busy = RunProgram( folder, { toggling, "-o", folder.Path( "toggling.csv" ) } );
    ASSERT_EQ( quiet.exitCode, 0 ) << quiet.err;
    ASSERT_EQ( busy.exitCode, 0 ) << busy.err;
    // The decoder never reads SDA1, so both exports must be identical.
    EXPECT_EQ( ReadFile( folder.Path( "toggling.csv" ) ), ReadFile( folder.Path( "steady.csv" ) ) );
    // The allowed growth of 40 MiB is well below the 128 MB the samples would take if held, so
    // holding them would fail this check.
    EXPECT_LT( busy.peakBytes, quiet.peakBytes + ( uint64_t( 40 ) << 20 ) )
        << "steady " << quiet.peakBytes << ", toggling " << busy.peakBytes;
}
