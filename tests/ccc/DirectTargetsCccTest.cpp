// Direct CCCs that name their targets and carry nothing else, end to end: ENTAS0..3, RSTDAA
// (only its first target is its own) and RSTGRPA (from 1.1; takes a target without a repeated
// START too).
#include "CCCExpect.h"

namespace
{
using namespace ccctest;

// The command, then per target a repeated START (unless left out) and its write address.
SdrWaveform Targets( U8 code, std::vector<U8> addresses, bool firstWithoutRestart = false )
{
    SdrWaveform wave = Command( code );
    for( size_t i = 0; i < addresses.size(); ++i )
    {
        if( i > 0 || !firstWithoutRestart )
            wave.Start();
        wave.Address( addresses[ i ], false );
    }
    return wave;
}

TEST( DirectTargetsCcc, EntasAndRstgrpaNameEveryTarget )
{
    for( U8 code : { 0x82, 0x83, 0x84, 0x85, 0x9C } )
    {
        SCOPED_TRACE( "code " + Hex( code ) );
        SdrWaveform wave = Targets( code, { 0x30, 0x31 } );
        StopBus( wave );
        const DecodeResult result = DecodeAs( wave, V1_1 );

        std::vector<Expected> frames = CommandHeader();
        for( U8 address : { 0x30, 0x31 } )
        {
            frames.push_back( Condition( "R-START" ) );
            frames.push_back( Target( address, false ) );
        }
        frames.push_back( Condition( "STOP" ) );
        ExpectFrames( result, frames );
        EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
        EXPECT_EQ( MarkerSamples( result, AnalyzerResults::Start ).size(), 3u );
    }
}

// After a target, a repeated START and the broadcast address with either R/W bit: the command
// is over and the SDR machine decodes the new header.
TEST( DirectTargetsCcc, BroadcastAddressEndsEntasAndRstgrpa )
{
    for( U8 code : { 0x82, 0x9C } )
        for( bool read : { false, true } )
        {
            SCOPED_TRACE( "code " + Hex( code ) + ( read ? " read" : " write" ) );
            SdrWaveform wave = Targets( code, { 0x30 } );
            wave.Start();
            wave.Address( 0x7E, read );
            StopBus( wave );
            const DecodeResult result = DecodeAs( wave, V1_1_1 );

            std::vector<Expected> frames = CommandHeader();
            frames.push_back( Condition( "R-START" ) );
            frames.push_back( Target( 0x30, false ) );
            frames.push_back( Condition( "R-START" ) );
            frames.push_back( Broadcast( read ) );
            frames.push_back( Condition( "STOP" ) );
            ExpectFrames( result, frames );
            EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
        }
}

// RSTGRPA takes a target straight after the code; under 1.0 the code is generic.
TEST( DirectTargetsCcc, RstgrpaTakesATargetWithoutRepeatedStartFromVersion1_1 )
{
    for( Version version : { V1_0, V1_1 } )
    {
        SCOPED_TRACE( version );
        SdrWaveform wave = Targets( 0x9C, { 0x30, 0x31 }, true );
        StopBus( wave );
        const DecodeResult result = DecodeAs( wave, version );

        if( version == V1_0 )
        {
            const std::vector<std::string> types{ "START", "I3C BC ADDR", "CCC CMD", "DATA", "R-START", "ADDRESS",
                                                  "STOP" };
            ASSERT_EQ( TypeNames( result ), types );
            EXPECT_EQ( result.bubbles[ 3 ].back(), "Generic Data [" + Hex( 0x60 ) + "]" );
            continue;
        }
        std::vector<Expected> frames = CommandHeader();
        frames.push_back( Target( 0x30, false ) );
        frames.push_back( Condition( "R-START" ) );
        frames.push_back( Target( 0x31, false ) );
        frames.push_back( Condition( "STOP" ) );
        ExpectFrames( result, frames );
    }
}

// Direct RSTDAA decodes its first target; its second repeated START ends the command, and the
// SDR machine decodes the next target as an ordinary address header (here with write data).
TEST( DirectTargetsCcc, RstdaaEndsAtItsSecondRepeatedStart )
{
    SdrWaveform wave = Targets( 0x86, { 0x30, 0x31 } );
    wave.Write( 0x05 );
    StopBus( wave );
    const DecodeResult result = DecodeAs( wave );

    std::vector<Expected> frames = CommandHeader();
    frames.push_back( Condition( "R-START" ) );
    frames.push_back( Target( 0x30, false ) );
    frames.push_back( Condition( "R-START" ) );
    frames.push_back( Target( 0x31, false ) );
    const std::string v = "[" + Hex( 0x05 ) + "]";
    frames.push_back(
        Byte( "DATA", 0x05, Role::Parity, true, { Hex( 0x05 ), v, "D" + v + "-EVEN", "DATA " + v + " - T-bit: EVEN" } ) );
    frames.push_back( Condition( "STOP" ) );
    ExpectFrames( result, frames );
    EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
}

// RSTDAA has no broadcast-address test: 0x7E after its repeated START is its target.
TEST( DirectTargetsCcc, RstdaaTakesTheBroadcastAddressAsTarget )
{
    SdrWaveform wave = Targets( 0x86, { 0x7E } );
    StopBus( wave );
    const DecodeResult result = DecodeAs( wave );

    std::vector<Expected> frames = CommandHeader();
    frames.push_back( Condition( "R-START" ) );
    frames.push_back( Target( 0x7E, false ) );
    frames.push_back( Condition( "STOP" ) );
    ExpectFrames( result, frames );
    EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
}

// The X marker stands at the start of the frame named, which is committed.
TEST( DirectTargetsCcc, UnexpectedEventIsMarked )
{
    const auto targetAndData = []( SdrWaveform& w ) {
        w.Start();
        w.Address( 0x30, false );
        w.Write( 0x11 );
    };
    const auto restartOnly = []( SdrWaveform& w ) { w.Start(); };
    const BrokenCase cases[] = {
        // The byte after the target is read with eight bits only, as a stray byte.
        { "ENTAS target followed by data", 0x84, targetAndData, { "R-START", "ADDRESS", "DATA", "STOP" }, 4 },
        { "RSTGRPA target followed by data", 0x9C, targetAndData, { "R-START", "ADDRESS", "DATA", "STOP" }, 4 },
        { "RSTGRPA repeated START and STOP", 0x9C, restartOnly, { "R-START", "STOP" }, 3 },
        { "ENTAS repeated START and STOP", 0x83, restartOnly, { "R-START", "STOP" }, 3 },
    };
    for( const BrokenCase& c : cases )
        ExpectBroken( c );
}

// RSTDAA never peeks: the STOP after its repeated START is the SDR machine's, and no error.
TEST( DirectTargetsCcc, RstdaaLeavesTheStopToTheSdrMachine )
{
    SdrWaveform wave = Command( 0x86 );
    wave.Start();
    StopBus( wave );
    const DecodeResult result = DecodeAs( wave );

    std::vector<Expected> frames = CommandHeader();
    frames.push_back( Condition( "R-START" ) );
    frames.push_back( Condition( "STOP" ) );
    ExpectFrames( result, frames );
    EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
}
}
