// The program on the sample grid and the channels it reads: rates it refuses and the rate it
// proposes instead, changes that share a time, and which lanes it takes by default.
#include "CliRun.h"
#include "RecordedCapture.h"
#include "RunDecoder.h"
#include "SdrWaveform.h"
#include <cstdio>
#include <gtest/gtest.h>
#include <algorithm>
#include <charconv>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace
{
// A 1 MHz private write: SDA changes half-way through each SCL-low phase, 250 ns before SCL
// rises.
Capture PrivateWrite( U64 sampleRate )
{
    SdrWaveform wave( sampleRate, 1e6 );
    wave.Idle();
    wave.Start();
    wave.Address( 0x52, false );
    wave.Write( 0x42 );
    wave.Write( 0x17 );
    wave.Stop();
    wave.Idle();
    return wave.ToCapture();
}

// The rate a refusal proposes ("...; --sample-rate N or more keeps them all"), "" if none.
std::string ProposedRate( const std::string& error )
{
    const std::string mark = "; --sample-rate ";
    const size_t at = error.find( mark );
    if( at == std::string::npos )
        return "";
    const size_t from = at + mark.size();
    return error.substr( from, error.find( ' ', from ) - from );
}

// Refused at `rate` with the fragment on the last line, then accepted at the rate the refusal
// proposes, with the export it gives at `sameAs` (empty: not compared). Answers the refusal.
Outcome ExpectRefusedThenKept( const ScratchFolder& folder, const std::string& capture, const std::string& rate,
                               const std::string& fragment, const std::string& sameAs = "" )
{
    const Outcome refused = RunProgram( folder, { capture, "--sample-rate", rate } );
    EXPECT_EQ( refused.exitCode, 2 );
    const size_t lastLine = refused.err.rfind( '\n', refused.err.size() - 2 ) + 1;
    EXPECT_NE( refused.err.find( "i3c-decode: " + fragment, lastLine ), std::string::npos ) << refused.err;
    EXPECT_TRUE( refused.out.empty() );
    const std::string proposed = ProposedRate( refused.err );
    EXPECT_FALSE( proposed.empty() ) << refused.err;
    const Outcome kept = RunProgram( folder, { capture, "--sample-rate", proposed } );
    EXPECT_EQ( kept.exitCode, 0 ) << proposed << ": " << kept.err;
    EXPECT_EQ( FirstLine( kept.out ), cExportHeader );
    if( !sameAs.empty() )
    {
        EXPECT_EQ( kept.out, sameAs );
    }
    return refused;
}

// The real capture with every time written in 6 significant digits, as a spreadsheet might:
// hundreds of rows then share a time.
std::string SixDigitCopy( const ScratchFolder& folder, const std::string& original )
{
    const std::string text = ReadFile( original );
    std::string copy;
    size_t at = text.find( '\n' ) + 1;
    copy = text.substr( 0, at );
    while( at < text.size() )
    {
        const size_t end = text.find( '\n', at );
        const std::string row = text.substr( at, end - at );
        const size_t comma = row.find( ',' );
        char time[ 32 ];
        std::snprintf( time, sizeof time, "%.6g", std::stod( row.substr( 0, comma ) ) );
        copy += time + row.substr( comma ) + "\n";
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return folder.Write( "six.csv", copy );
}
}

TEST( CliGridTest, EdgesOfTwoChannelsThatARateWouldPutOnOneSampleAreRefused )
{
    ScratchFolder folder;
    // Written at 4 MHz: every change lies on its own sample of the file's grid.
    WriteChangeListCsv( PrivateWrite( 4000000 ), folder.Path( "write.csv" ) );
    const std::string capture = folder.Path( "write.csv" );
    const Outcome own = RunProgram( folder, { capture } );
    ASSERT_EQ( own.exitCode, 0 ) << own.err;
    EXPECT_TRUE( own.err.empty() ) << own.err;
    // At 2 MHz each SDA change rounds onto the sample of the SCL rise 250 ns later.
    const Outcome coarse = ExpectRefusedThenKept(
        folder, capture, "2000000",
        "--sample-rate 2000000 would put 17 edges (17 of SCL) on one sample with an earlier edge of another "
        "channel; --sample-rate 4000000 or more keeps them all",
        own.out );
    ExpectOneLineError( coarse, "" );
    // Edges lost on one channel and crowded across channels are told together.
    ExpectRefusedThenKept( folder, capture, "1000000", "--sample-rate 1000000 would merge " );
}

TEST( CliGridTest, ChangesOfOneChannelAtOneTimeCollapseWithAWarning )
{
    ScratchFolder folder;
    WriteVcd( PrivateWrite( 4000000 ), folder.Path( "clean.vcd" ) );
    const Outcome clean = RunProgram( folder, { folder.Path( "clean.vcd" ) } );
    ASSERT_EQ( clean.exitCode, 0 ) << clean.err;

    // A zero-width glitch on SDA ('"') while the bus idles at 1 us (timescale 250 ns), and
    // three changes at one time of SCL ('!') at 2 us: no change, and one.
    std::string text = ReadFile( folder.Path( "clean.vcd" ) );
    const size_t firstChange = text.find( "\n#", text.find( "$dumpvars" ) );
    ASSERT_NE( firstChange, std::string::npos );
    text.insert( firstChange + 1, "#4\n0\"\n1\"\n#8\n0!\n1!\n0!\n#9\n1!\n" );
    const std::string glitch = folder.Write( "glitch.vcd", text );
    const Outcome outcome = RunProgram( folder, { glitch } );
    ASSERT_EQ( outcome.exitCode, 0 ) << outcome.err;
    ExpectOneLineError( outcome, "warning: in " + glitch + ", 4 changes (2 of SCL and 2 of SDA) dropped where a "
                                                          "channel changed more than once at one time (an even "
                                                          "count is no change, an odd count one)" );
    EXPECT_EQ( outcome.out, clean.out );
}

TEST( CliGridTest, ARealCaptureWithTimesThatShareARowDecodes )
{
    const std::string path = SharedCapturePath( "sdr-no-ibi.csv" );
    if( path.empty() )
        GTEST_SKIP() << "sdr-no-ibi.csv is not present";
    ScratchFolder folder;
    const std::string six = SixDigitCopy( folder, path );
    const Outcome outcome = RunProgram( folder, { six, "-v" } );
    ASSERT_EQ( outcome.exitCode, 0 ) << outcome.err;
    EXPECT_EQ( FirstLine( outcome.out ), cExportHeader );
    EXPECT_EQ( FirstLine( outcome.err ), "i3c-decode: warning: in " + six +
                                             ", 1012 changes (950 of SCL and 62 of SDA) dropped where a channel "
                                             "changed more than once at one time (an even count is no change, an "
                                             "odd count one)" );
    EXPECT_NE( outcome.err.find( "sampled at 500 MHz (the coarsest grid on which every time falls)" ),
               std::string::npos )
        << outcome.err;
    // Distinct times that a grid would merge are still refused, and the rate proposed is taken.
    ExpectRefusedThenKept( folder, six, "100000",
                           "--sample-rate 100000 would merge 260 edges (134 of SCL and 126 of SDA) with the edge "
                           "before them on one sample and put 119 edges (62 of SCL and 57 of SDA) on one sample with "
                           "an earlier edge of another channel; --sample-rate 1000000 or more keeps them all" );
}

TEST( CliGridTest, ASigrokSessionAboveThe32BitRateIsRefused )
{
    ScratchFolder folder;
    Capture capture = PrivateWrite( 4000000 );
    for( const U64 rate : { 4294967296ULL, 5000000000ULL } )
    {
        SCOPED_TRACE( rate );
        capture.sampleRate = rate;
        const std::string path = folder.Path( "fast.sr" );
        WriteSigrokSession( capture, path );
        const Outcome outcome = RunProgram( folder, { path, "-o", folder.Path( "out.csv" ) } );
        EXPECT_EQ( outcome.exitCode, 1 );
        ExpectOneLineError( outcome, path + ": sample rate " + std::to_string( rate ) + " Hz is out of range" );
        EXPECT_FALSE( std::ifstream( folder.Path( "out.csv" ) ).good() );
    }
    capture.sampleRate = 4294967295ULL;
    WriteSigrokSession( capture, folder.Path( "top.sr" ) );
    const Outcome top = RunProgram( folder, { folder.Path( "top.sr" ), "-v" } );
    EXPECT_EQ( top.exitCode, 0 ) << top.err;
    EXPECT_NE( top.err.find( "sampled at 4.294967295 GHz (the file's own rate)" ), std::string::npos ) << top.err;
}

TEST( CliGridTest, DefaultLanesComeFromTheScopeOfTheChosenSda )
{
    ScratchFolder folder;
    // Wires named per scope: SCL and SDA idle high (which a warning follows the choice with), the
    // lanes rise once.
    const auto dump = [ & ]( const std::string& name, const std::vector<std::pair<std::string, std::string>>& scopes ) {
        std::string text = "$timescale 1 ns $end\n", initial, rises;
        char id = '!';
        for( const auto& [ scope, wires ] : scopes )
        {
            text += "$scope module " + scope + " $end\n";
            std::istringstream list( wires );
            for( std::string wire; list >> wire; ++id )
            {
                text += "$var wire 1 " + std::string( 1, id ) + " " + wire + " $end\n";
                const bool lane = wire.size() > 3;
                initial += ( lane ? "0" : "1" ) + std::string( 1, id ) + "\n";
                if( lane )
                    rises += "1" + std::string( 1, id ) + "\n";
            }
            text += "$upscope $end\n";
        }
        return folder.Write( name, text + "$enddefinitions $end\n#0\n" + initial + "#1000\n" + rises + "#2000\n" );
    };
    const std::string other = dump( "other.vcd", { { "a", "SCL SDA" }, { "b", "SCL SDA SDA1" } } );
    const std::string both = dump( "both.vcd", { { "a", "SCL SDA SDA1" }, { "b", "SCL SDA SDA1" } } );
    const std::string twice = dump( "twice.vcd", { { "a", "SCL SDA SDA1 sda1" } } );
    const std::vector<std::string> busA = { "--scl", "a.SCL", "--sda", "a.SDA", "-v" };
    const auto with = []( std::vector<std::string> arguments, const std::vector<std::string>& more ) {
        arguments.insert( arguments.end(), more.begin(), more.end() );
        return arguments;
    };
    const struct
    {
        std::vector<std::string> arguments;
        int exitCode;
        std::string fragment;
    } cases[] = {
        { with( busA, { other } ), 0, "read a.SCL and a.SDA from " + other },
        { with( busA, { other } ), 0, "(the coarsest grid on which every time falls); no lane SDA1, SDA2 or SDA3 beside a.SDA" },
        { with( busA, { both } ), 0, "read a.SCL, a.SDA and a.SDA1 from " },
        { with( busA, { both } ), 0, "; no lane SDA2 or SDA3 beside a.SDA" },
        { with( busA, { twice } ), 0, "; lane SDA1 is ambiguous beside a.SDA (a.SDA1, a.sda1), none used" },
        { with( busA, { "--sda1", "none", both } ), 0, "read a.SCL and a.SDA from " },
        // A lane that is named is looked up as any channel is.
        { with( busA, { "--sda1", "b.SDA1", other } ), 0, "read a.SCL, a.SDA and b.SDA1 from " },
        { with( busA, { "--sda1", "SDA1", both } ), 2, "channel 'SDA1' is ambiguous" },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.fragment );
        const Outcome outcome = RunProgram( folder, c.arguments );
        EXPECT_EQ( outcome.exitCode, c.exitCode ) << outcome.err;
        ExpectFirstLine( outcome, c.fragment );
    }
}

