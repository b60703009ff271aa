// The built program tells what it made of a file, and what to do, in one line.
#include "CliRun.h"
#include "RecordedCapture.h"
#include "RunDecoder.h"
#include "SdrWaveform.h"
#include <cctype>
#include <gtest/gtest.h>
#include <sstream>

namespace
{
size_t Count( const std::string& text, const std::string& part )
{
    size_t count = 0;
    for( size_t at = text.find( part ); at != std::string::npos; at = text.find( part, at + 1 ) )
        ++count;
    return count;
}

// I2C writes and reads at `sclHz`, built at 100 MHz, SDA changing 30 % into SCL's low phase;
// each ends with a NACK and a STOP, and the next starts from an idle bus.
Capture I2cBus( double sclHz, U64 builtAt = 100000000 )
{
    SdrWaveform built( 100000000, sclHz );
    built.SetSdaDelay( 0.3 );
    built.Idle();
    for( int transfer = 0; transfer < 6; ++transfer )
    {
        built.Start();
        built.Address( 0x50, transfer % 2 == 1 );
        for( int byte = 0; byte < 3; ++byte )
            built.I2cByte( U8( 0x3C + 37 * transfer + 11 * byte ), byte < 2 );
        built.Stop();
        built.Idle( 3 );
    }
    Capture bus = built.ToCapture();
    bus.sampleRate = builtAt;
    return bus;
}
}

// An analyzer too slow for the bus: the decoding goes on, the outputs are what they are, and one
// warning counts the frames the plug-in marked, whatever outputs were asked for.
TEST( CliAdviceTest, ACaptureRecordedAtTooLowARateDecodesWithOneWarning )
{
    ScratchFolder folder;
    const struct
    {
        Capture capture;
        U64 rate;
        std::string warning;
    } cases[] = {
        { ReadCapture( std::string( I3C_SOURCE_DIR ) + "/examples/bus-session.csv", 100000000 ), 25000000,
          "87 of 172 frames were marked undersampled, SCL and SDA changing on one sample (read at 25 MHz), where the "
          "decoder's reading may be wrong: 69 changes of SDA on a rise of SCL, read as made before it (the bit is "
          "SDA's new level); 6 falls of SDA with SCL after SDA rose (a STOP or a release), read as made after SCL's, "
          "or, after a STOP, as a START with no frame of its own (the bytes after it outside a transfer); the bus "
          "needs a capture at a higher sample rate, or, from a simulation, SDA changing a sample or more apart from "
          "SCL; the decoding around those frames may be wrong" },
        { ReadCapture( SharedCapturePath( "sdr-no-ibi.csv" ) ), 50000000,
          "35 of 105 frames were marked undersampled, SCL and SDA changing on one sample (read at 50 MHz)" },
        // A STOP's SDA rise on the sample of SCL's rise, after a NACK, then the next START's SDA
        // fall on the sample of SCL's fall: that START has no frame, and the bytes after it are
        // read outside a transfer.
        { I2cBus( 1e6 ), 3000000,
          "18 of 35 frames were marked undersampled, SCL and SDA changing on one sample (read at 3 MHz), where the "
          "decoder's reading may be wrong: 1 fall of SDA with SCL after SDA rose (a STOP or a release), read as made "
          "after SCL's, or, after a STOP, as a START with no frame of its own (the bytes after it outside a "
          "transfer); the bus needs" },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.capture.source );
        const std::string path = folder.Path( "slow.csv" );
        WriteChangeListCsv( RecordedAt( c.capture, c.rate ), path );
        const Outcome plain = RunProgram( folder, { path } );
        ASSERT_EQ( plain.exitCode, 0 ) << plain.err;
        ExpectOneLineError( plain, "i3c-decode: warning: " + c.warning );
        const Outcome all = RunProgram( folder, { path, "--table", folder.Path( "table" ), "--bubbles",
                                                  folder.Path( "bubbles" ), "--markers", folder.Path( "markers" ) } );
        ASSERT_EQ( all.exitCode, 0 ) << all.err;
        EXPECT_EQ( all.err, plain.err );
        EXPECT_EQ( all.out, plain.out );
        const std::string table = ReadFile( folder.Path( "table" ) );
        const std::string marked = std::to_string( Count( table, "\"Undersampling\":\"UNDERSAMPLED\"" ) ) + " of " +
                                   std::to_string( Count( table, "\n" ) ) + " frames";
        EXPECT_NE( all.err.find( marked ), std::string::npos ) << marked;
    }
}

