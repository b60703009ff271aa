// The program with simulator dumps: levels given before the first time, one signal under several
// names, and what it says of a dump it cannot read.
#include "CliRun.h"
#include <gtest/gtest.h>

namespace
{
// The dump's value changes, from its first time on.
std::string Changes( const std::string& dump )
{
    return dump.substr( dump.find( "#0\n" ) );
}

// The dump's timescale with other declarations.
std::string Header( const std::string& dump, const std::string& declarations )
{
    return dump.substr( 0, dump.find( '\n' ) + 1 ) + declarations + "$enddefinitions $end\n";
}
}

TEST( CliVcdTest, LevelsBeforeTheFirstTimeAreThoseOfTimeZero )
{
    ScratchFolder folder;
    WriteVcd( OneByteWrite( 4000000 ), folder.Path( "plain.vcd" ) );
    const std::string plain = ReadFile( folder.Path( "plain.vcd" ) );
    const Outcome reference = RunProgram( folder, { folder.Path( "plain.vcd" ), "-v" } );
    ASSERT_EQ( reference.exitCode, 0 ) << reference.err;
    ASSERT_NE( reference.out.find( "0x42" ), std::string::npos ) << reference.out;
    // The bus idles high until its START, so the levels at time 0 may come before any time; the
    // first time, later, then starts the changes.
    const size_t dumpvars = plain.find( "$dumpvars" ), end = plain.find( "$end\n#", dumpvars ) + 5;
    const std::string levels = plain.substr( dumpvars, end - dumpvars );
    ASSERT_EQ( levels, "$dumpvars\n1!\n1\"\n$end\n" );
    const std::string after = plain.substr( end ); // "#t\n..." with t > 0
    const std::string declarations = plain.substr( 0, plain.find( "#0\n" ) );
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        { "dumpvars.vcd", declarations + levels + after },
        { "values.vcd", declarations + "1!\n1\"\n" + after },
        { "at zero.vcd", declarations + "1!\n0\"\n#0\n1\"\n" + after }, // the last level at 0 counts
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.name );
        const std::string path = folder.Write( c.name, c.text );
        const Outcome outcome = RunProgram( folder, { path, "-v" } );
        ASSERT_EQ( outcome.exitCode, 0 ) << outcome.err;
        EXPECT_EQ( outcome.out, reference.out );
        EXPECT_EQ( Replace( outcome.err, path, "X" ), Replace( reference.err, folder.Path( "plain.vcd" ), "X" ) );
    }
}

// A line with no level before the first time (an 'x', or none given) takes its first level as
// its level from the start: it has no edge there, and the warning tells which level an 'x' took.
TEST( CliVcdTest, ALineWithoutALevelTakesItsFirstAsItsLevelFromTheStart )
{
    ScratchFolder folder;
    WriteVcd( OneByteWrite( 4000000 ), folder.Path( "plain.vcd" ) );
    const std::string plain = ReadFile( folder.Path( "plain.vcd" ) );
    const std::string levels = "#0\n$dumpvars\n1!\n1\"\n$end\n";
    ASSERT_NE( plain.find( levels ), std::string::npos );
    // Both lines low at the start, up at #2 (20 ns) before the write; '#1' keeps the grid of the
    // cases.
    const std::string low = folder.Write( "low.vcd", Replace( plain, levels, "#0\n$dumpvars\n0!\n0\"\n$end\n#1\n#2\n1!\n1\"\n" ) );
    const Outcome reference = RunProgram( folder, { low } );
    ASSERT_EQ( reference.exitCode, 0 ) << reference.err;
    ASSERT_NE( reference.out.find( "0x42" ), std::string::npos ) << reference.out;
    const std::string rise = "#1\n0!\n0\"\n#2\n1!\n1\"\n";
    const struct
    {
        std::string start;
        std::string said; // the 'x' warning, "" for none
    } cases[] = {
        { "$dumpvars\nx!\nx\"\n$end\n" + rise,
          "2 'x' values of SCL and SDA before any level read as the line's first level (SCL low and SDA low)" },
        { "#0\n$dumpvars\nx!\nx\"\n$end\n" + rise,
          "2 'x' values of SCL and SDA before any level read as the line's first level (SCL low and SDA low)" },
        { "$dumpvars\nx!\n$end\n" + rise, "1 'x' value of SCL before any level read as the line's first level (low)" }, // SDA none
        // One before the first level, one after it.
        { "$dumpvars\nx!\n$end\n#1\n0!\n0\"\nx!\n#2\n1!\n1\"\n",
          "1 'x' value of SCL before any level read as the line's first level (low) and 1 'x' value of SCL kept the "
          "line's level" },
        { "#0\n" + rise, "" },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.start );
        const std::string path = folder.Write( "x.vcd", Replace( plain, levels, c.start ) );
        const Outcome outcome = RunProgram( folder, { path } );
        ASSERT_EQ( outcome.exitCode, 0 ) << outcome.err;
        EXPECT_EQ( outcome.out, reference.out );
        const std::string warning = c.said.empty() ? "" : "i3c-decode: warning: in " + path + ", " + c.said + "\n";
        EXPECT_EQ( outcome.err, warning + reference.err );
    }
}