namespace
{
// The capture as a simulator dumps it in a 1 ps timescale, each SDA change that shares its
// sample with an SCL change moved `skew` ps later (a gate delay), the first of them `firstSkew`
// ps if given; `glitch` adds a pulse of that many ps on SDA while the bus idles at the end,
// `shift` ps after the sample two before the end.
std::string GateLevelDump( const Capture& capture, long long skew, long long firstSkew = 0, long long glitch = 0,
                           long long shift = 0 )
{
    const long long step = 1000000000000LL / static_cast<long long>( capture.sampleRate );
    const std::vector<U64>& scl = capture.channels[ 0 ].transitions;
    std::map<long long, std::string> changes;
    for( size_t c = 0; c < 2; ++c )
    {
        int level = capture.channels[ c ].initial == BIT_HIGH ? 1 : 0;
        for( U64 sample : capture.channels[ c ].transitions )
        {
            level ^= 1;
            const bool shared = c == 1 && std::binary_search( scl.begin(), scl.end(), sample );
            const long long delay = !shared ? 0 : firstSkew != 0 ? firstSkew : skew;
            firstSkew = shared ? 0 : firstSkew;
            changes[ static_cast<long long>( sample ) * step + delay ] +=
                std::to_string( level ) + ( c == 0 ? "!" : "\"" ) + "\n";
        }
    }
    const long long end = static_cast<long long>( capture.endSample ) * step;
    if( glitch != 0 )
    {
        changes[ end - 2 * step + shift ] += "0\"\n";
        changes[ end - 2 * step + shift + glitch ] += "1\"\n";
    }
    std::string text = "$timescale 1 ps $end\n$scope module tb $end\n$var wire 1 ! SCL $end\n"
                       "$var wire 1 \" SDA $end\n$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n1!\n1\"\n$end\n";
    for( const auto& [ time, values ] : changes )
        text += "#" + std::to_string( time ) + "\n" + values;
    return text + "#" + std::to_string( end ) + "\n";
}
}

