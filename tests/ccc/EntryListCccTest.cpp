// SETBRGTGT and SETROUTE (from 1.1) end to end: a repeated START, one target's write address, a
// count and a list of three-byte entries the controller writes; the count alone ends the list.
#include "CCCDecodeLog.h"

namespace
{
using namespace ccctest;

// An entry: an address (a byte with the R/W position) and two bytes.
struct Entry
{
    // The entry's first byte: a 7-bit address shifted left by one, so { 0x09 << 1, ... } sends
    // 0x12, and EntryAddress shifts it back to show 0x09.
    U8 address;
    U8 first;
    U8 second;
};

// One command under test: its name feeds the trace text, its code is passed to Command, and the
// two text pairs label the second and third byte of each entry.
struct EntryCommand
{
    const char* name;
    U8 code;
    Version version;
    // Short and long text of the entry's second and third byte, before the value.
    std::pair<std::string, std::string> first;
    // The third byte's texts; the long SETROUTE text keeps its space before the colon because
    // frames are compared as exact strings.
    std::pair<std::string, std::string> second;
};

// SETBRGTGT entries carry an ID split into MSB and LSB.
const EntryCommand cSetbrgtgt{ "SETBRGTGT", 0x93, V1_0, { "ID MSB", "ID MSB:" }, { "ID LSB", "ID LSB:" } };
// SETROUTE entries carry an ID byte and then a start-transaction count.
const EntryCommand cSetroute{ "SETROUTE", 0x96, V1_1, { "ID MSB", "ID MSB:" }, { "STR CNT", "START TRANS COUNT :" } };

// Expected frame for a byte the controller writes: Role::Parity with its odd-parity T-bit, and
// texts of hex, value, short label plus value, long label plus value.
Expected Written( U8 v, const std::pair<std::string, std::string>& text )
{
    return Byte( "DATA", v, Role::Parity, SdrWaveform::OddParityBit( v ) == 1,
                 { Hex( v ), V( v ), text.first + V( v ), text.second + V( v ) } );
}

// The shown address drops the R/W position (byte >> 1), but the T-bit is computed over the whole
// written byte.
Expected EntryAddress( U8 byte )
{
    const std::string a = A7( byte >> 1 );
    return Byte( "ADDRESS", byte, Role::Parity, SdrWaveform::OddParityBit( byte ) == 1,
                 { Hex( byte >> 1, 7 ), a, "DYN ADR" + a, "7-bit Dynamic Address " + a } );
}

// Builds the command, a repeated START, a write to target 0x30, the count and then every entry,
// with no STOP, so callers append what follows; the count byte is sent as given and need not match
// the number of entries.
SdrWaveform EntryTraffic( const EntryCommand& command, U8 count, const std::vector<Entry>& entries )
{
    SdrWaveform wave = Command( command.code );
    wave.Start();
    wave.Address( 0x30, false );
    wave.Write( count );
    for( const Entry& entry : entries )
    {
        wave.Write( entry.address );
        wave.Write( entry.first );
        wave.Write( entry.second );
    }
    return wave;
}

// Mirrors EntryTraffic frame by frame, so a test can add its own tail frames after the list.
std::vector<Expected> EntryFrames( const EntryCommand& command, U8 count, const std::vector<Entry>& entries )
{
    std::vector<Expected> frames = CommandHeader();
    frames.push_back( Condition( "R-START" ) );
    frames.push_back( Target( 0x30, false ) );
    frames.push_back( Written( count, { "COUNT", "Count value: " } ) );
    for( const Entry& entry : entries )
    {
        frames.push_back( EntryAddress( entry.address ) );
        frames.push_back( Written( entry.first, command.first ) );
        frames.push_back( Written( entry.second, command.second ) );
    }
    return frames;
}

// The list ends with the entry the count names (a count of 0 as one of 1): what follows is the
// SDR machine's, here a private write to another target.
TEST( EntryListCcc, TheCountEndsTheList )
{
    // Entries for 0x09 and 0x0A, sent as address bytes 0x12 and 0x14.
    const std::vector<Entry> two{ { 0x09 << 1, 0x12, 0x34 }, { 0x0A << 1, 0x56, 0x78 } };
    // The count-0 rows send one entry, which shows a count of 0 is read as one entry; the versions
    // run from 1.0 for SETBRGTGT and from 1.1 for SETROUTE.
    const struct
    {
        const EntryCommand& command;
        Version version;
        U8 count;
        std::vector<Entry> entries;
    } cases[] = {
        { cSetbrgtgt, V1_0, 2, two },
        { cSetbrgtgt, V1_2, 0, { two[ 0 ] } },
        { cSetroute, V1_1, 1, { two[ 1 ] } },
        { cSetroute, V1_1_1, 0, { two[ 0 ] } },
        { cSetroute, V1_2, 2, two },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( std::string( c.command.name ) + " count " + std::to_string( c.count ) );
        SdrWaveform wave = EntryTraffic( c.command, c.count, c.entries );
        // A private write to 0x31 after the list is decoded as an ordinary transfer only if the
        // command ended at the counted entry.
        wave.Start();
        wave.Address( 0x31, false );
        wave.Write( 0x05 );
        StopBus( wave );
        const DecodeResult result = DecodeAs( wave, c.version );

        std::vector<Expected> frames = EntryFrames( c.command, c.count, c.entries );
        frames.push_back( Condition( "R-START" ) );
        frames.push_back( Target( 0x31, false ) );
        // 0x05 holds two ones, so its odd-parity T-bit is 1 and is passed as true.
        frames.push_back( Byte( "DATA", 0x05, Role::Parity, true,
                                { Hex( 0x05 ), V( 0x05 ), "D" + V( 0x05 ) + "-EVEN", "DATA " + V( 0x05 ) + " - T-bit: EVEN" } ) );
        frames.push_back( Condition( "STOP" ) );
        ExpectFrames( result, frames );
        EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
    }
}

// The count byte takes any value, 0xFC too; a STOP before the list is complete ends the command
// without an error.
TEST( EntryListCcc, StopBeforeTheCountIsReachedEndsTheCommand )
{
    // A count of 0xFC with zero or one entry sent: the STOP arrives while the decoder still waits
    // for more.
    for( const EntryCommand* command : { &cSetbrgtgt, &cSetroute } )
        for( size_t entries : { 0, 1 } )
        {
            SCOPED_TRACE( std::string( command->name ) + " " + std::to_string( entries ) );
            const std::vector<Entry> list( entries, Entry{ 0x10 << 1, 0xAB, 0xCD } );
            SdrWaveform wave = EntryTraffic( *command, 0xFC, list );
            StopBus( wave );
            const DecodeResult result = DecodeAs( wave, V1_1 );

            std::vector<Expected> frames = EntryFrames( *command, 0xFC, list );
            frames.push_back( Condition( "STOP" ) );
            ExpectFrames( result, frames );
            EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
        }
}

// Under 1.0 code 0x96 is generic: its repeated START ends it and the SDR machine decodes a
// private write.
TEST( EntryListCcc, SetrouteIsGenericUnder1_0 )
{
    // One entry with count 1, decoded under 1.0, where the code is not known.
    SdrWaveform wave = EntryTraffic( cSetroute, 1, { { 0x09 << 1, 0x12, 0x34 } } );
    StopBus( wave );
    const DecodeResult result = DecodeAs( wave, V1_0 );

    const std::vector<std::string> types{ "START", "I3C BC ADDR", "CCC CMD", "R-START", "ADDRESS", "DATA",
                                          "DATA", "DATA", "DATA", "STOP" };
    ASSERT_EQ( TypeNames( result ), types );
    // Index 5 is the count byte 0x01; it holds one one, so its odd-parity T-bit is 0, shown as
    // ODD.
    EXPECT_EQ( result.bubbles[ 5 ].back(), "DATA " + V( 0x01 ) + " - T-bit: ODD" );
}

TEST( EntryListCcc, UnexpectedEventIsMarked )
{
    // Shared prefix: repeated START, target 0x30 and a count of 1, which leaves the decoder
    // waiting for the entry address.
    const auto header = []( SdrWaveform& w ) {
        w.Start();
        w.Address( 0x30, false );
        w.Write( 0x01 );
    };
    const BrokenCase cases[] = {
        { "SETBRGTGT without repeated START", 0x93, []( SdrWaveform& w ) { w.Address( 0x30, false ); }, { "STOP" }, 0 },
        { "SETROUTE repeated START and STOP", 0x96, []( SdrWaveform& w ) { w.Start(); }, { "R-START", "STOP" }, 3 },
        { "SETBRGTGT dynamic address 0xFD", 0x93,
          [ header ]( SdrWaveform& w ) {
              header( w );
              // 0xFD in the address position shifts to 0x7E, the broadcast address, which is
              // refused there; the byte gets no frame.
              w.Write( 0xFD );
          },
          { "R-START", "ADDRESS", "DATA", "STOP" }, 0 },
        { "SETBRGTGT ID MSB 0xFC", 0x93,
          [ header ]( SdrWaveform& w ) {
              header( w );
              w.Write( 0x12 );
              // The refused ID MSB 0xFC gets no frame, so the expected list stops at the entry
              // address.
              w.Write( 0xFC );
          },
          { "R-START", "ADDRESS", "DATA", "ADDRESS", "STOP" }, 0 },
        { "SETROUTE start-transaction count 0xFC", 0x96,
          [ header ]( SdrWaveform& w ) {
              header( w );
              w.Write( 0x12 );
              w.Write( 0x34 );
              w.Write( 0xFC );
          },
          { "R-START", "ADDRESS", "DATA", "ADDRESS", "DATA", "STOP" }, 0 },
        // The repeated START gets no frame; the SDR machine, idle, takes the address as a stray byte.
        { "SETROUTE repeated START within an entry", 0x96,
          [ header ]( SdrWaveform& w ) {
              header( w );
              w.Write( 0x12 );
              // A repeated START after the ID byte, where the start-transaction count belongs.
              w.Start();
              w.Address( 0x31, false );
          },
          { "R-START", "ADDRESS", "DATA", "ADDRESS", "DATA", "STOP" }, 0 },
    };
    for( const BrokenCase& c : cases )
        ExpectBroken( c );
}

// After the last entry an HDR exit pattern reaches the decoder once more and is refused.
TEST( EntryListCcc, PatternAfterTheListIsMarked )
{
    // Both commands, each with one complete entry, then an HDR exit pattern instead of a STOP.
    for( const EntryCommand* command : { &cSetbrgtgt, &cSetroute } )
    {
        SCOPED_TRACE( command->name );
        SdrWaveform wave = EntryTraffic( *command, 1, { { 0x09 << 1, 0x12, 0x34 } } );
        // The X marker must fall after the last entry byte and no later than the pattern's last
        // SCL rise, which ties it to the pattern.
        const U64 lastByte = wave.LastSclRise();
        wave.HdrExitPattern();
        const U64 pattern = wave.LastSclRise();
        wave.Stop();
        wave.Idle();
        const DecodeResult result = DecodeAs( wave, V1_2 );

        std::vector<Expected> frames = EntryFrames( *command, 1, { { 0x09 << 1, 0x12, 0x34 } } );
        frames.push_back( Condition( "STOP" ) );
        ExpectFrames( result, frames );
        const std::vector<U64> errors = MarkerSamples( result, AnalyzerResults::X );
        ASSERT_EQ( errors.size(), 1u );
        EXPECT_GT( errors[ 0 ], lastByte );
        EXPECT_LE( errors[ 0 ], pattern );
    }
}

// Each case stops at the first refused byte: 0xFD lands on the ID MSB for SETBRGTGT and, after the
// extra 0x34, on the start-transaction count for SETROUTE.
TEST( EntryListCcc, LogLinesAreWrittenAsTheyStand )
{
    const struct
    {
        const EntryCommand& command;
        std::vector<std::string> lines;
    } cases[] = {
        { cSetbrgtgt,
          { "[InitializeAnalyzer] D SETBRGTGT - Resetting Direct SETBRGTGT state.",
            "[CheckEvent] D SETBRGTGT - Idle - Received START.",
            "[CheckEvent] D SETBRGTGT - Idle - Next event is a Full byte different to 0x7E.",
            "[CheckEvent] D SETBRGTGT - DecTargetAddres - Received FullByte.",
            "[CheckEvent] D SETBRGTGT - Count - Received FullByte.",
            "[CheckEvent] D SETBRGTGT - DecDynamicAddress - Received FullByte.",
            "[CheckEvent] D SETBRGTGT - DecIdMsb - Error. ID MSB expected but received 0x7E" } },
        { cSetroute,
          { "[InitializeAnalyzer] D SETROUTE - Resetting Direct SETROUTE state.",
            "[CheckEvent] D SETROUTE - Idle - Received START.",
            "[CheckEvent] D SETROUTE - Idle - Next event is a Full byte different to 0x7E..",
            "[CheckEvent] D SETROUTE - DecTargetAddres - Received FullByte.",
            "[CheckEvent] D SETROUTE - Count - Received FullByte.",
            "[CheckEvent] D SETROUTE - DecDynamicAddress - Received FullByte.",
            "[CheckEvent] D SETROUTE - DecId - Received FullByte.",
            "[CheckEvent] D SETROUTE - DecStartTransCount - Error. DecStartTransCount expected but received "
            "0x7E." } },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.command.name );
        // Count 1 with no entries; the entry bytes are written below so that each command reaches
        // its own step.
        SdrWaveform wave = EntryTraffic( c.command, 1, {} );
        wave.Write( 0x12 );
        if( &c.command == &cSetroute )
            wave.Write( 0x34 );
        wave.Write( 0xFD );
        StopBus( wave );
        // Only the decoder's lines are compared, verbatim, including the doubled period and the
        // step names as they are written.
        EXPECT_EQ( DecoderLines( DecodeLog( wave, "1.1" ) ), c.lines );
    }
}

