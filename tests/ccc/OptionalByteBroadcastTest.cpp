// Broadcast CCCs of one byte and an optional second one, end to end: ENDXFER and SETBUSCON
// (from 1.1), which refuse 0xFC and 0xFD, and SETXTIME, which takes any value. Whatever follows
// the second byte is the SDR machine's.
#include "CCCPayloadExpect.h"

namespace
{
using namespace ccctest;

struct OptionalByteCommand
{
    const char* name;
    U8 code;
    std::function<std::vector<std::string>( U8 )> first;
    std::function<std::vector<std::string>( U8 )> second;
    bool refusesBroadcast; // 0xFC and 0xFD are refused in both bytes
};

const OptionalByteCommand cCommands[] = {
    { "ENDXFER", 0x12, []( U8 v ) { return Texts( v, "DEF BYT", "Defining Byte:" ); },
      []( U8 v ) { return Texts( v, "DATA ", "Data byte:" ); }, true },
    { "SETBUSCON", 0x0C, []( U8 v ) { return Texts( v, "CTX", "Context byte:" ); },
      []( U8 v ) { return Texts( v, "OPT", "Optional byte:" ); }, true },
    { "SETXTIME", 0x28, []( U8 v ) { return Texts( v, "SUB CMD", "Sub-Command Byte:" ); },
      []( U8 v ) { return Texts( v, "DATA", "Data:" ); }, false },
};

// The bus after the code, and the frames it gives after the "CCC CMD" frame, up to the STOP.
struct Traffic
{
    const char* name;
    std::function<void( SdrWaveform& )> bus;
    std::function<std::vector<Expected>( const OptionalByteCommand& )> frames;
};

const Traffic cTraffic[] = {
    { "first byte only", []( SdrWaveform& w ) { w.Write( 0x01 ); },
      []( const OptionalByteCommand& c ) { return std::vector<Expected>{ Written( 0x01, c.first( 0x01 ) ) }; } },
    { "both bytes",
      []( SdrWaveform& w ) {
          w.Write( 0x01 );
          w.Write( 0x5A );
      },
      []( const OptionalByteCommand& c ) {
          return std::vector<Expected>{ Written( 0x01, c.first( 0x01 ) ), Written( 0x5A, c.second( 0x5A ) ) };
      } },
    // A third byte is a new address header: 0x22 is address 0x11, written, its parity bit a NACK.
    { "a third byte",
      []( SdrWaveform& w ) {
          w.Write( 0x01 );
          w.Write( 0x5A );
          w.Write( 0x22 );
      },
      []( const OptionalByteCommand& c ) {
          return std::vector<Expected>{ Written( 0x01, c.first( 0x01 ) ), Written( 0x5A, c.second( 0x5A ) ),
                                        Target( 0x11, false, false ) };
      } },
    { "a private write after a repeated START",
      []( SdrWaveform& w ) {
          w.Write( 0x01 );
          w.Start();
          w.Address( 0x50, false );
          w.Write( 0x33 );
      },
      []( const OptionalByteCommand& c ) {
          return std::vector<Expected>{ Written( 0x01, c.first( 0x01 ) ), Condition( "R-START" ), Target( 0x50, false ),
                                        PrivateWrite( 0x33 ) };
      } },
};

TEST( OptionalByteBroadcast, FirstByteAloneOrWithTheSecond )
{
    for( const OptionalByteCommand& command : cCommands )
        for( const Traffic& traffic : cTraffic )
        {
            SCOPED_TRACE( std::string( command.name ) + ": " + traffic.name );
            SdrWaveform wave = Command( command.code );
            traffic.bus( wave );
            StopBus( wave );
            const DecodeResult result = DecodeAs( wave, V1_1 );

            std::vector<Expected> frames = CommandHeader();
            Append( frames, traffic.frames( command ) );
            frames.push_back( Condition( "STOP" ) );
            ExpectFrames( result, frames );
            EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
        }
}

// ENDXFER and SETBUSCON refuse the broadcast address in either byte; SETXTIME shows it.
TEST( OptionalByteBroadcast, BroadcastAddressAsAByte )
{
    for( const OptionalByteCommand& command : cCommands )
    {
        SCOPED_TRACE( command.name );
        if( command.refusesBroadcast )
        {
            ExpectBroken(
                { "0xFC as first byte", command.code, []( SdrWaveform& w ) { w.Write( 0xFC ); }, { "STOP" }, 0 } );
            ExpectBroken( { "0xFD as second byte",
                            command.code,
                            []( SdrWaveform& w ) {
                                w.Write( 0x01 );
                                w.Write( 0xFD );
                            },
                            { "DATA", "STOP" },
                            0 } );
            continue;
        }
        SdrWaveform wave = Command( command.code );
        wave.Write( 0xFC );
        wave.Write( 0xFD );
        StopBus( wave );
        std::vector<Expected> frames = CommandHeader();
        Append( frames, { Written( 0xFC, command.first( 0xFC ) ), Written( 0xFD, command.second( 0xFD ) ),
                          Condition( "STOP" ) } );
        ExpectFrames( DecodeAs( wave ), frames );
    }
}

// A pattern after the first byte: ENDXFER and SETBUSCON mark the byte before it and leave the
// pattern to the SDR machine; SETXTIME ends at the byte, so an HDR exit comes back to it and is
// marked without a frame of its own, while a target reset ends the command cleanly.
TEST( OptionalByteBroadcast, PatternAfterTheFirstByte )
{
    struct Case
    {
        U8 code;
        bool targetReset;
        std::vector<std::string> typesAfterCode;
        bool markAtByte; // else at the pattern; no mark without X
        bool marked;
    };
    const Case cases[] = {
        { 0x12, false, { "DATA", "HDR EXIT", "STOP" }, true, true },
        { 0x0C, false, { "DATA", "HDR EXIT", "STOP" }, true, true },
        { 0x12, true, { "DATA", "TARGET RESET", "R-START", "STOP" }, true, true },
        { 0x28, false, { "DATA", "STOP" }, false, true },
        { 0x28, true, { "DATA", "TARGET RESET", "R-START", "STOP" }, false, false },
    };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( Hex( c.code ) + ( c.targetReset ? " target reset" : " HDR exit" ) );
        SdrWaveform wave = Command( c.code );
        wave.Write( 0x01 );
        const U64 byteEnd = wave.LastSclRise();
        if( c.targetReset )
            wave.TargetResetPattern();
        else
            wave.HdrExitPattern();
        const U64 patternEnd = wave.LastSclRise();
        if( c.targetReset )
            wave.Start(); // the repeated START that a target reset ends with
        wave.Stop();
        wave.Idle();
        const DecodeResult result = DecodeAs( wave );

        std::vector<std::string> types{ "START", "I3C BC ADDR", "CCC CMD" };
        types.insert( types.end(), c.typesAfterCode.begin(), c.typesAfterCode.end() );
        ASSERT_EQ( TypeNames( result ), types );
        const std::vector<U64> errors = MarkerSamples( result, AnalyzerResults::X );
        ASSERT_EQ( errors.size(), c.marked ? 1u : 0u );
        if( !c.marked )
            continue;
        if( c.markAtByte )
        {
            EXPECT_EQ( errors[ 0 ], U64( result.frames[ 3 ].mStartingSampleInclusive ) );
        }
        else
        {
            EXPECT_GT( errors[ 0 ], byteEnd );
            EXPECT_LT( errors[ 0 ], patternEnd );
        }
    }
}