TEST( CliGridTest, EdgesOfTwoChannelsCloserThanAnySampleAreReadOnOneSample )
{
    ScratchFolder folder;
    // SDA changes as SCL falls: a dump has it a gate delay later.
    const Capture capture = OneByteWrite( 4000000, 0 );
    const std::string instant = folder.Write( "instant.vcd", GateLevelDump( capture, 0 ) );
    const Outcome reference = RunProgram( folder, { instant, "--sample-rate", "1000000000" } );
    ASSERT_EQ( reference.exitCode, 0 ) << reference.err;
    // SCL and SDA change at one time: the plug-in marks such frames, read as the file has them.
    EXPECT_EQ( reference.err, "" );
    EXPECT_NE( reference.out.find( "0x42" ), std::string::npos ) << reference.out;
    EXPECT_EQ( RunProgram( folder, { instant } ).out.substr( cExportHeader.size() ),
               reference.out.substr( cExportHeader.size() ) );
    const std::string warning = " closer to an edge of another channel than a sample at any rate up to 4294967295 "
                                "Hz were read on one sample with it, as an analyzer would (the closest pair ";
    const struct
    {
        long long skew;
        std::vector<std::string> arguments;
        std::string fragment; // of the one line said
    } cases[] = {
        { 50, {}, "12 edges (12 of tb.SDA)" + warning + "50 ps apart)" },
        { 1, {}, "12 edges (12 of tb.SDA)" + warning + "1 ps apart)" }, // a hold of one step
        { 50, { "--sample-rate", "4294967295" }, warning + "50 ps apart)" },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.fragment );
        std::vector<std::string> arguments = { folder.Write( "skew.vcd", GateLevelDump( capture, c.skew ) ) };
        arguments.insert( arguments.end(), c.arguments.begin(), c.arguments.end() );
        const Outcome outcome = RunProgram( folder, arguments );
        ASSERT_EQ( outcome.exitCode, 0 ) << outcome.err;
        // The join is said first, then what the plug-in made of the joined edges.
        const size_t joinEnd = outcome.err.find( '\n' ) + 1;
        Outcome join = outcome;
        join.err = outcome.err.substr( 0, joinEnd );
        ExpectOneLineError( join, c.fragment );
        if( c.arguments.empty() )
        {
            EXPECT_EQ( outcome.err.substr( joinEnd ), reference.err );
            EXPECT_EQ( outcome.out, reference.out );
        }
    }

    // Edges that a rate would merge are still refused, and the rate proposed is taken.
    const std::string skewed = folder.Write( "skew.vcd", GateLevelDump( capture, 50 ) );
    ExpectRefusedThenKept( folder, skewed, "2000000", "--sample-rate 2000000 would " );
}