TEST( CliVcdTest, NamesThatShareAnIdentifierAreOneChannel )
{
    ScratchFolder folder;
    WriteVcd( OneByteWrite( 4000000 ), folder.Path( "plain.vcd" ) );
    const std::string plain = ReadFile( folder.Path( "plain.vcd" ) ), changes = Changes( plain );
    const Outcome reference = RunProgram( folder, { folder.Path( "plain.vcd" ) } );
    ASSERT_EQ( reference.exitCode, 0 ) << reference.err;
    // As a Verilator trace names them: the top's ports, the design's nets they drive and a
    // monitor's ports, on the codes of SCL ('!') and SDA ('"'); the monitor has a lane of its own.
    const std::string design =
        "$scope module TOP $end\n$var wire 1 ! scl $end\n$var wire 1 \" sda $end\n"
        "$scope module tb $end\n$scope module u_sys $end\n$var wire 1 ! bus_scl $end\n$var wire 1 \" bus_sda $end\n"
        "$upscope $end\n$upscope $end\n$scope module i3c_mon $end\n$var wire 1 ! scl $end\n$var wire 1 \" sda $end\n"
        "$var wire 1 # sda1 $end\n$upscope $end\n";
    const std::string verilator = folder.Write( "verilator.vcd", Header( plain, design + "$upscope $end\n" ) +
                                                                   Replace( changes, "1\"\n$end", "1\"\n1#\n$end" ) );
    // Another bus's SCL on a code of its own.
    const std::string twoBuses =
        folder.Write( "two.vcd", Header( plain, design + "$scope module other $end\n$var wire 1 $ scl $end\n"
                                                  "$upscope $end\n$upscope $end\n" ) +
                                     Replace( changes, "1\"\n$end", "1\"\n1#\n1$\n$end" ) );
    const struct
    {
        std::string path;
        std::vector<std::string> arguments;
        int exitCode;
        std::string said; // a fragment of the one line said
    } cases[] = {
        { verilator, { "-v" }, 0, "read TOP.scl, TOP.sda and TOP.i3c_mon.sda1 from " },
        { verilator, { "--scl", "u_sys.bus_scl", "--sda", "tb.u_sys.bus_sda", "-v" }, 0,
          "read TOP.tb.u_sys.bus_scl, TOP.tb.u_sys.bus_sda and TOP.i3c_mon.sda1 from " },
        { verilator, { "--scl", "TOP.i3c_mon.SCL", "--sda1", "none", "-v" }, 0, "read TOP.i3c_mon.scl and TOP.sda from " },
        { verilator, { "--scl", "s.bus_scl" }, 2, "no channel 's.bus_scl' in " }, // parts are whole
        { twoBuses, {}, 2, "channel 'SCL' is ambiguous in " + twoBuses + ": it could be TOP.scl, TOP.other.scl (name one in full)" },
        { twoBuses, { "--scl", "tb.u_sys.bus_scl", "-v" }, 0, "read TOP.tb.u_sys.bus_scl, TOP.sda and" },
        // Numbers count signals, one each, as the list of channels shows them.
        { twoBuses, { "--scl", "4" }, 2, "no channel '4' in " + twoBuses + " (channels: 0 TOP.scl, 1 TOP.sda, "
                                         "2 TOP.i3c_mon.sda1, 3 TOP.other.scl)" },
        { twoBuses, { "--scl", "0", "--sda", "1", "--sda1", "2", "-v" }, 0, "read TOP.scl, TOP.sda and TOP.i3c_mon.sda1 from " },
        // Two names of one signal are one channel, named twice.
        { verilator, { "--sda", "i3c_mon.scl" }, 2, "--scl SCL and --sda i3c_mon.scl name one channel, TOP.scl, of " },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.said );
        std::vector<std::string> arguments = { c.path };
        arguments.insert( arguments.end(), c.arguments.begin(), c.arguments.end() );
        const Outcome outcome = RunProgram( folder, arguments );
        EXPECT_EQ( outcome.exitCode, c.exitCode ) << outcome.err;
        ExpectOneLineError( outcome, c.said );
        if( c.exitCode == 0 )
        {
            EXPECT_EQ( outcome.out, reference.out );
        }
    }
}

TEST( CliVcdTest, ADumpItCannotReadIsToldWhatItHolds )
{
    ScratchFolder folder;
    const std::string wires = "$var wire 1 ! SCL $end\n$var wire 1 \" SDA $end\n";
    const struct
    {
        const char* name;
        std::string text;
        std::string said;
    } cases[] = {
        { "vectors.vcd",
          "$timescale 1 ns $end\n$scope module top $end\n$var wire 8 ! bus $end\n$var integer 32 \" count $end\n$upscope $end\n"
          "$enddefinitions $end\n#0\nb0 !\nb0 \"\n#10\nb1 !\n",
          ": no 1-bit scalar variable to read as a channel (passed over: top.bus (wire, 8 bits), top.count (integer, "
          "32 bits))" },
        { "beyond 64 bits.vcd", "$timescale 1 ps $end\n" + wires + "$enddefinitions $end\n#0\n1!\n1\"\n#18446744073709551616\n0\"\n",
          ":8: time #18446744073709551616 is too large for the timescale of 1 ps" },
        { "far.vcd", "$timescale 100 s $end\n" + wires + "$enddefinitions $end\n#0\n1!\n1\"\n#10000000000\n0\"\n",
          ":8: time #10000000000 is too large for the timescale of 100 s" },
        { "not a time.vcd", "$timescale 1 ps $end\n" + wires + "$enddefinitions $end\n#0\n1!\n1\"\n#12ns\n0\"\n",
          ":8: '#12ns' is not a time" },
        { "no timescale.vcd", wires + "$enddefinitions $end\n#0\n1!\n1\"\n",
          ":4: a time comes before $timescale: add '$timescale 1 ns $end' to the header, before $enddefinitions, "
          "with the unit the dump's times count in" },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.name );
        ExpectFileRefused( folder, c.name, c.text, c.said );
    }
}
