// The direct exchange-timing CCCs under every version, end to end: SETXTIME (per target a
// sub-command of any value and at most one data byte) and GETXTIME (per target exactly four
// bytes the target returns). The broadcast SETXTIME is with the other optional-byte commands.
#include "CCCPayloadExpect.h"

namespace
{
using namespace ccctest;

const U8 cSetxtime = 0x98;
const U8 cGetxtime = 0x99;

Expected SubCommand( U8 value )
{
    return Written( value, Texts( value, "SUB CMD", "Sub-Command Byte:" ) );
}
Expected Data( U8 value )
{
    return Written( value, Texts( value, "DATA", "Data:" ) );
}

// The four reply bytes: supported modes, state, frequency, inaccuracy.
const U8 cReply[] = { 0x0F, 0x81, 0x3C, 0x05 };

// Reply byte `i` as shown; `more`: its T-bit offers more data.
Expected ReplyByte( int i, bool more )
{
    const U8 v = cReply[ i ];
    switch( i )
    {
    case 0:
        return Returned( v, more, { Hex( v ), V( v ), "SMB BIT:" + Bits( v ), "Supported Modes Bits:" + Bits( v ) } );
    case 1:
        return Returned( v, more, { Hex( v ), V( v ), "S-BYT" + V( v ), "State Byte Bits:" + Bits( v ) } );
    case 2:
        return Returned( v, more, Texts( v, "F-BYT", "Frequency Byte:" ) );
    default:
        return Returned( v, more, Texts( v, "I-BYT", "Inaccuracy Byte:" ) );
    }
}
// The whole reply; the last byte ends the data.
std::vector<Expected> Reply()
{
    return { ReplyByte( 0, true ), ReplyByte( 1, true ), ReplyByte( 2, true ), ReplyByte( 3, false ) };
}
void SendReply( SdrWaveform& wave )
{
    for( int i = 0; i < 4; ++i )
        wave.Read( cReply[ i ], i < 3 );
}

// Two targets: one with a sub-command alone (0xFC is a value like any other), one with a data
// byte as well.
TEST( ExchangeTiming, SetxtimeTargetsWithAndWithoutData )
{
    for( Version version : { V1_0, V1_1_1 } )
    {
        SCOPED_TRACE( version );
        SdrWaveform wave = Command( cSetxtime );
        wave.Start();
        wave.Address( 0x30, false );
        wave.Write( 0xFC );
        wave.Start();
        wave.Address( 0x31, false );
        wave.Write( 0xDF );
        wave.Write( 0x12 );
        StopBus( wave );
        const DecodeResult result = DecodeAs( wave, version );

        std::vector<Expected> frames = CommandHeader();
        Append( frames, { Condition( "R-START" ), Target( 0x30, false ), SubCommand( 0xFC ), Condition( "R-START" ),
                          Target( 0x31, false ), SubCommand( 0xDF ), Data( 0x12 ), Condition( "STOP" ) } );
        ExpectFrames( result, frames );
        EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
    }
}

TEST( ExchangeTiming, GetxtimeReturnsFourBytesPerTarget )
{
    for( Version version : { V1_0, V1_2 } )
    {
        SCOPED_TRACE( version );
        SdrWaveform wave = Command( cGetxtime );
        std::vector<Expected> frames = CommandHeader();
        for( U8 target : { 0x30, 0x31 } )
        {
            wave.Start();
            wave.Address( target, true );
            SendReply( wave );
            Append( frames, { Condition( "R-START" ), Target( target, true ) } );
            Append( frames, Reply() );
        }
        StopBus( wave );
        frames.push_back( Condition( "STOP" ) );
        const DecodeResult result = DecodeAs( wave, version );
        ExpectFrames( result, frames );
        EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
    }
}

// A reply ended early is left waiting for its next byte: a STOP ends the command without an
// error, anything else is one.
TEST( ExchangeTiming, GetxtimeReplyEndedEarly )
{
    SdrWaveform wave = Command( cGetxtime );
    wave.Start();
    wave.Address( 0x30, true );
    wave.Read( cReply[ 0 ], false );
    StopBus( wave );
    const DecodeResult result = DecodeAs( wave );

    std::vector<Expected> frames = CommandHeader();
    Append( frames, { Condition( "R-START" ), Target( 0x30, true ), ReplyByte( 0, false ), Condition( "STOP" ) } );
    ExpectFrames( result, frames );
    EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
}

TEST( ExchangeTiming, UnexpectedEventIsMarked )
{
    const BrokenCase cases[] = {
        // The second data byte follows with its ninth bit; refused at the first, it is a stray
        // byte to the idle SDR machine.
        { "SETXTIME: two data bytes",
          cSetxtime,
          []( SdrWaveform& w ) {
              w.Start();
              w.Address( 0x30, false );
              w.Write( 0xDF );
              w.Write( 0x01 );
              w.Write( 0x02 );
          },
          { "R-START", "ADDRESS", "DATA", "DATA", "DATA", "STOP" },
          6 },
        // Only a byte may follow a repeated START; the pattern is the SDR machine's.
        { "SETXTIME: a pattern after the repeated START",
          cSetxtime,
          []( SdrWaveform& w ) {
              w.Start();
              w.HdrExitPattern();
          },
          { "R-START", "HDR EXIT", "STOP" },
          3 },
        { "GETXTIME: reply byte 0xFD",
          cGetxtime,
          []( SdrWaveform& w ) {
              w.Start();
              w.Address( 0x30, true );
              w.Read( 0x0F, true );
              w.Read( 0xFD, true );
          },
          { "R-START", "ADDRESS", "DATA", "STOP" },
          0 },
        // A fifth byte is read with eight bits; the X stands at the fourth.
        { "GETXTIME: a fifth byte",
          cGetxtime,
          []( SdrWaveform& w ) {
              w.Start();
              w.Address( 0x30, true );
              for( U8 value : { 0x0F, 0x81, 0x3C, 0x05, 0x06 } )
                  w.Read( value, true );
          },
          { "R-START", "ADDRESS", "DATA", "DATA", "DATA", "DATA", "DATA", "STOP" },
          8 },
    };
    for( const BrokenCase& c : cases )
        ExpectBroken( c );
}
}