// On a grid of its own the program reads edges of two channels that it puts on one sample on that
// sample, and leaves out a pulse of one line within a sample, each told in one line; a
// --sample-rate that the user gives and that does either is refused, with no claim that a rate
// disproves.
TEST( CliGridTest, WhatItsOwnGridPutsOnOneSampleIsReadSoAndTold )
{
    ScratchFolder folder;
    const Capture capture = OneByteWrite( 4000000, 0 );
    const Outcome reference = RunProgram( folder, { folder.Write( "instant.vcd", GateLevelDump( capture, 0 ) ) } );
    ASSERT_EQ( reference.exitCode, 0 ) << reference.err;
    const std::string crowded = "12 edges (12 of tb.SDA) closer to an edge of another channel than a sample at 1 GHz "
                                "(the grid chosen) were read on one sample with it, as an analyzer at that rate "
                                "would (the closest pair ";
    const std::string pulse = "1 pulse (1 of tb.SDA) shorter than a sample at 1 GHz (the grid chosen) was left out, "
                              "as an analyzer at that rate may miss it (the shortest ";
    const struct
    {
        long long skew, glitch;
        std::string said; // the first line
    } cases[] = {
        // SDA a gate delay after SCL falls: it rounds onto SCL's sample below 500 ps.
        { 300, 0, crowded + "300 ps apart); --sample-rate 3333333334 or more reads them apart" },
        { 240, 0, crowded + "240 ps apart); --sample-rate 4166666667 or more reads them apart" },
        { 499, 0, crowded + "499 ps apart); --sample-rate 2004008017 or more reads them apart" },
        // A hazard on SDA while the bus idles.
        { 0, 10, pulse + "10 ps long)" },
        { 0, 100, pulse + "100 ps long)" },
        { 0, 400, pulse + "400 ps long); --sample-rate 2500000000 or more reads it" },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.said );
        const Outcome outcome = RunProgram( folder, { folder.Write( "dump.vcd", GateLevelDump( capture, c.skew, 0, c.glitch ) ) } );
        ASSERT_EQ( outcome.exitCode, 0 ) << outcome.err;
        EXPECT_EQ( FirstLine( outcome.err ), "i3c-decode: warning: in " + folder.Path( "dump.vcd" ) + ", " + c.said );
        EXPECT_EQ( outcome.out, reference.out );
    }

    // Two edges 400 ps apart are parted by a rate above 1 GHz, which the refusal proposes.
    const std::string near = folder.Write( "near.vcd", GateLevelDump( capture, 50, 400 ) );
    ExpectRefusedThenKept( folder, near, "1000000000",
                           "--sample-rate 1000000000 would put 1 edge (1 of tb.SDA) on one sample with an earlier edge "
                           "of another channel; --sample-rate 2500000000 or more keeps them all (the lowest rate whose "
                           "sample period is no longer than the closest two edges, 400 ps apart)" );
    // No rate is sure to part a pulse of 10 ps, yet the highest does where its samples fall so.
    const long long highest = 4294967295LL, start = static_cast<long long>( capture.endSample - 2 ) * 250000;
    const auto sample = [ & ]( long long ps ) { return ( ps * highest + 500000000000LL ) / 1000000000000LL; };
    long long shift = 0;
    while( sample( start + shift ) == sample( start + shift + 10 ) )
        ++shift;
    const std::string glitch = folder.Write( "glitch.vcd", GateLevelDump( capture, 0, 0, 10, shift ) );
    const Outcome refused = RunProgram( folder, { glitch, "--sample-rate", "1000000000" } );
    EXPECT_EQ( refused.exitCode, 2 );
    ExpectOneLineError( refused, "--sample-rate 1000000000 would merge 2 edges (2 of tb.SDA) with the edge before them "
                                 "on one sample; no sample rate up to 4294967295 Hz is sure to keep them all (the "
                                 "closest two edges, 10 ps apart): without --sample-rate the program reads the file "
                                 "on a grid of its own" );
    EXPECT_EQ( RunProgram( folder, { glitch, "--sample-rate", "4294967295" } ).exitCode, 0 );
}

// A dump that starts with the lines low or 'x' and pulls them high a step later (a pull-up
// resolving, a reset released): at any rate, changes within half a sample of the start make the
// levels at sample 0, as an analyzer started then records them, told in one line.
TEST( CliGridTest, ChangesWithinHalfASampleOfTheStartAreTheLevelsThere )
{
    ScratchFolder folder;
    const Capture capture = OneByteWrite( 4000000 );
    const std::string plain = GateLevelDump( capture, 0 ), levels = "#0\n$dumpvars\n1!\n1\"\n$end\n";
    ASSERT_NE( plain.find( levels ), std::string::npos );
    const Outcome reference = RunProgram( folder, { folder.Write( "plain.vcd", plain ) } );
    ASSERT_EQ( reference.exitCode, 0 ) << reference.err;
    const std::string both = "2 changes (1 of tb.SCL and 1 of tb.SDA) within half a sample of the capture's start at "
                             "1 GHz were read as the level at sample 0, as an analyzer started then would record them";
    const struct
    {
        std::string start;
        std::vector<std::string> arguments;
        std::string said; // the first line
    } cases[] = {
        { "#0\n$dumpvars\n0!\n0\"\n$end\n#1\n1!\n1\"\n", {}, both },
        { "$dumpvars\n0!\n0\"\n$end\n#1\n1!\n1\"\n", {}, both }, // levels before a first time of #1
        { "#0\n$dumpvars\n0!\n1\"\n$end\n#100000\n1!\n", { "--sample-rate", "4000000" },
          "1 change (1 of tb.SCL) within half a sample of the capture's start at 4 MHz was read as the level at "
          "sample 0, as an analyzer started then would record it" },
        // Lines without a level before it take the first they get.
        { "#0\n$dumpvars\nx!\nx\"\n$end\n#1\n1!\n1\"\n", {},
          "2 'x' values of tb.SCL and tb.SDA before any level read as the line's first level (tb.SCL high and tb.SDA "
          "high)" },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.start );
        const std::string path = folder.Write( "start.vcd", Replace( plain, levels, c.start ) );
        std::vector<std::string> arguments = { path };
        arguments.insert( arguments.end(), c.arguments.begin(), c.arguments.end() );
        const Outcome outcome = RunProgram( folder, arguments );
        ASSERT_EQ( outcome.exitCode, 0 ) << outcome.err;
        EXPECT_EQ( FirstLine( outcome.err ), "i3c-decode: warning: in " + path + ", " + c.said );
        EXPECT_EQ( outcome.out, reference.out );
    }
}