// A bus recorded at about one sample per bit, its clock a little off the analyzer's: most of
// SCL's pulses are never seen. The run says it was sampled too slowly, and offers no swap.
TEST( CliAdviceTest, ABusRecordedAtAboutOneSamplePerBitIsWarnedAsSampledTooSlowly )
{
    ScratchFolder folder;
    const std::string path = folder.Path( "slow.sr" );
    for( const double sclHz : { 1e6, 4e5 } )
    {
        // Read as built at another rate: the bus 1.5 % slower, or 2 % faster, than it says.
        for( const U64 builtAt : { 98500000, 102000000 } )
        {
            SCOPED_TRACE( std::to_string( sclHz ) + " Hz SCL built at " + std::to_string( builtAt ) );
            WriteSigrokSession( RecordedAt( I2cBus( sclHz, builtAt ), U64( sclHz ) ), path );
            const Outcome outcome = RunProgram( folder, { path, "-o", folder.Path( "out.csv" ) } );
            ASSERT_EQ( outcome.exitCode, 0 ) << outcome.err;
            EXPECT_EQ( Count( outcome.err, "\n" ), 1u ) << outcome.err;
            EXPECT_TRUE( outcome.err.find( "marked undersampled" ) != std::string::npos ||
                         outcome.err.find( "sampled too slowly" ) != std::string::npos )
                << outcome.err;
            EXPECT_EQ( outcome.err.find( "swapped" ), std::string::npos ) << outcome.err;
        }
    }
}

TEST( CliAdviceTest, FilesOfOtherFormatsAreNamedWithWhatToDo )
{
    ScratchFolder folder;
    const std::string plain = folder.Path( "plain.csv" );
    WriteChangeListCsv( OneByteWrite( 50000000 ), plain );
    const std::string columns = ReadFile( plain ).substr( ReadFile( plain ).find( ',' ) ); // ",SCL,SDA\n..."
    const std::string fst = std::string( "\0\0\0\0\0\0\0\x01\x49", 9 ) + std::string( 320, '\0' ) + "fstWriter";
    // sigrok-cli -O csv:time=true, and without times (its default) or without comments; with
    // dedup=true (one row per change) it is read (CliGridTest).
    const std::string comments = "; CSV generated by libsigrok 0.5.2\n; from Session-emulating driver\n"
                                 "; Channels (2/8): SCL, SDA\n; Samplerate: 50 MHz\n";
    const std::string sigrok = comments + "nanoseconds,logic,logic\n20,1,1\n40,1,1\n60,1,0\n80,1,0\n100,1,0\n";
    const std::string sigrokCli = ": this is sigrok-cli's CSV output (one row per sample), which i3c-decode does not "
                                  "read: decode the sigrok session (.sr) it was made from, or write the capture as a "
                                  "change-list CSV";
    const std::string dedup = ", which i3c-decode does not read: decode the sigrok session (.sr) it was made from, or "
                              "write it with -O csv:time=true:dedup=true";
    const std::string noUnit = "' names no unit that is read: write 'Time [us]', 'Time (us)', 'Time us', 'Time_us' or "
                               "'Time/us' (s, ms, us, \xC2\xB5s or ns), or 'Time' for seconds";
    const struct
    {
        std::string name, text, message;
    } cases[] = {
        { "sigrok.csv", sigrok, sigrokCli },
        // sigrok-cli's comment=# and comment= (no prefix).
        { "hash.csv", Replace( sigrok, ";", "#" ), sigrokCli },
        { "bare.csv", Replace( sigrok, ";", "" ), sigrokCli },
        { "untimed.csv", comments + "logic,logic\n1,1\n1,1\n1,0\n",
          ": this is sigrok-cli's CSV output without times (time=false)" + dedup + " (one row per change)" },
        // Its value=; and value=\t: fields in one cell, not a file without times.
        { "semicolon.csv", comments + Replace( sigrok.substr( comments.size() ), ",", ";" ),
          ": this is sigrok-cli's CSV output with its fields separated by ';'" + dedup + " (separated by commas)" },
        { "tabs.csv", comments + Replace( sigrok.substr( comments.size() ), ",", "\t" ),
          ": this is sigrok-cli's CSV output with its fields separated by tabs" + dedup + " (separated by commas)" },
        { "untitled.csv", "microseconds,logic,logic\n0.02,1,1\n0.04,1,0\n",
          ": this is sigrok-cli's CSV output without the comment lines that name its sample rate and channels" + dedup +
              " and its comment lines" },
        { "dash.csv", "Time-us" + columns, ":1: the time column 'Time-us" + noUnit },
        { "dot.csv", "Time.us" + columns, ":1: the time column 'Time.us" + noUnit },
        { "camel.csv", "TimeUs" + columns, ":1: the time column 'TimeUs" + noUnit },
        { "colon.csv", "time:us" + columns, ":1: the time column 'time:us" + noUnit },
        { "icarus.vcd", fst, ": this is an FST waveform, which i3c-decode does not read: convert it to VCD with fst2vcd" },
        { "dump.fst", fst, ": this is an FST waveform" },
        { "program.csv", ReadFile( I3C_DECODE_PATH ), ": the format is not recognised (it is not a text capture)" },
        { "noise.vcd", std::string( "\x01\x02$\x80\x7F" ) + std::string( 2000, 'x' ) + ",\n",
          ": the format is not recognised (it is not a text capture)" },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.name );
        EXPECT_LT( ExpectFileRefused( folder, c.name, c.text, c.message ).err.size(), 400u );
    }
    // A change-list CSV whose channels are named "logic" is one.
    const std::string logic = folder.Write( "logic.csv", "Time [s],logic,logic" + columns.substr( columns.find( '\n' ) ) );
    const Outcome read = RunProgram( folder, { logic, "--scl", "0", "--sda", "1" } );
    EXPECT_EQ( read.exitCode, 0 ) << read.err;
    EXPECT_EQ( read.out, RunProgram( folder, { plain } ).out );
}

