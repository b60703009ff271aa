// The transfer-length CCCs, end to end under every version: SETMWL and SETMRL broadcast and
// direct, GETMWL and GETMRL direct. A length is an MSB and an LSB; the read length may carry
// the maximum IBI payload size as a third byte, which is there when a byte follows the LSB.
#include "CCCPayloadExpect.h"

namespace
{
using namespace ccctest;

struct LengthCommand
{
    const char* name;
    U8 code;
    bool direct;
    bool returned; // GET: the target returns the bytes
    bool ibi;      // the read length, with its optional IBI payload size
    const char* shortName;
    const char* longName;
};

const LengthCommand cCommands[] = {
    { "B SETMWL", 0x09, false, false, false, "MWL", "Set Max Write Length" },
    { "B SETMRL", 0x0A, false, false, true, "MRL", "Set Max Read Length" },
    { "D SETMWL", 0x89, true, false, false, "MWL", "Set Max Write Length" },
    { "D SETMRL", 0x8A, true, false, true, "MRL", "Set Max Read Length" },
    { "D GETMWL", 0x8B, true, true, false, "MWL", "Get Max Write Length" },
    { "D GETMRL", 0x8C, true, true, true, "MRL", "Get Max Read Length" },
};

// One payload byte: MSB, LSB or IBI payload size ("IBI"). A returned byte offers more data
// unless it is the target's last.
Expected Field( const LengthCommand& c, const std::string& field, U8 value, bool last )
{
    const bool ibi = field == "IBI";
    const std::string shortText = ibi ? "IBI" : std::string( c.shortName ) + " " + field;
    const std::string longText = ibi ? "IBI Payload Size:" : std::string( c.longName ) + " " + field + ":";
    if( c.returned )
        return Returned( value, !last, Texts( value, shortText, longText, last ? " + EOD" : " + nEOD" ) );
    return Written( value, Texts( value, shortText, longText, " + Parity " + ParityWord( value ) ) );
}

void Send( SdrWaveform& wave, const LengthCommand& c, U8 value, bool last )
{
    if( c.returned )
        wave.Read( value, !last );
    else
        wave.Write( value );
}

// The bytes of one target (or of the broadcast form): MSB, LSB and, if given, the IBI size.
std::vector<Expected> Payload( SdrWaveform& wave, const LengthCommand& c, U8 msb, U8 lsb, int ibi )
{
    Send( wave, c, msb, false );
    Send( wave, c, lsb, ibi < 0 );
    std::vector<Expected> frames{ Field( c, "MSB", msb, false ), Field( c, "LSB", lsb, ibi < 0 ) };
    if( ibi >= 0 )
    {
        Send( wave, c, U8( ibi ), true );
        frames.push_back( Field( c, "IBI", U8( ibi ), true ) );
    }
    return frames;
}

// Direct forms: two targets, the read length with the IBI size for the first only. Broadcast
// forms: the bytes after the code, the read length once with and once without the IBI size.
TEST( TransferLength, EveryFormShowsItsBytes )
{
    for( Version version : { V1_0, V1_2 } )
        for( const LengthCommand& c : cCommands )
            for( bool withIbi : { false, true } )
            {
                if( withIbi && !c.ibi )
                    continue;
                SCOPED_TRACE( std::string( c.name ) + ( withIbi ? " with IBI size" : "" ) + ", version " +
                              std::to_string( version ) );
                SdrWaveform wave = Command( c.code );
                std::vector<Expected> frames = CommandHeader();
                if( !c.direct )
                    Append( frames, Payload( wave, c, 0x01, 0x00, withIbi ? 0x40 : -1 ) );
                else
                    for( U8 target : { 0x30, 0x31 } )
                    {
                        wave.Start();
                        wave.Address( target, c.returned );
                        Append( frames, { Condition( "R-START" ), Target( target, c.returned ) } );
                        Append( frames,
                                Payload( wave, c, U8( target - 0x30 ), 0xFE, withIbi && target == 0x30 ? 0x20 : -1 ) );
                    }
                StopBus( wave );
                frames.push_back( Condition( "STOP" ) );
                ExpectFrames( DecodeAs( wave, version ), frames );
            }
}

// The broadcast read length ends at its LSB when a repeated START follows; the transfer after
// it is the SDR machine's.
TEST( TransferLength, RepeatedStartAfterTheBroadcastReadLength )
{
    const LengthCommand& c = cCommands[ 1 ];
    SdrWaveform wave = Command( c.code );
    std::vector<Expected> frames = CommandHeader();
    Append( frames, Payload( wave, c, 0x01, 0x00, -1 ) );
    wave.Start();
    wave.Address( 0x50, false );
    wave.Write( 0x33 );
    StopBus( wave );
    Append( frames, { Condition( "R-START" ), Target( 0x50, false ), PrivateWrite( 0x33 ), Condition( "STOP" ) } );
    const DecodeResult result = DecodeAs( wave );
    ExpectFrames( result, frames );
    EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
}

// A repeated START and the broadcast address right after the code: the direct command is over.
TEST( TransferLength, BroadcastAddressAfterTheCodeEndsADirectForm )
{
    for( const LengthCommand& c : cCommands )
    {
        if( !c.direct )
            continue;
        SCOPED_TRACE( c.name );
        SdrWaveform wave = Command( c.code );
        wave.Start();
        wave.Address( 0x7E, false );
        wave.Write( 0x06 ); // broadcast RSTDAA
        StopBus( wave );
        std::vector<Expected> frames = CommandHeader();
        Append( frames, { Condition( "R-START" ), Broadcast( false ), TypeOnly( "CCC CMD" ), Condition( "STOP" ) } );
        ExpectFrames( DecodeAs( wave ), frames );
    }
}

// Where the MSB belongs, 0xFD is refused, in every form.
TEST( TransferLength, BroadcastAddressAsALengthByteIsMarked )
{
    for( const LengthCommand& c : cCommands )
    {
        const bool direct = c.direct, returned = c.returned;
        const auto traffic = [direct, returned]( SdrWaveform& w ) {
            if( direct )
            {
                w.Start();
                w.Address( 0x30, returned );
            }
            w.Bits( 0xFD, 0 );
        };
        ExpectBroken(
            { c.name, c.code, traffic,
              direct ? std::vector<std::string>{ "R-START", "ADDRESS", "STOP" } : std::vector<std::string>{ "STOP" },
              0 } );
    }
}

TEST( TransferLength, UnexpectedEventAfterTheLsbIsMarked )
{
    // MSB and LSB, after a target for the direct forms, then `after`.
    const auto length = []( bool direct, std::function<void( SdrWaveform& )> after ) {
        return [direct, after]( SdrWaveform& w ) {
            if( direct )
            {
                w.Start();
                w.Address( 0x30, false );
            }
            w.Write( 0x01 );
            w.Write( 0x00 );
            after( w );
        };
    };
    // The STOP after the exit pattern comes once both lines are high.
    const auto hdrExit = []( SdrWaveform& w ) { w.HdrExitPattern(); };
    const BrokenCase cases[] = {
        // The byte after the write length is read with eight bits; the X stands at the LSB and
        // the byte is a stray one to the idle SDR machine.
        { "D SETMWL: a third byte",
          0x89,
          length( true, []( SdrWaveform& w ) { w.Write( 0x40 ); } ),
          { "R-START", "ADDRESS", "DATA", "DATA", "DATA", "STOP" },
          6 },
        { "D SETMRL: IBI size 0xFC",
          0x8A,
          length( true, []( SdrWaveform& w ) { w.Write( 0xFC ); } ),
          { "R-START", "ADDRESS", "DATA", "DATA", "STOP" },
          0 },
        // The direct forms mark the LSB and leave the pattern to the SDR machine.
        { "D SETMRL: HDR exit",
          0x8A,
          length( true, hdrExit ),
          { "R-START", "ADDRESS", "DATA", "DATA", "HDR EXIT", "STOP" },
          6 },
        // The broadcast forms refuse the pattern itself: no frame for it.
        { "B SETMRL: HDR exit", 0x0A, length( false, hdrExit ), { "DATA", "DATA", "STOP" }, 0 },
        { "B SETMWL: HDR exit", 0x09, length( false, hdrExit ), { "DATA", "DATA", "STOP" }, 0 },
    };
    for( const BrokenCase& c : cases )
        ExpectBroken( c );
}
}