namespace
{
// The capture's rows (one per change, the first and last sample too), each with the levels
// after it, as `row( sample, levels )` writes them; `lead`: with the first sample's row.
std::string Rows( const Capture& capture, const std::function<std::string( U64, const std::string& )>& row,
                  bool lead = true )
{
    std::vector<int> level;
    for( const CaptureChannel& channel : capture.channels )
        level.push_back( channel.initial == BIT_HIGH ? 1 : 0 );
    std::map<U64, std::vector<size_t>> changes = { { 0, {} }, { capture.endSample - 1, {} } };
    for( size_t c = 0; c < capture.channels.size(); ++c )
        for( U64 sample : capture.channels[ c ].transitions )
            changes[ sample ].push_back( c );
    std::string text;
    for( const auto& [ sample, flipped ] : changes )
    {
        for( size_t c : flipped )
            level[ c ] ^= 1;
        if( sample != 0 || lead )
            text += row( sample, std::to_string( level[ 0 ] ) + "," + std::to_string( level[ 1 ] ) );
    }
    return text;
}

// The capture as a change-list whose times are printed as an analyzer's software keeps them:
// `decimals` digits of `unit` (10^-unitDecimals s), rounded; rows from `first` samples after
// the trigger on (negative: before it).
std::string RoundedTimes( const Capture& capture, const std::string& unit, int unitDecimals, int decimals,
                          long long first = 0, bool lead = true )
{
    long long scale = 1;
    for( int d = 0; d < unitDecimals + decimals; ++d )
        scale *= 10;
    return "Time [" + unit + "],SCL,SDA\n" + Rows( capture, [ & ]( U64 sample, const std::string& levels ) {
               // The time in steps of 10^-decimals units, rounded half up.
               const long long at = static_cast<long long>( sample ) + first, rate = static_cast<long long>( capture.sampleRate );
               const long long steps = ( ( at < 0 ? -at : at ) * scale * 2 + rate ) / ( 2 * rate );
               std::string digits = std::to_string( steps );
               digits.insert( 0, static_cast<size_t>( std::max( 0, decimals + 1 - static_cast<int>( digits.size() ) ) ), '0' );
               if( decimals > 0 )
                   digits.insert( digits.size() - static_cast<size_t>( decimals ), "." );
               return ( at < 0 ? "-" : "" ) + digits + "," + levels + "\n";
           }, lead );
}

// Times in seconds, each as `spell` writes a double.
std::string DoubleTimes( const Capture& capture, const std::function<std::string( double )>& spell )
{
    return "Time [s],SCL,SDA\n" + Rows( capture, [ & ]( U64 sample, const std::string& levels ) {
               return spell( double( sample ) / double( capture.sampleRate ) ) + "," + levels + "\n";
           } );
}

// Times in seconds as printf writes a double in `format` ("%.14E": 15 digits).
std::string DoubleTimes( const Capture& capture, const char* format )
{
    return DoubleTimes( capture, [ & ]( double seconds ) {
        char time[ 40 ];
        std::snprintf( time, sizeof time, format, seconds );
        return std::string( time );
    } );
}

// The run, its markers, bubbles and table written into the folder too and added to its output.
Outcome RunWithResults( const ScratchFolder& folder, std::vector<std::string> arguments )
{
    for( const char* kind : { "markers", "bubbles", "table" } )
        arguments.insert( arguments.end(), { std::string( "--" ) + kind, folder.Path( kind ) } );
    Outcome outcome = RunProgram( folder, arguments );
    for( const char* kind : { "markers", "bubbles", "table" } )
        outcome.out += ReadFile( folder.Path( kind ) );
    return outcome;
}

// A VCD in whole nanoseconds, as sigrok-cli writes a session.
std::string NanosecondVcd( const Capture& capture )
{
    return "$timescale 1 ns $end\n$scope module libsigrok $end\n$var wire 1 ! SCL $end\n$var wire 1 \" SDA $end\n"
           "$upscope $end\n$enddefinitions $end\n" +
           Rows( capture, [ & ]( U64 sample, const std::string& levels ) {
               const U64 ns = ( sample * 2000000000ULL + capture.sampleRate ) / ( 2 * capture.sampleRate );
               return "#" + std::to_string( ns ) + " " + levels.substr( 0, 1 ) + "! " + levels.substr( 2 ) + "\"\n";
           } );
}
}