// An old spreadsheet ends its lines with '\r' alone, and keeps rows of empty cells at the end or
// among the rows: the same capture, read the same.
TEST( CliAdviceTest, SpreadsheetLineEndsAndEmptyRowsReadAsThePlainFile )
{
    ScratchFolder folder;
    const std::string example = std::string( I3C_SOURCE_DIR ) + "/examples/bus-session.csv";
    const std::string plain = ReadFile( example ), middle = plain.substr( 0, plain.size() / 2 );
    const Outcome reference = RunProgram( folder, { example } );
    ASSERT_EQ( reference.exitCode, 0 ) << reference.err;
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        { "cr.csv", Replace( plain, "\n", "\r" ) },
        { "trailing.csv", plain + ",,,\n,,,\n" },
        { "among.csv", Replace( middle, "\n", "\n,,,\n" ) + plain.substr( middle.size() ) + ", , ,\n" },
        { "cr trailing.csv", Replace( plain + ",,,\n\"\",,,\n", "\n", "\r" ) },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.name );
        const Outcome outcome = RunProgram( folder, { folder.Write( c.name, c.text ) } );
        EXPECT_EQ( outcome.exitCode, 0 ) << outcome.err;
        EXPECT_EQ( outcome.err, "" );
        EXPECT_TRUE( outcome.out == reference.out );
    }
    // Errors name the line, counted by the line ends the file has.
    ExpectFileRefused( folder, "bad cr.csv", "Time [s],SCL,SDA\r0,1,1\r,,\r1e-6,1\r", ":4: expected 3 columns, found 2" );
    ExpectFileRefused( folder, "empty.csv", "Time [s],SCL,SDA\r\n,,\r\n", ": no rows after the header" );
}

