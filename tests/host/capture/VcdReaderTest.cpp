// VCD names and levels as simulation dumps write them.
#include "Capture.h"
#include "CaptureReader.h"
#include "HostTestSupport.h"
#include "ReaderTestSupport.h"
#include <gtest/gtest.h>

namespace
{
// Collects the channel names in the order the summary lists them, so that a test can compare the
// whole channel list and its order with one vector.
std::vector<std::string> Names( const CaptureSummary& summary )
{
    std::vector<std::string> names;
    for( const ChannelSummary& channel : summary.channels )
        names.push_back( channel.name );
    return names;
}
}

// Each channel is named by its scope path joined with dots, with the spaces before a bit index
// dropped ("data [0]" becomes "data[0]"). So the two buses' scl and sda wires get different names,
// and an identifier declared twice gives two channels.
TEST( VcdReaderTest, WiresAreNamedByTheirScopePathsSoThatTwoBusesStayApart )
{
    // Two buses with wires named scl and sda; "#" is one net seen in two scopes.
    ScratchFolder folder;
    // The changes fall on 10 ns steps, and each step is one sample: the i3c scl changes at #10 and
    // #30, so it gets samples 1 and 3.
    const std::string path = folder.Write( "buses.vcd", "$timescale 1 ns $end\n"
                                                        "$scope module top $end\n"
                                                        "$scope module i3c $end\n$var wire 1 ! scl $end\n$var wire 1 \" sda $end\n"
                                                        "$var wire 1 % data [0] $end\n$upscope $end\n"
                                                        "$scope module i2c $end\n$var wire 1 $ scl $end\n$var wire 1 # sda $end\n$upscope $end\n"
                                                        "$var wire 1 # shared $end\n"
                                                        "$upscope $end\n$enddefinitions $end\n"
                                                        "#0\n1!\n1\"\n1$\n1#\n0%\n#10\n0!\n#20\n0$\n0#\n#30\n1!\n#40\n" );
    const std::unique_ptr<CaptureReader> reader = OpenCapture( path );
    EXPECT_EQ( Names( reader->Summary() ), std::vector<std::string>( { "top.i3c.scl", "top.i3c.sda", "top.i3c.data[0]",
                                                                        "top.i2c.scl", "top.i2c.sda", "top.shared" } ) );
    // Slots follow the order of the channel list: 0 is the i3c scl, 1 the i2c scl, 2 the i2c sda
    // and 3 top.shared. The lambda lets the filled sink be held const.
    const RecordingSink sink = [ & ] {
        RecordingSink recorded( 4 );
        reader->Stream( { 0, 3, 4, 5 }, recorded );
        return recorded;
    }();
    // The levels start high at #0, and each change from there is one edge; the level given at #0
    // is not an edge.
    EXPECT_EQ( sink.transitions[ 0 ], std::vector<U64>( { 1, 3 } ) ); // the I3C SCL
    EXPECT_EQ( sink.transitions[ 1 ], std::vector<U64>( { 2 } ) );    // the I2C SCL
    // Identifier "#" drops to 0 at #20, sample 2, and both channels that share it report that
    // edge.
    EXPECT_EQ( sink.transitions[ 2 ], std::vector<U64>( { 2 } ) );    // one net, two names
    EXPECT_EQ( sink.transitions[ 3 ], std::vector<U64>( { 2 } ) );
}

TEST( VcdReaderTest, ADumpOfEightyThousandWiresReadsTheTwoChosen )
{
    // An RTL dump: 400 modules of 200 wires each, every one given a level, a few changing; the
    // bus is in the middle of the declarations.
    ScratchFolder folder;
    std::string text = "$timescale 1 ps $end\n$scope module tb $end\n";
    // Builds identifiers in base 94 from '!', lowest digit first. For example, index 0 gives "!"
    // and index 94 gives "!\"" (94 % 94 = 0, then 1).
    auto id = []( size_t index ) {
        std::string code;
        do
        {
            code += char( '!' + index % 94 );
            index /= 94;
        } while( index != 0 );
        return code;
    };
    // With 200 wires a module, scl sits at index 217 * 200 + 3 = 43403 and sda right after it.
    size_t wires = 0, sclIndex = 0, sdaIndex = 0;
    for( size_t module = 0; module < 400; ++module )
    {
        text += "$scope module u" + std::to_string( module ) + " $end\n";
        for( size_t w = 0; w < 200; ++w, ++wires )
        {
            std::string name = "n" + std::to_string( w );
            if( module == 217 && w == 3 )
                name = "scl", sclIndex = wires;
            if( module == 217 && w == 4 )
                name = "sda", sdaIndex = wires;
            text += "$var wire 1 " + id( wires ) + " " + name + " $end\n";
        }
        text += "$upscope $end\n";
    }
    text += "$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n";
    // The $dumpvars block gives every wire level 1 before any change, so a wire's first written 0
    // is an edge.
    for( size_t w = 0; w < wires; ++w )
        text += "1" + id( w ) + "\n";
    text += "$end\n";
    // At each time t in ns, scl toggles, giving 100 edges at samples 1 to 100. One other wire also
    // changes, and sda changes every tenth step.
    for( U64 t = 1; t <= 100; ++t )
    {
        text += "#" + std::to_string( t * 1000 ) + "\n";
        text += std::string( t % 2 ? "0" : "1" ) + id( sclIndex ) + "\n";
        // At t = 1 this writes 1, the level the wire already has; it flips only from t = 2.
        text += std::string( ( t / 2 ) % 2 ? "0" : "1" ) + id( ( t * 7919 ) % wires ) + "\n";
        if( t % 10 == 0 )
            text += std::string( ( t / 10 ) % 2 ? "0" : "1" ) + id( sdaIndex ) + "\n";
    }
    const std::string path = folder.Write( "rtl.vcd", text );

    const std::unique_ptr<CaptureReader> reader = OpenCapture( path );
    const CaptureSummary& summary = reader->Summary();
    ASSERT_EQ( summary.channels.size(), 80000u );
    EXPECT_EQ( summary.channels[ sclIndex ].name, "tb.u217.scl" );
    EXPECT_EQ( summary.channels[ sdaIndex ].name, "tb.u217.sda" );
    EXPECT_EQ( summary.channels[ 79999 ].name, "tb.u399.n199" );
    // The times are written in picoseconds, but they all step by 1000 ps, so the rate is 1 GHz.
    EXPECT_EQ( summary.sampleRate, 1000000000u ); // the 1 ns steps of the changes
    // The last change is at 100 ns, sample 100, and the end lies one sample beyond it.
    EXPECT_EQ( summary.endSample, 101u );
    EXPECT_EQ( summary.channels[ sclIndex ].edges, 100u );
    // sda goes 1 to 0 at t = 10 and back at t = 20, and so on: one edge per tenth step.
    EXPECT_EQ( summary.channels[ sdaIndex ].edges, 10u ); // 1 -> 0 at 10 ns, 1 at 20 ns, ...

    RecordingSink sink( 2 );
    reader->Stream( { sdaIndex, sclIndex }, sink );
    EXPECT_EQ( sink.transitions[ 0 ], std::vector<U64>( { 10, 20, 30, 40, 50, 60, 70, 80, 90, 100 } ) );
    ASSERT_EQ( sink.transitions[ 1 ].size(), 100u );
    EXPECT_EQ( sink.transitions[ 1 ].front(), 1u );
    EXPECT_EQ( sink.transitions[ 1 ].back(), 100u );
}