// A 24 MS/s recording saved as a change-list: its 41.67 ns steps fall on no decimal grid up to
// 1 GHz, yet every time lies on a 24 MHz sample to the digits printed, so it is read at 24 MHz,
// exactly as the recording's .sr and --sample-rate 24000000.
TEST( CliGridTest, ARecordingsRateIsFoundFromTimesPrintedToLimitedDigits )
{
    ScratchFolder folder;
    // SDA changes 5 samples into SCL's low phase of 12: its changes lie on no coarser grid.
    const Capture capture = OneByteWrite( 24000000, 5.0 / 12 );
    WriteSigrokSession( capture, folder.Path( "cap.sr" ) );
    const auto run = [ & ]( const std::vector<std::string>& arguments ) { return RunWithResults( folder, arguments ); };
    const Outcome recording = run( { folder.Path( "cap.sr" ) } );
    ASSERT_EQ( recording.exitCode, 0 ) << recording.err;
    ASSERT_NE( recording.out.find( "0x42" ), std::string::npos ) << recording.out;
    const struct
    {
        const char* name;
        std::string text;
        bool same = true; // as the recording decodes, or only as at the rate given
    } cases[] = {
        { "ns.csv", RoundedTimes( capture, "ns", 9, 2 ) },   // "41.67"
        { "s.csv", RoundedTimes( capture, "s", 0, 11 ) },    // "0.00000004167"
        { "us.csv", RoundedTimes( capture, "us", 6, 5 ) },   // "0.04167"
        { "before.csv", RoundedTimes( capture, "ns", 9, 2, -1001 ), false }, // from -41708.33 ns
        // Its first row its first edge: the rate comes from the whole file, not its first rows.
        { "no-lead.csv", RoundedTimes( capture, "ns", 9, 2, 0, false ), false },
        // Times that fall exactly on the 1 GHz grid of their digits.
        { "whole-ns.csv", RoundedTimes( capture, "ns", 9, 0 ) }, // "42"
        { "s9.csv", RoundedTimes( capture, "s", 0, 9 ) },        // "0.000000042"
        { "ns.vcd", NanosecondVcd( capture ), false }, // its lines named in their scope
        // Each time to its own digits.
        { "spreadsheet.csv", DoubleTimes( capture, "%.14E" ) }, // "4.16666666666667E-08"
        { "repr.csv", DoubleTimes( capture, "%.16e" ) },        // "4.1666666666666664e-08"
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.name );
        const std::string path = folder.Write( c.name, c.text );
        const Outcome outcome = run( { path, "-v" } );
        ASSERT_EQ( outcome.exitCode, 0 ) << outcome.err;
        EXPECT_NE( outcome.err.find( "sampled at 24 MHz (the recording's rate: every time lies on its grid to the "
                                     "digits written)" ),
                   std::string::npos )
            << outcome.err;
        const Outcome given = run( { path, "--sample-rate", "24000000" } );
        EXPECT_EQ( given.out, outcome.out );
        if( c.same )
        {
            EXPECT_EQ( outcome.out, recording.out );
        }
    }
}

// A spreadsheet's or a script's re-save of a 72 MS/s recording, each time to the fewest digits
// that keep it: SCL's edges, on whole quarter microseconds, print to two or three ("4.5E-06",
// 50 ns or 5 ns either way), too few to tell a 13.9 ns sample by, and only SDA's changes, five
// samples after SCL falls, to all of theirs ("4.56944444444444E-06"). The rate comes from those,
// however far apart.
TEST( CliGridTest, ARecordingsRateIsFoundFromTheTimesWrittenToMostDigits )
{
    ScratchFolder folder;
    const auto run = [ & ]( const std::vector<std::string>& arguments ) { return RunWithResults( folder, arguments ); };
    SdrWaveform wave( 72000000, 1e6 );
    wave.SetSdaDelay( 5.0 / 36 );
    wave.Idle();
    wave.Start();
    wave.Address( 0x52, false );
    for( U8 byte : { 0x42, 0x17, 0xA5, 0x3C } )
        wave.Write( byte );
    wave.Stop();
    wave.Idle();
    const Capture capture = wave.ToCapture();
    WriteSigrokSession( capture, folder.Path( "cap.sr" ) );
    const Outcome recording = run( { folder.Path( "cap.sr" ) } );
    ASSERT_EQ( recording.exitCode, 0 ) << recording.err;
    ASSERT_NE( recording.out.find( "0x3C" ), std::string::npos ) << recording.out;
    const auto shortest = []( double seconds ) { // as a script's repr: "4.25e-06"
        char text[ 40 ];
        return std::string( text, std::to_chars( text, text + sizeof text, seconds ).ptr );
    };
    const auto spreadsheet = []( double seconds ) { // "4.25E-06"
        char text[ 40 ];
        std::snprintf( text, sizeof text, "%.15G", seconds );
        return std::string( text );
    };
    for( const auto& [ name, spell ] : { std::make_pair( "shortest.csv", std::function<std::string( double )>( shortest ) ),
                                         std::make_pair( "spreadsheet.csv", std::function<std::string( double )>( spreadsheet ) ) } )
    {
        SCOPED_TRACE( name );
        const Outcome outcome = run( { folder.Write( name, DoubleTimes( capture, spell ) ), "-v" } );
        ASSERT_EQ( outcome.exitCode, 0 ) << outcome.err;
        EXPECT_NE( outcome.err.find( "sampled at 72 MHz (the recording's rate: every time lies on its grid to the "
                                     "digits written)" ),
                   std::string::npos )
            << outcome.err;
        EXPECT_EQ( outcome.out, recording.out );
    }
}