// -v ends with the run's settings string, which --settings takes back: the starting mode it holds
// stands where no --start-mode is given; the options it does not carry are told beside it, and
// with them it gives the run again.
TEST( CliAdviceTest, VerboseSaysTheSettingsStringThatSettingsTakes )
{
    ScratchFolder folder;
    const std::string example = std::string( I3C_SOURCE_DIR ) + "/examples/bus-session.csv";
    const std::string beside = ", to be given with ";
    const std::vector<std::string> cases[] = { { "--start-mode", "hdr-ddr" },
                                               { "--read-header", "i2c", "--i3c-version", "1.0", "--address-display",
                                                 "8", "--ml-coding", "dual" } };
    for( const std::vector<std::string>& options : cases )
    {
        SCOPED_TRACE( options[ 1 ] );
        std::vector<std::string> arguments = { example, "-v" };
        arguments.insert( arguments.end(), options.begin(), options.end() );
        const Outcome first = RunProgram( folder, arguments );
        ASSERT_EQ( first.exitCode, 0 ) << first.err;
        const size_t at = first.err.find( "\n" + cSettingsLine );
        ASSERT_NE( at, std::string::npos ) << first.err;
        const std::string line = FirstLine( first.err.substr( at + 1 + cSettingsLine.size() ) );
        const std::string settings = line.substr( 0, line.find( beside ) );
        EXPECT_EQ( settings.find_first_of( " \n" ), std::string::npos ) << settings;
        std::vector<std::string> again = { example, "--settings", settings, "-v" };
        if( line.size() > settings.size() )
        {
            const std::string told = line.substr( settings.size() + beside.size() );
            ASSERT_EQ( told, "--i3c-version 1.0 --address-display 8 --read-header i2c (options the string does not carry)" );
            again.insert( again.end(), { "--i3c-version", "1.0", "--address-display", "8", "--read-header", "i2c" } );
        }
        const Outcome replayed = RunProgram( folder, again );
        ASSERT_EQ( replayed.exitCode, 0 ) << replayed.err;
        EXPECT_TRUE( replayed.out == first.out );
        EXPECT_EQ( replayed.err, first.err );
        EXPECT_FALSE( RunProgram( folder, { example } ).out == first.out ); // the options made a difference
    }
}

// A session may name two channels alike; only their numbers tell them apart, and they do.
TEST( CliAdviceTest, ChannelsOfOneNameAreListedByNumber )
{
    ScratchFolder folder;
    Capture capture = OneByteWrite( 50000000 );
    capture.channels.insert( capture.channels.begin(), capture.channels[ 0 ] );
    capture.channels[ 0 ].transitions.clear();
    capture.channels[ 1 ].name = "scl";
    WriteSigrokSession( capture, folder.Path( "twice.sr" ) );
    const Outcome twice = RunProgram( folder, { folder.Path( "twice.sr" ) } );
    EXPECT_EQ( twice.exitCode, 2 );
    ExpectOneLineError( twice, "channel 'SCL' is ambiguous in " + folder.Path( "twice.sr" ) +
                                   ": channels 0, 1 share the name SCL (name one by its number)" );
    const Outcome named = RunProgram( folder, { folder.Path( "twice.sr" ), "--scl", "1" } );
    ASSERT_EQ( named.exitCode, 0 ) << named.err;
    EXPECT_NE( named.out.find( ",DATA," ), std::string::npos ) << named.out;
}

TEST( CliAdviceTest, TheSimulationTakesNoChannelsAndVerboseNamesWhereTheRateCameFrom )
{
    ScratchFolder folder;
    for( const char* option : { "--scl", "--sda", "--sda1", "--sda2", "--sda3" } )
    {
        SCOPED_TRACE( option );
        const Outcome outcome = RunProgram( folder, { "--simulate", "1000", option, "SDA" } );
        EXPECT_EQ( outcome.exitCode, 2 );
        ExpectOneLineError( outcome, std::string( option ) + " does not apply to --simulate: the simulation has its "
                                                             "own channels (see i3c-decode --help)" );
    }

    // Times 0.5 ns off the 1 GHz grid are rounded to it (a START alone, which the lines' warning follows).
    const std::string offGrid = folder.Write( "offgrid.csv", "Time [s],SCL,SDA\n0,1,1\n1.0000000005e-6,1,0\n2e-6,0,0\n" );
    const struct
    {
        std::vector<std::string> arguments;
        std::string said;
    } cases[] = {
        { { "--simulate", "100000" }, "sampled at 10 MHz (the simulation's default)" },
        { { "--simulate", "100000", "--sample-rate", "20000000" }, "sampled at 20 MHz (--sample-rate)" },
        { { offGrid }, "sampled at 1 GHz (each time rounded to its nearest nanosecond: no grid of at most 1 GHz holds "
                       "every time exactly)" },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.said );
        std::vector<std::string> arguments = c.arguments;
        arguments.insert( arguments.end(), { "-v", "-o", "/dev/null" } );
        const Outcome outcome = RunProgram( folder, arguments );
        ASSERT_EQ( outcome.exitCode, 0 ) << outcome.err;
        ExpectFirstLine( outcome, c.said );
    }
}

