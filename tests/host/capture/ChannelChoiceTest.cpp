#include "ChannelChoice.h"
#include <gtest/gtest.h>

TEST( ChannelChoiceTest, NamesAnyCaseThenLastPartsThenNumbers )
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
        { "bus0.sda", -1, {} },                              // only whole names and last parts
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.wanted );
        const ChannelMatch match = MatchChannel( names, c.wanted );
        EXPECT_EQ( match.index, c.index );
        EXPECT_EQ( match.ambiguous, c.ambiguous );
    }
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