// A recording at too low a rate for its bus whose times carry parts of a nanosecond, or whole
// ones, that lie on no rate's samples (as a scope interpolates them) is read at 1 GHz: where its
// SCL and SDA change at one time, the warning says no recording's rate was found and asks for a
// capture faster than the recording's, not than 1 GHz.
TEST( CliGridTest, AnUndersampledRecordingWhoseRateIsNotFoundIsNotToldToBeatOneGigahertz )
{
    ScratchFolder folder;
    const Capture slow =
        RecordedAt( ReadCapture( std::string( I3C_SOURCE_DIR ) + "/examples/bus-session.csv", 100000000 ), 25000000 );
    const struct
    {
        const char* name;
        std::function<std::string( U64, U64 )> time; // of a sample, on a row
        std::string readAt;
    } cases[] = {
        { "tenths.csv", []( U64 sample, U64 row ) { return std::to_string( sample * 40 ) + "." + std::to_string( row % 3 * 3 ); },
          "each time rounded to its nearest nanosecond: no recording's rate was found from its times" },
        { "whole.csv", []( U64 sample, U64 row ) { return std::to_string( sample * 40 + row % 3 ); },
          "the grid of its times: no recording's rate below it was found from them" },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.name );
        U64 row = 0;
        const std::string text = "Time [ns],SCL,SDA\n" + Rows( slow, [ & ]( U64 sample, const std::string& levels ) {
                                     return c.time( sample, row++ ) + "," + levels + "\n";
                                 } );
        const Outcome outcome = RunProgram( folder, { folder.Write( c.name, text ), "-v" } );
        ASSERT_EQ( outcome.exitCode, 0 ) << outcome.err;
        EXPECT_NE( outcome.err.find( "(read at 1 GHz, " + c.readAt + "), where the decoder's reading may be wrong" ),
                   std::string::npos )
            << outcome.err;
        EXPECT_NE( outcome.err.find( "; the bus needs a capture at a higher sample rate than the recording's, or, from "
                                     "a simulation," ),
                   std::string::npos )
            << outcome.err;
    }
}

// sigrok-cli's CSV with dedup=true: its comment lines, its labels (of units, of channels, or
// none) and one row per change, each sample n at n + 1 times the sample period cut to whole
// nanoseconds (166 at 6 MHz, 13 at 72 MHz). Read at the rate its comments name, each row on its
// own sample, it decodes as the session it was made from: frames, times and sample numbers.
TEST( CliGridTest, SigrokCliChangeRowsDecodeAsTheirSession )
{
    ScratchFolder folder;
    const auto run = [ & ]( const std::vector<std::string>& arguments ) { return RunWithResults( folder, arguments ); };
    for( const U64 rate : { 6000000, 72000000 } )
    {
        const Capture capture = OneByteWrite( rate, 0.3 );
        WriteSigrokSession( capture, folder.Path( "cap.sr" ) );
        const Outcome session = run( { folder.Path( "cap.sr" ) } );
        ASSERT_EQ( session.exitCode, 0 ) << session.err;
        ASSERT_NE( session.out.find( "0x42" ), std::string::npos ) << session.out;
        const U64 period = 1000000000 / rate;
        const auto changeRows = [ & ]( const Capture& changes ) {
            return Rows( changes, [ & ]( U64 sample, const std::string& levels ) {
                return std::to_string( ( sample + 1 ) * period ) + "," + levels + "\n";
            } );
        };
        const std::string rows = changeRows( capture );
        const auto comments = [ & ]( const std::string& prefix ) {
            return prefix + " CSV generated by libsigrok 0.5.2\n" + prefix +
                   " from Session-emulating driver on Sun Dec 13 17:52:13 2026\n" + prefix +
                   " Channels (2/2): SCL, SDA\n" + prefix + " Samplerate: " + std::to_string( rate / 1000000 ) +
                   " MHz\n";
        };
        const struct
        {
            const char* name;
            std::string text;
        } cases[] = {
            { "units.csv", comments( ";" ) + "nanoseconds,logic,logic\n" + rows },              // the default
            { "channels.csv", comments( "#" ) + "Time,SCL,SDA\n" + rows },                      // label=channel:comment=#
            { "none.csv", comments( "" ) + rows },                                              // label=off:comment=
            // A spreadsheet's re-save: the comment lines' empty cells, and its line ends (an old
            // one's '\r' alone).
            { "resaved.csv", Replace( Replace( comments( ";" ), "\n", ",,\n" ) + "nanoseconds,logic,logic\n" + rows, "\n",
                                      "\r\n" ) },
            { "returns.csv", Replace( comments( ";" ) + "nanoseconds,logic,logic\n" + rows, "\n", "\r" ) },
        };
        for( const auto& c : cases )
        {
            SCOPED_TRACE( std::to_string( rate ) + " Hz, " + c.name );
            const Outcome outcome = run( { folder.Write( c.name, c.text ), "-v" } );
            ASSERT_EQ( outcome.exitCode, 0 ) << outcome.err;
            EXPECT_NE( outcome.err.find( "sampled at " + std::to_string( rate / 1000000 ) + " MHz (the file's own rate)" ),
                       std::string::npos )
                << outcome.err;
            EXPECT_EQ( outcome.out, session.out );
        }
        // A capture that starts with a line changing on every sample (a burst the recording
        // began in) gives rows one sample apart: each a change, not rows of every sample.
        Capture burst = capture;
        std::vector<U64>& sda = burst.channels[ 1 ].transitions;
        sda.insert( sda.begin(), { 1, 2, 3, 4 } );
        WriteSigrokSession( burst, folder.Path( "burst.sr" ) );
        const Outcome burstSession = run( { folder.Path( "burst.sr" ) } );
        ASSERT_EQ( burstSession.exitCode, 0 ) << burstSession.err;
        const Outcome burstRows =
            run( { folder.Write( "burst.csv", comments( ";" ) + "nanoseconds,logic,logic\n" + changeRows( burst ) ) } );
        ASSERT_EQ( burstRows.exitCode, 0 ) << burstRows.err;
        EXPECT_EQ( burstRows.out, burstSession.out );
    }
}