// Each usage text is whole: no line of an option's description broken off before the words that
// go on it, and the benchmarks print theirs when asked, as no error.
TEST( CliAdviceTest, UsageTextsAreWholeAndAskedForWithoutAnError )
{
    ScratchFolder folder;
    const Outcome help = RunProgram( folder, { "--help" } );
    ASSERT_EQ( help.exitCode, 0 );
    const std::string indent( 23, ' ' );
    std::istringstream lines( help.out );
    std::string line, previous;
    while( std::getline( lines, line ) )
    {
        // A short description line, and the next one goes on with the same sentence.
        const bool goesOn = line.compare( 0, 23, indent ) == 0 && std::islower( static_cast<unsigned char>( line[ 23 ] ) );
        EXPECT_FALSE( goesOn && previous.compare( 0, 23, indent ) == 0 && previous.size() < 56 )
            << previous << "\n" << line;
        previous = line;
    }

    for( const char* program : { I3C_BENCH_CLI_PATH, I3C_BENCH_LANE_PATH } )
    {
        SCOPED_TRACE( program );
        const Outcome usage = RunProgram( folder, { "--help" }, nullptr, program );
        EXPECT_EQ( usage.exitCode, 0 );
        EXPECT_EQ( usage.out.rfind( "usage: bench_", 0 ), 0u ) << usage.out;
        EXPECT_EQ( usage.err, "" );
    }
}

// What a user of an I2C-only bus reads with the default read header, and with the one for it.
TEST( CliAdviceTest, AnI2cBusReadsAsI2cWithItsReadHeader )
{
    ScratchFolder folder;
    SdrWaveform bus( 10000000, 100e3 );
    bus.Idle();
    bus.Start();
    bus.Address( 0x50, false );
    bus.I2cByte( 0x11, true );
    bus.Stop();
    bus.Idle( 10 );
    bus.Start();
    bus.Address( 0x50, true );
    bus.I2cByte( 0x12, true );
    bus.I2cByte( 0x34, false );
    bus.Stop();
    bus.Idle( 10 );
    WriteChangeListCsv( bus.ToCapture(), folder.Path( "i2c.csv" ) );
    const struct
    {
        const char* header;
        std::vector<std::string> rows; // frame type, T-bit, W/R, parity and data of the frames after each START
    } cases[] = {
        { "ibi", { "ADDRESS,ACK,W,,0x50", "DATA,ODD,,ERROR,0x11", "IBI ADDR,ACK,,,", "IBI MDB,EOD,,,", "IBI DATA,nEOD,,," } },
        { "i2c", { "ADDRESS,ACK,W,,0x50", "DATA,ACK,,,0x11", "ADDRESS,ACK,R,,0x50", "DATA,ACK,,,0x12", "DATA,NACK,,,0x34" } },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.header );
        const Outcome outcome = RunProgram( folder, { folder.Path( "i2c.csv" ), "--read-header", c.header } );
        ASSERT_EQ( outcome.exitCode, 0 ) << outcome.err;
        std::vector<std::string> rows;
        std::istringstream lines( outcome.out );
        for( std::string line; std::getline( lines, line ); )
        {
            std::vector<std::string> cells;
            std::istringstream row( line );
            for( std::string cell; std::getline( row, cell, ',' ); )
                cells.push_back( cell );
            if( cells.size() > 6 && cells[ 1 ].find( "START" ) == std::string::npos && cells[ 1 ] != "STOP" &&
                cells[ 0 ] != "Index" )
                rows.push_back( cells[ 1 ] + "," + cells[ 3 ] + "," + cells[ 4 ] + "," + cells[ 5 ] + "," + cells[ 6 ] );
        }
        EXPECT_EQ( rows, c.rows );
    }
}