TEST( VcdReaderTest, TimesFinerThanANanosecondAreCountedAgainOnTheCappedGrid )
{
    // 1.2 and 1.4 ns both round to 1 ns, where scl's two changes cancel; the z is counted once
    // although the file is read twice before streaming.
    ScratchFolder folder;
    // At 100 fs per tick, #12000 is 1.2 ns, #14000 is 1.4 ns and #30000 is 3 ns. sda starts at 'z'
    // and goes to 0 at sample 3.
    const std::string path = folder.Write( "fine.vcd", "$timescale 100 fs $end\n$var wire 1 ! scl $end\n$var wire 1 \" sda $end\n"
                                                       "$enddefinitions $end\n#0\n1!\nz\"\n#12000\n0!\n#14000\n1!\n#30000\n0\"\n" );
    const std::unique_ptr<CaptureReader> reader = OpenCapture( path );
    const CaptureSummary& summary = reader->Summary();
    EXPECT_EQ( summary.sampleRate, 1000000000u );
    EXPECT_EQ( summary.rateOrigin, RateOrigin::Rounded );
    EXPECT_EQ( summary.channels[ 1 ].floatingLevels, 1u );
    EXPECT_EQ( summary.endSample, 4u );
    EXPECT_EQ( summary.channels[ 0 ].edges, 0u );
    // scl's two changes land on sample 1 and are counted as merged, not as edges.
    EXPECT_EQ( summary.channels[ 0 ].merged, 2u );
    EXPECT_EQ( summary.channels[ 1 ].edges, 1u );
    RecordingSink sink( 2 );
    reader->Stream( { 0, 1 }, sink );
    EXPECT_TRUE( sink.transitions[ 0 ].empty() );
    // The only edge is sda's drop from the floating start to 0 at 3 ns.
    EXPECT_EQ( sink.transitions[ 1 ], std::vector<U64>( { 3 } ) );
}

TEST( VcdReaderTest, EveryOneBitScalarIsAChannelWhateverItsType )
{
    // The type list holds fifteen net and variable types, all declared one bit wide. The four-bit
    // reg, the integer, the real and the event are left out of the channels.
    const std::vector<std::string> types = { "wire", "reg",   "logic",  "bit", "tri",   "tri0",    "tri1",   "triand",
                                             "trior", "trireg", "wand", "wor", "uwire", "supply0", "supply1" };
    std::string text = "$timescale 1 ns $end\n$var reg 4 ~ nibble $end\n$var integer 1 } count $end\n"
                       "$var real 1 | r $end\n$var event 1 { ev $end\n";
    for( size_t t = 0; t < types.size(); ++t )
        text += "$var " + types[ t ] + " 1 " + char( '!' + t ) + " " + types[ t ] + "_line $end\n";
    // The vector value "b0101 ~" is for the nibble, which is not a channel, and adds no edge.
    text += "$enddefinitions $end\n#0\n1!\n1\"\nb0101 ~\n#10\n0!\n0\"\n#20\n";
    ScratchFolder folder;
    const std::unique_ptr<CaptureReader> reader = OpenCapture( folder.Write( "types.vcd", text ) );
    std::vector<std::string> expected;
    for( const std::string& type : types )
        expected.push_back( type + "_line" );
    EXPECT_EQ( Names( reader->Summary() ), expected );
    RecordingSink sink( 2 );
    reader->Stream( { 0, 1 }, sink );
    // The wire drops at #10, which on the 10 ns grid is sample 1.
    EXPECT_EQ( sink.transitions[ 0 ], std::vector<U64>( { 1 } ) ); // the wire
    EXPECT_EQ( sink.transitions[ 1 ], std::vector<U64>( { 1 } ) ); // the reg
}