// A repeated START where the first byte belongs: marked; the address after it is a stray byte.
TEST( OptionalByteBroadcast, RepeatedStartInsteadOfTheFirstByte )
{
    for( const OptionalByteCommand& command : cCommands )
        ExpectBroken( { command.name,
                        command.code,
                        []( SdrWaveform& w ) {
                            w.Start();
                            w.Address( 0x50, false );
                        },
                        { "DATA", "STOP" },
                        0 } );
}

// ENDXFER and SETBUSCON exist from I3C 1.1 on; under 1.0 their bytes are generic data.
// SETXTIME is decoded under every version.
TEST( OptionalByteBroadcast, Version1_0 )
{
    for( const OptionalByteCommand& command : cCommands )
    {
        SCOPED_TRACE( command.name );
        SdrWaveform wave = Command( command.code );
        wave.Write( 0x01 );
        wave.Write( 0x5A );
        StopBus( wave );
        const DecodeResult result = DecodeAs( wave, V1_0 );

        ASSERT_EQ( result.bubbles.size(), 6u );
        const bool generic = command.refusesBroadcast;
        EXPECT_EQ( result.bubbles[ 3 ].back(), generic ? "Generic Data " + V( 0x01 ) : command.first( 0x01 ).back() );
        EXPECT_EQ( result.bubbles[ 4 ].back(), generic ? "Generic Data " + V( 0x5A ) : command.second( 0x5A ).back() );
    }
}
}
