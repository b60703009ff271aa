// Decimal numbers without streams, and templates filled in one pass as they were one
// placeholder at a time.
#include "core/I3cTextAppend.h"
#include <gtest/gtest.h>
#include <limits>

namespace
{
const U64 cMax = std::numeric_limits<U64>::max();

// Each placeholder replaced in turn, as the texts were made before.
std::string ReplacedInTurn( std::string text, const std::vector<std::pair<std::string, std::string>>& values )
{
    for( const auto& [ placeholder, value ] : values )
        for( size_t at = text.find( placeholder ); at != std::string::npos; at = text.find( placeholder, at + value.size() ) )
            text.replace( at, placeholder.size(), value );
    return text;
}
}

TEST( TextAppend, DecimalNumbers )
{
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
