// Number and time texts, the assertion record and the simulation target sample.
#include <AnalyzerHelpers.h>
#include <standin/Session.h>
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::string NumberString( U64 value, DisplayBase base, U32 bits, U32 max_length = 128 )
{
    // The buffer is prefilled with '#' so any byte the call leaves alone stays '#', and the check
    // below fails if anything is written at index max_length or later. With max_length 0 nothing
    // is written and no terminator exists, so only the first byte is read back, which is then '#'.
    char buffer[ 130 ];
    std::memset( buffer, '#', sizeof buffer );
    AnalyzerHelpers::GetNumberString( value, base, bits, buffer, max_length );
    EXPECT_EQ( buffer[ max_length ], '#' ) << "wrote past the given length";
    return max_length == 0 ? std::string( buffer, 1 ) : std::string( buffer );
}

std::string TimeString( U64 sample, U64 trigger, U32 rate )
{
    // 64 bytes is the whole limit passed to GetTimeString, enough for the widest case below,
    // twenty characters.
    char buffer[ 64 ];
    AnalyzerHelpers::GetTimeString( sample, trigger, rate, buffer, sizeof buffer );
    return buffer;
}

TEST( AnalyzerHelpersTest, NumberStrings )
{
    struct Case
    {
        U64 value;
        DisplayBase base;
        U32 bits;
        const char* text;
    };
    // Hex and binary pad to the digits the bit count needs, rounding up: 20 bits gives 5 hex
    // digits ("00012") and 7 bits gives 2. A count of 0 is taken as 64, and 99 still yields only
    // 16 digits. A value wider than its bits is not cut. ASCII shows a printable value as its
    // character, while 0x0A falls back to hex. AsciiHex shows both forms.
    const Case cases[] = {
        { 0x0C, Hexadecimal, 8, "0x0C" },
        { 0x20, Hexadecimal, 7, "0x20" },
        { 0x12, Hexadecimal, 20, "0x00012" },
        { 1, Hexadecimal, 1, "0x1" },
        { 0xABCDEF, Hexadecimal, 0, "0x0000000000ABCDEF" }, // 0 bits: taken as 64
        { 0xFFFFFFFFFFFFFFFFull, Hexadecimal, 99, "0xFFFFFFFFFFFFFFFF" },
        { 0x1FF, Hexadecimal, 8, "0x1FF" }, // a wider value is shown whole
        { 5, Binary, 4, "0b0101" },
        { 1, Binary, 1, "0b1" },
        { 0, Decimal, 8, "0" },
        { 18446744073709551615ull, Decimal, 64, "18446744073709551615" },
        { 'A', ASCII, 8, "A" },
        { 0x0A, ASCII, 8, "0x0A" },
        { 'A', AsciiHex, 8, "'A' (0x41)" },
    };
    for( const Case& c : cases )
        EXPECT_EQ( NumberString( c.value, c.base, c.bits ), c.text ) << c.value << " base " << c.base;
}

// The limit counts the terminator: a limit of 5 fits all four characters of "0x0C", 4 keeps three,
// and 1 leaves only the terminator. The last call passes a null buffer and only has to return
// without touching memory.
TEST( AnalyzerHelpersTest, NumberStringsAreCutToTheBuffer )
{
    EXPECT_EQ( NumberString( 0x0C, Hexadecimal, 8, 5 ), "0x0C" );
    EXPECT_EQ( NumberString( 0x0C, Hexadecimal, 8, 4 ), "0x0" );
    EXPECT_EQ( NumberString( 0x0C, Hexadecimal, 8, 1 ), "" );
    EXPECT_EQ( NumberString( 0x0C, Hexadecimal, 8, 0 ), "#" ); // nothing written at all
    AnalyzerHelpers::GetNumberString( 1, Decimal, 8, nullptr, 10 );
}

TEST( AnalyzerHelpersTest, TimeStrings )
{
    struct Case
    {
        U64 sample;
        U64 trigger;
        U32 rate;
        const char* text;
    };
    // The text is (sample - trigger) / rate seconds, rounded to nine decimals. 2/3 gives
    // 0.666666667, and 1 sample at 2 GHz is half a nanosecond, which rounds up. -1/4e9 is -0.25
    // ns, which rounds to zero and prints without a minus sign. 3999999999/4e9 is 0.99999999975,
    // which rounds up into the whole second. A rate of 0 gives zero instead of dividing.
    const Case cases[] = {
        { 0, 0, 1000000, "0.000000000" },
        { 1, 0, 1000000, "0.000001000" },
        { 0, 1, 1000000, "-0.000001000" },
        { 1500, 500, 1000, "1.000000000" },
        { 1, 0, 3, "0.333333333" },
        { 2, 0, 3, "0.666666667" },
        { 1, 0, 2000000000, "0.000000001" },         // half a nanosecond rounds up
        { 0, 1, 4000000000u, "0.000000000" },        // rounds to zero: no sign
        { 3999999999u, 0, 4000000000u, "1.000000000" }, // rounding carries into the seconds
        { 123456789012345678ull, 0, 100000000, "1234567890.123456780" },
        { 5, 0, 0, "0.000000000" },
    };
    for( const Case& c : cases )
        EXPECT_EQ( TimeString( c.sample, c.trigger, c.rate ), c.text ) << c.sample << " " << c.trigger << " " << c.rate;
}

TEST( AnalyzerHelpersTest, AssertionsAreRecordedFromAnyThread )
{
    // This first take drains assertions left by earlier tests, so the count below starts from
    // zero.
    standin::TakeAssertions();
    std::vector<std::thread> threads;
    for( int t = 0; t < 4; ++t )
        threads.emplace_back( [] {
            for( int i = 0; i < 10; ++i )
                AnalyzerHelpers::Assert( "checked" );
        } );
    for( std::thread& thread : threads )
        thread.join();
    // Four threads each assert ten times, so 4 * 10 = 40 entries must be there. The second take
    // being empty shows that taking also clears the record.
    const std::vector<std::string> taken = standin::TakeAssertions();
    EXPECT_EQ( taken.size(), 40u );
    EXPECT_EQ( taken.front(), "checked" );
    EXPECT_TRUE( standin::TakeAssertions().empty() );
}

TEST( AnalyzerHelpersTest, SimulationTargetSample )
{
    // The sample is scaled by the third argument over the second: 1000 * 10000000 / 1000000 =
    // 10000, and the reverse gives 1000 again. A zero second argument returns the sample
    // unchanged. 2^40 * 4e9 is about 4.4e21, past the 64-bit range. The exact quotient
    // 1466015503701.33 must still come back as 1466015503701.
    EXPECT_EQ( AnalyzerHelpers::AdjustSimulationTargetSample( 1000, 1000000, 1000000 ), 1000u );
    EXPECT_EQ( AnalyzerHelpers::AdjustSimulationTargetSample( 1000, 0, 5 ), 1000u );
    EXPECT_EQ( AnalyzerHelpers::AdjustSimulationTargetSample( 1000, 1000000, 10000000 ), 10000u );
    EXPECT_EQ( AnalyzerHelpers::AdjustSimulationTargetSample( 10000, 10000000, 1000000 ), 1000u );
    // Exact where a 64-bit product would overflow.
    EXPECT_EQ( AnalyzerHelpers::AdjustSimulationTargetSample( 1ull << 40, 3000000000u, 4000000000u ),
               1466015503701ull );
}
}