// A time column without a unit is read in seconds; where that puts its times on a grid below
// any bus, as sigrok-cli's whole nanoseconds under 'Time', or makes SCL slower than any bus, as
// milliseconds to the nanosecond do, the run says how to name the unit.
TEST( CliAdviceTest, ATimeColumnWithoutAUnitFarBelowAnyBusIsSaid )
{
    ScratchFolder folder;
    Capture capture = OneByteWrite( 50000000 );
    // The rows of the 1 MHz bus (highs and lows of 500 ns) in a unit, under a bare 'Time'.
    const auto rowsIn = [ & ]( const char* unit ) {
        capture.timeColumn = std::string( "Time [" ) + unit + "]";
        const std::string path = folder.Path( std::string( unit ) + ".csv" );
        WriteChangeListCsv( capture, path );
        return ReadFile( path ).substr( ReadFile( path ).find( ',' ) );
    };
    const std::string rows = rowsIn( "ns" );
    const std::string named = folder.Path( "ns.csv" );
    const Outcome reference = RunProgram( folder, { named } );
    ASSERT_EQ( reference.exitCode, 0 ) << reference.err;
    EXPECT_EQ( reference.err, "" );
    const std::string hint = ", far below any bus; if they are nanoseconds, as sigrok-cli writes them, name the "
                             "column 'Time [ns]' (or 'Time [us]', 'Time [ms]'), and 'Time [s]' if they are seconds";
    const struct
    {
        std::string name, text, said; // said: "" for nothing
    } cases[] = {
        // sigrok-cli -O csv:time=true:dedup=true:label=channel:header=false
        { "sigrok-cli.csv", "Time" + rows, "whole numbers, on a grid of 1 Hz" + hint },
        { "milliseconds.csv", "time,SCL,SDA\n0,1,1\n0.004,1,0\n0.012,0,0\n", "on a grid of 250 Hz" + hint },
        // Seconds said so, and a grid a bus may have.
        { "seconds.csv", "Time [s]" + rows, "" },
        { "bus.csv", "Time,SCL,SDA\n0,1,1\n0.001,1,0\n0.002,0,0\n", "" },
        { "seconds bare.csv", "Time" + rowsIn( "s" ), "" },
        // A grid a bus may have, but SCL high and low for 500 us at the least: the
        // unit that makes it a bus is named.
        { "milliseconds to the ns.csv", "Time" + rowsIn( "ms" ),
          "SCL's shortest high or low then lasts 500 us, slower than any bus; if they are milliseconds, name the "
          "column 'Time [ms]', and 'Time [s]' if they are seconds" },
        // A 25 kHz bus's 20 us in ms, or a 25 MHz bus's 20 ns in us: either makes a bus.
        { "either.csv", "time,SCL,SDA\n0,1,1\n0.001,1,0\n0.021,0,0\n0.041,1,0\n0.061,0,0\n0.081,1,0\n",
          "SCL's shortest high or low then lasts 20 ms, slower than any bus; if they are milliseconds or "
          "microseconds, name the column 'Time [ms]' or 'Time [us]', and 'Time [s]' if they are seconds" },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.name );
        const Outcome outcome = RunProgram( folder, { folder.Write( c.name, c.text ) } );
        ASSERT_EQ( outcome.exitCode, 0 ) << outcome.err;
        const std::string warning = "i3c-decode: warning: in " + folder.Path( c.name ) +
                                    ", the time column '" + c.text.substr( 0, c.text.find( ',' ) ) +
                                    "' names no unit, so its times were read as seconds: ";
        if( c.said.empty() )
            EXPECT_EQ( outcome.err.find( "names no unit" ), std::string::npos ) << outcome.err;
        else
            EXPECT_EQ( outcome.err, warning + c.said + "\n" );
    }
}

