// CCCs through the whole plug-in: SDR waveforms at I3C rates, decoded by the stand-in host.
// Reserved and vendor codes run the generic decoder; the HDR entry codes without a decoder
// give no command frame; every command frame names its code as the chosen version does.
#include "CCCExpect.h"

namespace
{
using namespace ccctest;

// A byte of the generic decoder: its ninth bit has no known meaning, so it shows no T-bit.
Expected Generic( U8 value )
{
    return Byte( "DATA", value, Role::None, false,
                 { Hex( value ), V( value ), "DATA " + V( value ), "Generic Data " + V( value ) } );
}

// The "CCC CMD" frame of a code sent with good parity.
Expected CommandFrame( U8 code, const std::string& name, const std::string& shortText, const std::string& longText )
{
    return Byte( "CCC CMD", code, Role::Parity, SdrWaveform::OddParityBit( code ) == 1,
                 { Hex( code ), name, shortText, longText } );
}

TEST( CCCDecode, ReservedCodeShowsEveryByteAsGenericData )
{
    SdrWaveform wave = Command( 0x2D ); // MLANE from 1.1 on, reserved in 1.0
    wave.Write( 0x12 );
    wave.Write( 0xFD ); // the broadcast address is data here too
    StopBus( wave );
    const DecodeResult result = DecodeAs( wave, V1_0 );

    ExpectFrames( result, { Condition( "START" ), Broadcast( false ),
                            CommandFrame( 0x2D, "MIPI RES", "MIPI SENS WG RES[0x2D]", "MIPI Sensor WG Reserved CCC [0x2D]" ),
                            Generic( 0x12 ), Generic( 0xFD ), Condition( "STOP" ) } );
    EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
}

// A repeated START ends the generic command; what follows is the SDR machine's again.
TEST( CCCDecode, RepeatedStartHandsTheBusBackToTheSdrMachine )
{
    for( int genericBytes : { 0, 1 } )
    {
        SCOPED_TRACE( genericBytes );
        SdrWaveform wave = Command( 0xE5 ); // direct vendor code
        if( genericBytes )
            wave.Write( 0x44 );
        wave.Start();
        const U64 restart = wave.LastCondition();
        wave.Address( 0x30, true );
        wave.Read( 0x5A, false );
        StopBus( wave );
        const DecodeResult result = DecodeAs( wave );

        std::vector<Expected> frames{ Condition( "START" ), Broadcast( false ),
                                      CommandFrame( 0xE5, "VSPEC", "D VENDOR CCC [0xE5]",
                                                    "Direct VEN/STD Extension [0xE5]" ) };
        if( genericBytes )
            frames.push_back( Generic( 0x44 ) );
        const size_t rStart = frames.size();
        frames.insert( frames.end(),
                       { Condition( "R-START" ), Target( 0x30, true ),
                         Byte( "DATA", 0x5A, Role::EndOfData, false,
                               { Hex( 0x5A ), V( 0x5A ), "D" + V( 0x5A ) + "-EOD", "DATA " + V( 0x5A ) + " - T-bit: EOD" } ),
                         Condition( "STOP" ) } );
        ExpectFrames( result, frames );
        EXPECT_EQ( U64( result.frames[ rStart ].mStartingSampleInclusive ), restart );
        EXPECT_EQ( MarkerSamples( result, AnalyzerResults::Start ).back(), restart );
        EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
    }
}

// The pattern ends the command as an error; the SDR machine picks up the next transfer.
TEST( CCCDecode, PatternInsideTheCommandIsMarkedAsAnError )
{
    ExpectMarkedPattern( Command( 0x1F ), &SdrWaveform::HdrRestartPattern,
                         []( SdrWaveform& wave ) {
                             wave.Idle();
                             wave.Start();
                             wave.Address( 0x50, false );
                             wave.Write( 0x11 );
                         },
                         { "START", "I3C BC ADDR", "CCC CMD", "R-START", "ADDRESS", "DATA", "STOP" } );
}

TEST( CCCDecode, HdrEntryCodesWithoutDecoderGiveNoCommandFrame )
{
    for( U8 code : { 0x21, 0x22, 0x24, 0x25, 0x26, 0x27 } )
    {
        SCOPED_TRACE( int( code ) );
        SdrWaveform wave = Command( code );
        StopBus( wave );
        const std::vector<std::string> types{ "START", "I3C BC ADDR", "STOP" };
        EXPECT_EQ( TypeNames( DecodeAs( wave ) ), types );
    }
}

TEST( CCCDecode, CommandFrameNamesTheCodeAsTheVersionDoes )
{
    for( const NamedCode& expected : cNamedCodes )
    {
        SCOPED_TRACE( "version " + std::to_string( expected.version ) + " code " + Hex( expected.code ) );
        // The STOP right after the code is the SDR machine's: the decoder never runs.
        SdrWaveform wave = Command( expected.code );
        StopBus( wave );
        std::vector<Expected> frames{ Condition( "START" ), Broadcast( false ),
                                      CommandFrame( expected.code, expected.name, expected.shortText,
                                                    expected.longText ) };
        // ENTHDR0 hands the bus to HDR-DDR, whose decoder takes what follows.
        if( expected.code != 0x20 )
            frames.push_back( Condition( "STOP" ) );
        ExpectFrames( DecodeAs( wave, expected.version ), frames );
    }
}
}