// The error line of each step that can be reached, written as it stands: the decoder's last line.
TEST( EntryListCcc, ErrorLinesAreWrittenAsTheyStand )
{
    // How much valid traffic comes before the bytes of a case.
    enum Before
    {
        Nothing,
        TargetAddress, // a repeated START and the target address
        CountOfOne     // and then a count of 1
    };
    const struct
    {
        const char* name;
        U8 code;
        Before before;
        std::vector<U8> bytes;
        // Optional event after the bytes, called through the member pointer; nullptr sends none.
        void ( SdrWaveform::*end )();
        std::string line;
    } cases[] = {
        { "SETBRGTGT without repeated START", 0x93, Nothing, { 0x60 }, nullptr,
          "[CheckEvent] D SETBRGTGT - Idle - Error. Start condition expected but it was not received." },
        { "SETBRGTGT repeated START at the count", 0x93, TargetAddress, {}, &SdrWaveform::Start,
          "[CheckEvent] D SETBRGTGT - Count - Error." },
        { "SETBRGTGT dynamic address 0xFC", 0x93, CountOfOne, { 0xFC }, nullptr,
          "[CheckEvent] D SETBRGTGT - DecDynamicAddress - Error. Target address expected but received 0x7E." },
        { "SETBRGTGT repeated START at the ID MSB", 0x93, CountOfOne, { 0x12 }, &SdrWaveform::Start,
          "[CheckEvent] D SETBRGTGT - DecIdMsb - Error." },
        { "SETBRGTGT ID LSB 0xFD", 0x93, CountOfOne, { 0x12, 0x34, 0xFD }, nullptr,
          "[CheckEvent] D SETBRGTGT - DecIdLsb - Error. ID LSB expected but received 0x7E." },
        { "SETBRGTGT pattern after the list", 0x93, CountOfOne, { 0x12, 0x34, 0x56 }, &SdrWaveform::HdrExitPattern,
          "[CheckEvent] D SETBRGTGT - DecIdLsb - Error." },
        { "SETROUTE without repeated START", 0x96, Nothing, { 0x01 }, nullptr,
          "[CheckEvent] D SETROUTE - Idle - Error. Start condition expected but it was not received." },
        { "SETROUTE ID 0xFC", 0x96, CountOfOne, { 0x12, 0xFC }, nullptr,
          "[CheckEvent] D SETROUTE - DecId - Error. ID expected but received 0x7E." },
        { "SETROUTE restart pattern at the start-transaction count", 0x96, CountOfOne, { 0x12, 0x34 },
          &SdrWaveform::HdrRestartPattern, "[CheckEvent] D SETROUTE - DecStartTransCount - Error." },
        { "SETROUTE pattern after the list", 0x96, CountOfOne, { 0x12, 0x34, 0x56 }, &SdrWaveform::HdrExitPattern,
          "[CheckEvent] D SETROUTE - DecStartTransCount - Error." },
    };
    // The pattern rows send a full entry after a count of 1, and the error is logged under the
    // entry's last step, so the decoder still sits in that step when the pattern arrives.
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.name );
        SdrWaveform wave = Command( c.code );
        if( c.before != Nothing )
        {
            wave.Start();
            wave.Address( 0x30, false );
        }
        if( c.before == CountOfOne )
            wave.Write( 0x01 );
        for( U8 byte : c.bytes )
            wave.Write( byte );
        if( c.end )
            ( wave.*c.end )();
        // Every case ends with a STOP and idle time; only the final decoder line under version 1.2
        // is checked.
        wave.Stop();
        wave.Idle();
        ExpectLastDecoderLine( wave, "1.2", c.line );
    }
}
}