namespace
{
// A 400 kHz I2C bus whose devices change SDA 100 ns after SCL falls: writes and reads, each from
// an idle bus, SDA falling `startHold` seconds before SCL at each START.
Capture I2cBus( double startHold )
{
    SdrWaveform bus( 100000000, 400e3 );
    bus.SetSdaDelay( 0.08 );
    bus.Idle();
    for( int transfer = 0; transfer < 4; ++transfer )
    {
        bus.AdvancePeriods( 0.25 );
        bus.Set( BusWaveform::SDA, BIT_LOW );
        bus.AdvanceSeconds( startHold );
        bus.Address( 0x50, transfer % 2 == 1 );
        bus.I2cByte( U8( 0x3C + transfer ), true );
        bus.I2cByte( U8( 0xA5 ^ transfer ), false );
        bus.Stop();
        bus.Idle( 2 );
    }
    return bus.ToCapture();
}

// An export without its time column.
std::string Untimed( const std::string& exported )
{
    std::istringstream lines( exported );
    std::string untimed;
    for( std::string line; std::getline( lines, line ); )
    {
        const size_t second = line.find( ',', line.find( ',' ) + 1 );
        untimed += line.substr( 0, second ) + line.substr( line.find( ',', second + 1 ) ) + "\n";
    }
    return untimed;
}
}

// SCL and SDA changing on one sample are read one way: the run warns only where that reading may
// be wrong, and says which it took.
TEST( CliGridTest, TheUndersampledWarningIsSaidWhereTheReadingMayBeWrong )
{
    ScratchFolder folder;
    const Capture i2c = I2cBus( 1.5e-6 );
    WriteSigrokSession( i2c, folder.Path( "i2c.sr" ) );
    const Outcome exact = RunProgram( folder, { folder.Path( "i2c.sr" ) } );
    ASSERT_EQ( exact.exitCode, 0 ) << exact.err;
    EXPECT_EQ( exact.err, "" );
    WriteSigrokSession( OneByteWrite( 4000000 ), folder.Path( "write.sr" ) );
    const Outcome write = RunProgram( folder, { folder.Path( "write.sr" ) } );
    const std::string atRise = "where the decoder's reading may be wrong: 8 changes of SDA on a rise of SCL, read as "
                               "made before it (the bit is SDA's new level); 4 changes of SDA on a rise of SCL before "
                               "a byte's first bit, read as a START or a STOP made after it; the bus needs";
    const struct
    {
        std::string name;
        Capture capture; // written as a sigrok session, or the text of a dump
        std::string dump;
        std::string said; // in the last line on standard error, "" for none
        const Outcome& reference;
        bool same; // decoded as the reference, or otherwise
    } cases[] = {
        // A zero-delay simulation: SDA changes as SCL falls, in one time step.
        { "zero-delay.vcd", {}, GateLevelDump( OneByteWrite( 4000000, 0 ), 0 ), "", write, true },
        // SDA a gate delay after SCL's fall is read as the file has it too.
        { "gate-delay.vcd", {}, GateLevelDump( OneByteWrite( 4000000, 0 ), 50 ), "the closest pair 50 ps apart", write, true },
        // A recording's sample holds SDA's change and SCL's fall: the order the devices keep.
        { "1MSps.sr", RecordedAt( i2c, 1000000 ), "", "", exact, true },
        { "2MSps.sr", RecordedAt( i2c, 2000000 ), "", "", exact, true },
        // Its START's falls on one sample, where the bus idled: the START has no frame.
        { "short-hold.sr", RecordedAt( I2cBus( 625e-9 ), 1000000 ), "",
          "reading may be wrong: 1 fall of SDA with SCL after SDA rose (a STOP or a release), read as made after "
          "SCL's, or, after a STOP, as a START with no frame of its own (the bytes after it outside a transfer); the "
          "bus needs", exact, false },
        // SDA changing as SCL rises: the bit read there may have either level.
        { "at-rise.vcd", {}, GateLevelDump( OneByteWrite( 4000000, 1 ), 0 ), atRise, write, false },
        { "at-rise.sr", OneByteWrite( 4000000, 1 ), "", atRise, write, false },
        // SDA 50 ps before SCL's fall: a change that the file has while SCL is high is read after it.
        { "early.vcd", {}, GateLevelDump( OneByteWrite( 4000000, 0 ), -50 ),
          "reading may be wrong: 12 changes of SDA on an edge of SCL, read as made after it, though the file has SCL "
          "changing just after another line on one sample 12 times; the bus needs", write, true },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.name );
        const std::string path = folder.Path( c.name );
        if( c.dump.empty() )
            WriteSigrokSession( c.capture, path );
        else
            folder.Write( c.name, c.dump );
        const Outcome outcome = RunProgram( folder, { path } );
        ASSERT_EQ( outcome.exitCode, 0 ) << outcome.err;
        const size_t last = outcome.err.rfind( '\n', outcome.err.size() - 2 );
        const std::string said = outcome.err.substr( last == std::string::npos ? 0 : last + 1 );
        if( c.said.empty() )
            EXPECT_EQ( said, "" );
        else
            EXPECT_NE( said.find( c.said ), std::string::npos ) << said;
        EXPECT_EQ( Untimed( outcome.out ) == Untimed( c.reference.out ), c.same );
    }
}

// The rate proposed is the lowest whose sample period fits between the closest two edges; a
// lower one may part them too, where its samples happen to fall.
TEST( CliGridTest, TheRateProposedIsNamedForWhatItIs )
{
    const std::string path = SharedCapturePath( "sdr-no-ibi.csv" );
    if( path.empty() )
        GTEST_SKIP() << "sdr-no-ibi.csv is not present";
    ScratchFolder folder;
    ExpectRefusedThenKept( folder, path, "50000000",
                           "--sample-rate 50000000 would put 34 edges (34 of SDA) on one sample with an earlier edge "
                           "of another channel; --sample-rate 83333334 or more keeps them all (the lowest rate whose "
                           "sample period is no longer than the closest two edges, 12 ns apart)" );
    EXPECT_EQ( RunProgram( folder, { path, "--sample-rate", "83000000" } ).exitCode, 0 );
}
