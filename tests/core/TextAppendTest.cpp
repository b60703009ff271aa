// The export's own number and time texts read as the host's helpers write them, and templates
// fill in one pass as they did one placeholder at a time.
#include "core/I3cTextAppend.h"
#include <AnalyzerHelpers.h>
#include <gtest/gtest.h>
#include <limits>

namespace
{
const U64 cMax = std::numeric_limits<U64>::max();

std::string HostTime( U64 sample, U64 trigger, U32 rate )
{
    char text[ 128 ];
    AnalyzerHelpers::GetTimeString( sample, trigger, rate, text, sizeof text );
    return text;
}

std::string HostNumber( U64 value, DisplayBase base, U32 bits )
{
    char text[ 128 ];
    AnalyzerHelpers::GetNumberString( value, base, bits, text, sizeof text );
    return text;
}

// Each placeholder replaced in turn, as the texts were made before.
std::string ReplacedInTurn( std::string text, const std::vector<std::pair<std::string, std::string>>& values )
{
    for( const auto& [ placeholder, value ] : values )
        for( size_t at = text.find( placeholder ); at != std::string::npos; at = text.find( placeholder, at + value.size() ) )
            text.replace( at, placeholder.size(), value );
    return text;
}
}

TEST( TextAppend, TimesAsTheHostWritesThem )
{
    struct Case
    {
        U64 sample, trigger;
        U32 rate;
    };
    const Case cases[] = {
        { 0, 0, 100000000 },          { 123456789, 0, 100000000 },   { 1, 0, 3 },
        { 2, 0, 3 },                  // rounds up in the last digit
        { 3999999999u, 0, 4000000000u }, // rounds up into the next second
        { 0, 1, 4000000000u },        // rounds to zero: no minus sign
        { 0, 3, 4000000000u },        { 5, 1000000005, 1000000000 }, { 7, 0, 0 },
        { cMax, 0, 1 },               { 0, cMax, 4294967295u },      { cMax, cMax - 12345, 7 },
    };
    for( const Case& c : cases )
    {
        std::string text = "x";
        I3C::AppendTime( text, c.sample, c.trigger, c.rate );
        EXPECT_EQ( text, "x" + HostTime( c.sample, c.trigger, c.rate ) ) << c.sample << " " << c.trigger << " " << c.rate;
    }
}

TEST( TextAppend, NumbersAsTheHostWritesThem )
{
    const std::pair<U64, U32> cases[] = { { 0, 0 },       { 0, 1 },     { 0x5, 7 },      { 0xAB, 8 },    { 0x1F, 5 },
                                          { 0x12345, 20 }, { 0x1FF, 8 }, { cMax, 64 },   { 1, 65 },      { 0xA5, 3 } };
    for( const auto& [ value, bits ] : cases )
    {
        std::string hex = "x", binary = "y";
        I3C::AppendHex( hex, value, bits );
        I3C::AppendBinary( binary, value, bits );
        EXPECT_EQ( hex, "x" + HostNumber( value, Hexadecimal, bits ) ) << value << " " << bits;
        EXPECT_EQ( binary, "y" + HostNumber( value, Binary, bits ) ) << value << " " << bits;
    }
    for( U64 value : { U64( 0 ), U64( 9 ), U64( 10 ), U64( 4294967296 ), cMax } )
    {
        std::string text;
        I3C::AppendDecimal( text, value );
        EXPECT_EQ( text, std::to_string( value ) );
    }
}

TEST( TextAppend, TemplatesFilledInOnePassAsInTurn )
{
    static const std::string a = "$a", bb = "$bb", kept = "$k";
    const std::string* const placeholders[] = { &a, &bb, &kept };
    const std::vector<std::pair<std::string, std::string>> values = { { "$a", "1" }, { "$bb", "0x22" } };
    for( const std::string text : { "", "plain", "$a", "$a$bb$a", "[$bb] + $a.", "$$a$", "$b $bbb $k $a", "$", "a$" } )
    {
        std::string filled = "<";
        I3C::AppendFilled( filled, text, placeholders, [ & ]( std::string& out, size_t n ) {
            if( n == 2 )
                return false; // kept as written
            out += n == 0 ? "1" : "0x22";
            return true;
        } );
        EXPECT_EQ( filled, "<" + ReplacedInTurn( text, values ) ) << text;
    }
}