// Lines that are not the bus's: swapped, another pair, or a line that never changes.
TEST( CliAdviceTest, ChosenLinesThatDecodeToNoByteAreSaid )
{
    ScratchFolder folder;
    Capture capture = OneByteWrite( 50000000 );
    capture.channels.push_back( { "idle", BIT_HIGH, {} } );
    capture.channels.push_back( { "held", BIT_LOW, {} } );
    const std::string path = folder.Path( "bus.csv" );
    WriteChangeListCsv( capture, path );
    const std::string in = "i3c-decode: warning: in " + path + ", ";
    const struct
    {
        std::vector<std::string> arguments;
        std::string said; // "" for nothing
    } cases[] = {
        { {}, "" },
        { { "--scl", "SDA", "--sda", "SCL" },
          in + "SCL (channel 'SDA') and SDA (channel 'SCL') change, yet none of the 14 frames decoded is a byte of a "
               "transfer (after a START and an address): the two may be swapped (--scl 'SCL' --sda 'SDA'), or the bus "
               "may be on another pair of channels" },
        // Held low: a hung bus, or a probe elsewhere.
        { { "--sda", "held" }, in + "SDA (channel 'held', low throughout) never changes: a device may be holding it "
                                    "low, or the probe is on another line: name the bus's line with --sda" },
        { { "--scl", "held" }, in + "SCL (channel 'held', low throughout) never changes: a device may be holding it "
                                    "low, or the probe is on another line: name the bus's line with --scl" },
        { { "--scl", "idle" }, in + "SCL (channel 'idle', high throughout) never changes: name the bus's line with --scl" },
        { { "--scl", "idle", "--sda", "held" },
          in + "SCL (channel 'idle', high throughout) and SDA (channel 'held', low throughout) never change: a device "
               "may be holding SDA low, or the probes are on other lines: name the bus's lines with --scl and --sda" },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.said );
        std::vector<std::string> arguments = { path, "-o", folder.Path( "out.csv" ) };
        arguments.insert( arguments.end(), c.arguments.begin(), c.arguments.end() );
        const Outcome outcome = RunProgram( folder, arguments );
        ASSERT_EQ( outcome.exitCode, 0 ) << outcome.err;
        EXPECT_EQ( outcome.err, c.said.empty() ? "" : c.said + "\n" );
    }
    // A wrong pair that decodes one stray byte, outside any transfer, is still named.
    const Outcome stray = RunProgram( folder, { std::string( I3C_SOURCE_DIR ) + "/examples/bus-session.csv", "--scl",
                                                "SDA1", "--sda", "SCL", "-o", "/dev/null" } );
    EXPECT_EQ( stray.exitCode, 0 );
    ExpectOneLineError( stray, "none of the 22 frames decoded is a byte of a transfer (after a START and an address): "
                               "the two may be swapped (--scl 'SCL' --sda 'SDA1')" );
    // Its SDA carries HDR bits a sample long, yet SCL has none as short: swapped, not undersampled.
    const Outcome hdr = RunProgram( folder, { std::string( I3C_SOURCE_DIR ) + "/examples/bus-session.csv", "--scl",
                                              "SDA", "--sda", "SCL", "-o", "/dev/null" } );
    EXPECT_EQ( hdr.exitCode, 0 );
    ExpectOneLineError( hdr, "none of the 613 frames decoded is a byte of a transfer (after a START and an address): "
                             "the two may be swapped (--scl 'SCL' --sda 'SDA')" );
    // The real capture with its lines swapped: START, STOP and patterns, and not a byte.
    const std::string real = SharedCapturePath( "sdr-no-ibi.csv" );
    if( real.empty() )
        return;
    const Outcome swapped = RunProgram( folder, { real, "--scl", "SDA", "--sda", "SCL", "-o", "/dev/null" } );
    EXPECT_EQ( swapped.exitCode, 0 );
    ExpectOneLineError( swapped, "none of the 211 frames decoded is a byte of a transfer (after a START and an "
                                 "address): the two may be swapped" );
}

// Lines swapped on a bus whose SDA changes within a sample of SCL's fall share samples, which
// an undersampled capture shows too: the swap is named, as the one cause, where the chosen SDA
// changes more often than the chosen SCL and neither has a pulse as short as a sample.
TEST( CliAdviceTest, ASwappedPairSharingSamplesIsNamedAsSwapped )
{
    ScratchFolder folder;
    const std::string path = folder.Path( "bus.sr" );
    const struct
    {
        double sclHz;
        U64 builtAt, rate;
    } cases[] = { { 400e3, 100000000, 2000000 }, { 1e6, 98500000, 6000000 } };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( std::to_string( c.sclHz ) + " Hz SCL at " + std::to_string( c.rate ) );
        WriteSigrokSession( RecordedAt( I2cBus( c.sclHz, c.builtAt ), c.rate ), path );
        const Outcome named = RunProgram( folder, { path, "-o", folder.Path( "out.csv" ) } );
        ASSERT_EQ( named.exitCode, 0 ) << named.err;
        EXPECT_EQ( named.err, "" );
        const Outcome swapped = RunProgram( folder, { path, "--scl", "SDA", "--sda", "SCL", "-o", folder.Path( "out.csv" ) } );
        ASSERT_EQ( swapped.exitCode, 0 ) << swapped.err;
        ExpectOneLineError( swapped, "i3c-decode: warning: in " + path + ", SCL (channel 'SDA') and SDA (channel 'SCL') "
                                     "change, yet none of the " );
        EXPECT_NE( swapped.err.find( "the two may be swapped (--scl 'SCL' --sda 'SDA')" ), std::string::npos )
            << swapped.err;
    }
}
