// RSTACT (from 1.1), end to end: the broadcast form's defining byte, and the direct form's
// defining byte and targets, where a read address is followed by the byte the target returns.
// From 1.2 on the command must end with the target reset pattern.
#include "CCCPayloadExpect.h"

namespace
{
using namespace ccctest;

const U8 cBroadcast = 0x2A;
const U8 cDirect = 0x9A;

Expected BroadcastDefiningByte( U8 value )
{
    return Written( value, { Hex( value ), "DB" + V( value ), "DEF BYT" + V( value ), "Defining Byte:" + V( value ) } );
}
Expected DirectDefiningByte( U8 value )
{
    return Written( value, Texts( value, "DEF BYT", "Defining Byte:" ) );
}
Expected ReturnedData( U8 value )
{
    return Returned( value, false, Texts( value, "RET DAT", "Returned Data:" ) );
}

// How the command ends: a STOP, or the target reset pattern (its repeated START and STOP after it).
void End( SdrWaveform& wave, bool targetReset )
{
    if( !targetReset )
    {
        StopBus( wave );
        return;
    }
    wave.TargetResetPattern();
    wave.Start();
    wave.Stop();
    wave.Idle();
}
std::vector<Expected> EndFrames( bool targetReset )
{
    if( !targetReset )
        return { Condition( "STOP" ) };
    return { TypeOnly( "TARGET RESET" ), Condition( "R-START" ), Condition( "STOP" ) };
}

struct EndCase
{
    Version version;
    bool targetReset;
    bool marked; // only 1.2 insists on the target reset
};
const EndCase cEnds[] = {
    { V1_1, false, false },
    { V1_1_1, true, false },
    { V1_2, true, false },
    { V1_2, false, true },
};

TEST( Rstact, BroadcastDefiningByteAndItsEnd )
{
    for( const EndCase& c : cEnds )
    {
        SCOPED_TRACE( std::to_string( c.version ) + ( c.targetReset ? " target reset" : " STOP" ) );
        SdrWaveform wave = Command( cBroadcast );
        wave.Write( 0x02 );
        End( wave, c.targetReset );
        const DecodeResult result = DecodeAs( wave, c.version );

        std::vector<Expected> frames = CommandHeader();
        frames.push_back( BroadcastDefiningByte( 0x02 ) );
        Append( frames, EndFrames( c.targetReset ) );
        ExpectFrames( result, frames );
        const std::vector<U64> marked = MarkerSamples( result, AnalyzerResults::X );
        EXPECT_EQ( marked, c.marked ? std::vector<U64>{ U64( result.frames[ 3 ].mStartingSampleInclusive ) }
                                    : std::vector<U64>{} );
    }
}

// Writes only select targets; the last one ends the command as the version wants it.
TEST( Rstact, DirectWritesToTargetsAndTheirEnd )
{
    for( const EndCase& c : cEnds )
    {
        SCOPED_TRACE( std::to_string( c.version ) + ( c.targetReset ? " target reset" : " STOP" ) );
        SdrWaveform wave = Command( cDirect );
        wave.Write( 0x81 );
        for( U8 target : { 0x30, 0x31 } )
        {
            wave.Start();
            wave.Address( target, false );
        }
        End( wave, c.targetReset );
        const DecodeResult result = DecodeAs( wave, c.version );

        std::vector<Expected> frames = CommandHeader();
        frames.push_back( DirectDefiningByte( 0x81 ) );
        for( U8 target : { 0x30, 0x31 } )
            Append( frames, { Condition( "R-START" ), Target( target, false ) } );
        Append( frames, EndFrames( c.targetReset ) );
        ExpectFrames( result, frames );
        const std::vector<U64> marked = MarkerSamples( result, AnalyzerResults::X );
        EXPECT_EQ( marked, c.marked ? std::vector<U64>{ U64( result.frames[ 7 ].mStartingSampleInclusive ) }
                                    : std::vector<U64>{} );
    }
}

// A read address is followed by the target's byte, whatever the defining byte (0xFD here) says;
// a write to another target may follow.
TEST( Rstact, DirectReadReturnsAByte )
{
    SdrWaveform wave = Command( cDirect );
    wave.Write( 0xFD );
    wave.Start();
    wave.Address( 0x30, true );
    wave.Read( 0x5A, false );
    wave.Start();
    wave.Address( 0x31, false );
    StopBus( wave );
    const DecodeResult result = DecodeAs( wave, V1_1_1 );

    std::vector<Expected> frames = CommandHeader();
    Append( frames, { DirectDefiningByte( 0xFD ), Condition( "R-START" ), Target( 0x30, true ), ReturnedData( 0x5A ),
                      Condition( "R-START" ), Target( 0x31, false ), Condition( "STOP" ) } );
    ExpectFrames( result, frames );
    EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
}

TEST( Rstact, UnexpectedEventIsMarked )
{
    const BrokenCase cases[] = {
        { "broadcast: a repeated START instead of the defining byte",
          cBroadcast,
          []( SdrWaveform& w ) {
              w.Start();
              w.Address( 0x30, false );
          },
          { "DATA", "STOP" },
          0 },
        // After the defining byte only a repeated START may come; a byte is read with eight bits.
        { "direct: a byte right after the defining byte",
          cDirect,
          []( SdrWaveform& w ) {
              w.Write( 0x81 );
              w.Write( 0x33 );
          },
          { "DATA", "STOP" },
          0 },
        { "direct: a byte after a write address",
          cDirect,
          []( SdrWaveform& w ) {
              w.Write( 0x81 );
              w.Start();
              w.Address( 0x30, false );
              w.Write( 0x33 );
          },
          { "DATA", "R-START", "ADDRESS", "DATA", "STOP" },
          5 },
        // The repeated START gets no frame; the address after it is a stray byte.
        { "direct: a repeated START where the returned byte belongs",
          cDirect,
          []( SdrWaveform& w ) {
              w.Write( 0x81 );
              w.Start();
              w.Address( 0x30, true );
              w.Start();
              w.Address( 0x31, false );
          },
          { "DATA", "R-START", "ADDRESS", "DATA", "STOP" },
          0 },
        { "direct: returned byte 0xFC",
          cDirect,
          []( SdrWaveform& w ) {
              w.Write( 0x81 );
              w.Start();
              w.Address( 0x30, true );
              w.Read( 0xFC, false );
          },
          { "DATA", "R-START", "ADDRESS", "STOP" },
          0 },
    };
    for( const BrokenCase& c : cases )
        ExpectBroken( c, V1_1 );
}

// After a target, a repeated START and the broadcast address end the command.
TEST( Rstact, BroadcastAddressAfterATargetEndsTheDirectForm )
{
    SdrWaveform wave = Command( cDirect );
    wave.Write( 0x81 );
    wave.Start();
    wave.Address( 0x30, false );
    wave.Start();
    wave.Address( 0x7E, true );
    StopBus( wave );
    const DecodeResult result = DecodeAs( wave, V1_2 );

    std::vector<Expected> frames = CommandHeader();
    Append( frames, { DirectDefiningByte( 0x81 ), Condition( "R-START" ), Target( 0x30, false ), Condition( "R-START" ),
                      Broadcast( true ), Condition( "STOP" ) } );
    ExpectFrames( result, frames );
    EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
}

TEST( Rstact, Version1_0IsGeneric )
{
    for( U8 code : { cBroadcast, cDirect } )
    {
        SCOPED_TRACE( Hex( code ) );
        SdrWaveform wave = Command( code );
        wave.Write( 0x02 );
        StopBus( wave );
        const DecodeResult result = DecodeAs( wave, V1_0 );
        ASSERT_EQ( result.bubbles.size(), 5u );
        EXPECT_EQ( result.bubbles[ 3 ].back(), "Generic Data " + V( 0x02 ) );
    }
}
}
