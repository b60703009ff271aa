// Broadcast CCCs with at most one data byte, end to end: ENEC, DISEC and ENTTM carry one byte
// the controller writes; ENTAS0..3, RSTDAA, SETAASA and RSTGRPA carry none and end at a
// repeated START or STOP.
#include "CCCExpect.h"

namespace
{
using namespace ccctest;

struct OneByteCase
{
    U8 code;
    U8 value;
    bool goodParity;
    std::vector<std::string> bubbles;
};

TEST( BroadcastCcc, OneByteCommandsShowTheirByteWithParity )
{
    const OneByteCase cases[] = {
        { 0x00, 0x0B, true,
          { Hex( 0x0B ), V( 0x0B ), "ENBC EVT:" + Bits( 0x0B ),
            "Enable Target Events Byte:" + Bits( 0x0B ) + " + Parity ODD" } },
        // ENEC and DISEC take 0xFD as the events byte; a wrong T-bit shows, nothing more.
        { 0x00, 0xFD, false,
          { Hex( 0xFD ), V( 0xFD ), "ENBC EVT:" + Bits( 0xFD ),
            "Enable Target Events Byte:" + Bits( 0xFD ) + " + Parity EVEN" } },
        { 0x01, 0x08, true,
          { Hex( 0x08 ), V( 0x08 ), "DIS BCEVT:" + Bits( 0x08 ),
            "Disable Target Event Bits:" + Bits( 0x08 ) + " + Parity ODD" } },
        { 0x01, 0xFC, true,
          { Hex( 0xFC ), V( 0xFC ), "DIS BCEVT:" + Bits( 0xFC ),
            "Disable Target Event Bits:" + Bits( 0xFC ) + " + Parity EVEN" } },
        { 0x0B, 0x01, true, { Hex( 0x01 ), V( 0x01 ), "TEST MODE" + V( 0x01 ), "Test Mode:" + V( 0x01 ) } },
    };
    for( const OneByteCase& c : cases )
    {
        SCOPED_TRACE( "code " + Hex( c.code ) + " byte " + Hex( c.value ) );
        SdrWaveform wave = Command( c.code );
        wave.Write( c.value, c.goodParity );
        StopBus( wave );
        const DecodeResult result = DecodeAs( wave );

        std::vector<Expected> frames = CommandHeader();
        const bool tBit = SdrWaveform::OddParityBit( c.value ) == ( c.goodParity ? 1 : 0 );
        frames.push_back( Byte( "DATA", c.value, Role::Parity, tBit, c.bubbles ) );
        frames.push_back( Condition( "STOP" ) );
        ExpectFrames( result, frames );
        EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
    }
}

// What breaks a one-byte command: an X marker at the event, no frame for it.
TEST( BroadcastCcc, UnexpectedEventIsMarkedAndGetsNoFrame )
{
    const BrokenCase cases[] = {
        { "ENTTM refuses the broadcast address", 0x0B, []( SdrWaveform& w ) { w.Write( 0xFD ); }, { "STOP" }, 0 },
        { "ENTTM without its byte", 0x0B,
          []( SdrWaveform& w ) {
              w.Start();
              w.Address( 0x50, false );
          },
          { "DATA", "STOP" }, 0 },
        { "ENEC without its byte", 0x00,
          []( SdrWaveform& w ) {
              w.Start();
              w.Address( 0x50, false );
          },
          { "DATA", "STOP" }, 0 },
        { "RSTDAA with a byte", 0x06, []( SdrWaveform& w ) { w.Write( 0x33 ); }, { "STOP" }, 0 },
        { "SETAASA with a byte", 0x29, []( SdrWaveform& w ) { w.Write( 0x33 ); }, { "STOP" }, 0 },
        // The next transfer commits the marker.
        { "ENTAS2 with an HDR restart", 0x04,
          []( SdrWaveform& w ) {
              w.HdrRestartPattern();
              w.Idle();
              w.Start();
              w.Address( 0x50, false );
              w.Write( 0x11 );
          },
          { "R-START", "ADDRESS", "DATA", "STOP" }, 0 },
    };
    for( const BrokenCase& c : cases )
        ExpectBroken( c );
}

// A repeated START after ENTTM's code: the X stands at it, and the address after it is a
// stray byte to the idle SDR machine.
TEST( BroadcastCcc, MissingByteMarksTheRepeatedStart )
{
    SdrWaveform wave = Command( 0x0B );
    wave.Start();
    const U64 restart = wave.LastCondition();
    wave.Address( 0x50, false );
    StopBus( wave );
    const DecodeResult result = DecodeAs( wave );

    std::vector<Expected> frames = CommandHeader();
    frames.push_back( Byte( "DATA", 0xA0, Role::AckNack, false,
                            { Hex( 0xA0 ), V( 0xA0 ), "Unk. B. " + V( 0xA0 ), "Unknown Byte - " + V( 0xA0 ) + " + ACK" } ) );
    frames.push_back( Condition( "STOP" ) );
    ExpectFrames( result, frames );
    EXPECT_EQ( MarkerSamples( result, AnalyzerResults::X ), std::vector<U64>{ restart } );
}

// The error is the last thing on the bus: its marker is committed all the same.
TEST( BroadcastCcc, ErrorAtTheEndOfTheCaptureKeepsItsMarker )
{
    SdrWaveform wave = Command( 0x0B );
    wave.Start();
    const U64 restart = wave.LastCondition();
    const DecodeResult result = DecodeAs( wave );
    EXPECT_EQ( MarkerSamples( result, AnalyzerResults::X ), std::vector<U64>{ restart } );
}

// The command is over after ENEC's byte, but an HDR exit pattern right after it still reaches
// the decoder, which refuses it: no "HDR EXIT" frame.
TEST( BroadcastCcc, PatternAfterTheByteIsRefusedByTheDecoder )
{
    SdrWaveform wave = Command( 0x00 );
    wave.Write( 0x0B );
    ExpectMarkedPattern( wave, &SdrWaveform::HdrExitPattern, []( SdrWaveform& ) {},
                         { "START", "I3C BC ADDR", "CCC CMD", "DATA", "STOP" } );
}

// ENTAS0..3, RSTDAA, SETAASA and RSTGRPA end at the repeated START, which the decoder takes;
// the SDR machine decodes the address after it as a private transfer.
TEST( BroadcastCcc, CommandsWithoutPayloadEndAtTheRepeatedStart )
{
    for( U8 code : { 0x02, 0x03, 0x04, 0x05, 0x06, 0x29, 0x2C } )
    {
        SCOPED_TRACE( "code " + Hex( code ) );
        SdrWaveform wave = Command( code );
        wave.Start();
        const U64 restart = wave.LastCondition();
        wave.Address( 0x50, true );
        wave.Read( 0x5A, false );
        StopBus( wave );
        const DecodeResult result = DecodeAs( wave );

        std::vector<Expected> frames = CommandHeader();
        frames.push_back( Condition( "R-START" ) );
        frames.push_back( Target( 0x50, true ) );
        frames.push_back( Byte( "DATA", 0x5A, Role::EndOfData, false,
                                { Hex( 0x5A ), V( 0x5A ), "D" + V( 0x5A ) + "-EOD", "DATA " + V( 0x5A ) + " - T-bit: EOD" } ) );
        frames.push_back( Condition( "STOP" ) );
        ExpectFrames( result, frames );
        EXPECT_EQ( U64( result.frames[ 3 ].mStartingSampleInclusive ), restart );
        EXPECT_EQ( MarkerSamples( result, AnalyzerResults::Start ).back(), restart );
        EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
    }
}

// SETAASA and RSTGRPA exist from I3C 1.1 on: under 1.0 their codes are generic, so a byte after
// the code is generic data instead of an error.
TEST( BroadcastCcc, SetaasaAndRstgrpaDecodeFromVersion1_1 )
{
    for( U8 code : { 0x29, 0x2C } )
        for( Version version : { V1_0, V1_1, V1_2 } )
        {
            SCOPED_TRACE( "code " + Hex( code ) + " version " + std::to_string( version ) );
            SdrWaveform wave = Command( code );
            wave.Write( 0x33 );
            StopBus( wave );
            const DecodeResult result = DecodeAs( wave, version );

            const bool generic = version == V1_0;
            std::vector<std::string> types{ "START", "I3C BC ADDR", "CCC CMD" };
            if( generic )
                types.push_back( "DATA" );
            types.push_back( "STOP" );
            ASSERT_EQ( TypeNames( result ), types );
            if( generic )
            {
                EXPECT_EQ( result.bubbles[ 3 ].back(), "Generic Data " + V( 0x33 ) );
            }
            EXPECT_EQ( MarkerSamples( result, AnalyzerResults::X ).size(), generic ? 0u : 1u );
        }
}
}
