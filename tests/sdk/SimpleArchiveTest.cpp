// The settings string: typed round trip, and clean failure on foreign or cut strings.
#include <SimpleArchive.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace
{
// One entry of each supported type, in a fixed order that the tests read back in. The text holding
// ';' and ':' and the empty text show that a text entry is not cut short by such characters.
std::string WriteSample()
{
    SimpleArchive archive;
    archive << "ZorvaI3CAnalyzer";
    archive << Channel( 3, 1 );
    archive << UndefinedChannel();
    archive << U32( 4294967295u );
    archive << U64( 18446744073709551615ull );
    archive << S64( INT64_MIN );
    archive << S32( -7 );
    archive << 0.1;
    archive << true;
    archive << "a;b:c 12:x;";
    archive << "";
    return archive.GetString();
}

TEST( SimpleArchiveTest, EveryTypeRoundTrips )
{
    SimpleArchive archive;
    archive.SetString( WriteSample().c_str() );
    const char* text = nullptr;
    // undefined starts as (0, 0), so the read must overwrite it to match UndefinedChannel().
    Channel channel, undefined( 0, 0 );
    U32 u32 = 0;
    U64 u64 = 0;
    S64 s64 = 0;
    S32 s32 = 0;
    double real = 0;
    bool flag = false;
    ASSERT_TRUE( archive >> text );
    EXPECT_STREQ( text, "ZorvaI3CAnalyzer" );
    ASSERT_TRUE( archive >> channel );
    EXPECT_EQ( channel, Channel( 3, 1 ) );
    ASSERT_TRUE( archive >> undefined );
    EXPECT_EQ( undefined, UndefinedChannel() );
    ASSERT_TRUE( archive >> u32 && archive >> u64 && archive >> s64 && archive >> s32 && archive >> real &&
                 archive >> flag );
    EXPECT_EQ( u32, 4294967295u );
    EXPECT_EQ( u64, 18446744073709551615ull );
    EXPECT_EQ( s64, INT64_MIN );
    EXPECT_EQ( s32, -7 );
    // Exact equality: the written 0.1 reads back with the same value, not a rounded one.
    EXPECT_EQ( real, 0.1 );
    EXPECT_TRUE( flag );
    ASSERT_TRUE( archive >> text );
    EXPECT_STREQ( text, "a;b:c 12:x;" );
    ASSERT_TRUE( archive >> text );
    EXPECT_STREQ( text, "" );
    // A read past the last entry returns false and leaves its target at the previous value.
    EXPECT_FALSE( archive >> u32 ) << "a read past the end fails";
    EXPECT_EQ( u32, 4294967295u );
}

TEST( SimpleArchiveTest, ForeignStringsFailAndLeaveTargetsAlone )
{
    // Each string here fails a text read and then a number read, and neither target changes.
    for( const char* foreign : { "22 serialization::archive 17 0 0 16 ZorvaI3CAnalyzer", "", "t", "t99:abc;",
                                 "t3abc;", "u4:12a4;", "x1:1;" } )
    {
        SimpleArchive archive;
        archive.SetString( foreign );
        const char* text = "unchanged";
        U32 number = 42;
        EXPECT_FALSE( archive >> text ) << foreign;
        EXPECT_STREQ( text, "unchanged" );
        EXPECT_FALSE( archive >> number ) << foreign;
        EXPECT_EQ( number, 42u );
    }
}

TEST( SimpleArchiveTest, AWrongTypeFailsAndTheArchiveStaysFailed )
{
    SimpleArchive writer;
    writer << U32( 5 );
    writer << U32( 6 );
    SimpleArchive archive;
    archive.SetString( writer.GetString() );
    U64 wide = 9;
    U32 number = 9;
    // A U32 entry read as U64 fails, and the archive then refuses even a correctly typed read.
    // Only a new SetString resets it.
    EXPECT_FALSE( archive >> wide );
    EXPECT_EQ( wide, 9u );
    EXPECT_FALSE( archive >> number ) << "stays failed";
    archive.SetString( writer.GetString() );
    EXPECT_TRUE( archive >> number ) << "a new string starts afresh";
    EXPECT_EQ( number, 5u );
}

// Every cut of a valid string reads the entries that are whole before the cut, then fails,
// and a failed read leaves its target as it was.
TEST( SimpleArchiveTest, TruncatedStringsReadOnlyWhatIsWhole )
{
    const std::string full = WriteSample();
    // The first four entries hold no ';' of their own: each ends at the next one.
    size_t ends[ 4 ];
    // from starts just past the previous entry's ';'; ends[i] is the position just past the i-th
    // ';'.
    for( size_t i = 0, from = 0; i < 4; from = ends[ i++ ] )
        ends[ i ] = full.find( ';', from ) + 1;
    for( size_t cut = 0; cut < full.size(); ++cut )
    {
        // whole counts the entries that end at or before the cut; a cut before the first ';' gives
        // 0, so every read fails.
        size_t whole = 0;
        while( whole < 4 && ends[ whole ] <= cut )
            ++whole;
        SimpleArchive archive;
        archive.SetString( full.substr( 0, cut ).c_str() );
        const char* tag = "none";
        Channel sda( 9, 9 ), undefined( 9, 9 );
        U32 number = 1;
        // The reads run in written order, and a failure stops the later ones, so read k succeeds
        // exactly when whole > k.
        EXPECT_EQ( archive >> tag, whole > 0 ) << cut;
        EXPECT_EQ( archive >> sda, whole > 1 ) << cut;
        EXPECT_EQ( archive >> undefined, whole > 2 ) << cut;
        EXPECT_EQ( archive >> number, whole > 3 ) << cut;
        EXPECT_STREQ( tag, whole > 0 ? "ZorvaI3CAnalyzer" : "none" ) << cut;
        EXPECT_EQ( sda, whole > 1 ? Channel( 3, 1 ) : Channel( 9, 9 ) ) << cut;
        EXPECT_EQ( undefined, whole > 2 ? UndefinedChannel() : Channel( 9, 9 ) ) << cut;
        EXPECT_EQ( number, whole > 3 ? 4294967295u : 1u ) << cut;
    }
}

TEST( SimpleArchiveTest, DoublesKeepEveryBit )
{
    // -0.0 compares equal to 0.0, so the sign bit is checked separately. 1e-310 is subnormal, and
    // infinity has no finite digits.
    for( double value : { -0.0, 1e-310, std::numeric_limits<double>::infinity(), 3.141592653589793 } )
    {
        SimpleArchive writer;
        writer << value;
        SimpleArchive archive;
        archive.SetString( writer.GetString() );
        double read = 0;
        ASSERT_TRUE( archive >> read );
        EXPECT_EQ( std::signbit( read ), std::signbit( value ) );
        EXPECT_EQ( read, value );
    }
}
}
