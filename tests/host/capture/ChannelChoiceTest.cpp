#include "ChannelChoice.h"
#include <gtest/gtest.h>

TEST( ChannelChoiceTest, NamesAnyCaseThenTrailingPartsThenNumbers )
{
    const std::vector<std::string> names = { "top.bus0.SCL", "top.bus0.sda", "top.bus1.scl", "clk", "3" };
    const struct
    {
        const char* wanted;
        int index;
        std::vector<std::string> ambiguous;
    } cases[] = {
        { "TOP.BUS0.scl", 0, {} },                           // a whole name, any case
        { "sda", 1, {} },                                    // the only wire whose last name fits
        { "scl", -1, { "top.bus0.SCL", "top.bus1.scl" } },   // two buses: refused, both named
        { "CLK", 3, {} },
        { "0", 0, {} },                                      // numbers count from the first channel
        { "3", 4, {} },                                      // a name wins over a number
        { "5", -1, {} },
        { "", -1, {} },
        { "bus0.sda", 1, {} },                               // a trailing part of the path
        { "BUS1.scl", 2, {} },
        { "us0.sda", -1, {} },                               // in whole parts only
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.wanted );
        const ChannelMatch match = MatchChannel( names, c.wanted );
        EXPECT_EQ( match.index, c.index );
        EXPECT_EQ( match.ambiguous, c.ambiguous );
    }
}

// A port and the nets it drives, on one identifier code of a dump, are one channel.
TEST( ChannelChoiceTest, NamesOfOneSignalAreOneChannel )
{
    const std::vector<std::string> names = { "TOP.scl",         "TOP.sda", "TOP.i3c_mon.scl", "TOP.i3c_mon.sda",
                                             "TOP.i3c_mon.sda1", "TOP.other.scl" };
    const std::vector<size_t> signals = { 0, 1, 0, 1, 4, 5 };
    const std::vector<size_t> oneBus = { 0, 1, 0, 1, 4, 0 }; // other.scl on the same code too
    const struct
    {
        const char* wanted;
        const std::vector<size_t>& signalOf;
        int index;
        std::vector<std::string> ambiguous; // one name per channel
    } cases[] = {
        { "sda", signals, 1, {} },
        { "i3c_mon.sda", signals, 3, {} },
        { "scl", signals, -1, { "TOP.scl", "TOP.other.scl" } },
        { "scl", oneBus, 0, {} },
        // Numbers count signals, as the lists show them: each signal by its first name.
        { "2", signals, 4, {} },
        { "3", signals, 5, {} },
        { "4", signals, -1, {} },
        { "2", oneBus, 4, {} },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.wanted );
        const ChannelMatch match = MatchChannel( names, c.wanted, c.signalOf );
        EXPECT_EQ( match.index, c.index );
        EXPECT_EQ( match.ambiguous, c.ambiguous );
    }
    EXPECT_EQ( SignalNames( names, signals ),
               ( std::vector<std::string>{ "TOP.scl", "TOP.sda", "TOP.i3c_mon.sda1", "TOP.other.scl" } ) );
    EXPECT_EQ( MatchChannel( names, "scl", signals ).numbers, ( std::vector<size_t>{ 0, 3 } ) );
    // A default lane lies in the scope of any name of SDA's signal.
    EXPECT_EQ( MatchBeside( names, 1, "SDA1", signals ).index, 4 );
    EXPECT_EQ( MatchBeside( names, 1, "SDA1" ).index, -1 );
}

TEST( ChannelChoiceTest, ListsShowTenNamesAndACount )
{
    std::vector<std::string> names;
    for( int i = 0; i < 80000; ++i )
        names.push_back( "w" + std::to_string( i ) );
    EXPECT_EQ( NameList( names ), "w0, w1, w2, w3, w4, w5, w6, w7, w8, w9 and 79990 more" );
    names.resize( 3 );
    EXPECT_EQ( NameList( names ), "w0, w1, w2" );
}
