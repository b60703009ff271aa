// Writes the fuzzer's seed corpus into a folder: bus sessions from the waveform builders (SDR
// transfers, every CCC code, HDR-DDR and HDR-BT sessions, MLANE, captures that start inside an
// HDR mode), so that mutations start from deep decoder states.
//   fuzz_seeds FOLDER
#include "BtWaveform.h"
#include "DdrWaveform.h"
#include "FuzzInput.h"
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

namespace
{
const U64 cRate = 100000000;
const double cScl = 12.5e6; // 8 samples a period: quarter periods of 2 samples

std::string sFolder;
int sCount = 0;

void Save( const BusWaveform& bus, const SeedSettings& settings, const std::string& name )
{
    SeedSettings exact = settings;
    exact.sampleRate = bus.SampleRate();
    const Capture capture = bus.ToCapture();
    const std::vector<uint8_t> bytes = EncodeFuzzInput( capture, exact );
    // The fuzzer must see the very capture the builder made.
    const Capture decoded = DecodeFuzzInput( bytes.data(), bytes.size() ).capture;
    for( size_t c = 0; c < capture.channels.size(); ++c )
        if( decoded.channels.size() != capture.channels.size() ||
            decoded.channels[ c ].initial != capture.channels[ c ].initial ||
            decoded.channels[ c ].transitions != capture.channels[ c ].transitions )
            throw std::logic_error( "seed " + name + " does not decode to its capture" );
    std::ofstream out( sFolder + "/" + name, std::ios::binary );
    out.write( reinterpret_cast<const char*>( bytes.data() ), std::streamsize( bytes.size() ) );
    ++sCount;
}

void BeginCcc( SdrWaveform& bus, U8 code )
{
    bus.Start();
    bus.Address( 0x7E, false );
    bus.Write( code );
}

void End( SdrWaveform& bus )
{
    bus.Stop();
    bus.Idle( 6 );
}

void SdrTransfers( SdrWaveform& bus )
{
    BeginCcc( bus, 0x00 ); // ENEC
    bus.Write( 0x09 );
    End( bus );
    bus.Start(); // private write, then read
    bus.Address( 0x7E, false );
    bus.Start();
    bus.Address( 0x30, false );
    bus.Write( 0x10 );
    bus.Write( 0xA5 );
    bus.Start();
    bus.Address( 0x30, true );
    bus.Read( 0x12, true );
    bus.Read( 0x34, false );
    End( bus );
    bus.Start(); // In-Band Interrupt with its byte
    bus.Address( 0x30, true );
    bus.Read( 0x81, false );
    End( bus );
    bus.Start(); // Hot-Join
    bus.Address( 0x02, false );
    End( bus );
    bus.Start(); // legacy I2C read, NACKed at the end
    bus.Address( 0x50, true );
    bus.I2cByte( 0x11, true );
    bus.I2cByte( 0x22, false );
    End( bus );
    bus.Start(); // a read broken off by a repeated START
    bus.Address( 0x30, true );
    bus.Read( 0x55, true );
    bus.SdaFallWhileSclHigh();
    bus.Address( 0x31, false, false );
    End( bus );
    bus.TargetResetPattern();
    End( bus );
}

// ENTDAA for two targets, then the last broadcast address unanswered.
void AssignAddresses( SdrWaveform& bus )
{
    const U8 ids[ 2 ][ 8 ] = { { 0x04, 0x6A, 0x00, 0x00, 0x10, 0x21, 0x27, 0x63 },
                               { 0x07, 0x70, 0x12, 0x34, 0x56, 0x78, 0x06, 0xC6 } };
    BeginCcc( bus, 0x07 );
    for( int device = 0; device < 2; ++device )
    {
        bus.Start();
        bus.Address( 0x7E, true );
        for( const U8 byte : ids[ device ] )
            bus.Byte8( byte );
        const U8 address = U8( ( 0x09 + device ) << 1 );
        bus.Bits( U8( address | SdrWaveform::OddParityBit( address ) ), 0 );
    }
    bus.Start();
    bus.Address( 0x7E, true, false );
    End( bus );
}

// A direct read CCC as controllers send it: no defining byte, eight reply bytes from each of
// two targets.
void DirectRead( SdrWaveform& bus, U8 code )
{
    BeginCcc( bus, code );
    for( const U8 target : { 0x09, 0x0A } )
    {
        bus.Start();
        bus.Address( target, true );
        for( int i = 0; i < 8; ++i )
            bus.Read( U8( target + i ), i < 7 );
    }
    End( bus );
}

// One CCC code with a few bytes: broadcast codes with data bytes, direct codes with a
// defining byte, a write and a read to one target each.
void Ccc( SdrWaveform& bus, U8 code )
{
    BeginCcc( bus, code );
    bus.Write( 0x01 );
    if( code & 0x80 )
    {
        bus.Start();
        bus.Address( 0x09, false );
        bus.Write( 0x02 );
        bus.Write( 0x03 );
        bus.Start();
        bus.Address( 0x0A, true );
        for( int i = 0; i < 8; ++i )
            bus.Read( U8( 0x04 + i ), i < 7 );
    }
    else
    {
        for( int i = 0; i < 4; ++i )
            bus.Write( U8( 0x02 + i ) );
    }
    End( bus );
}

void DdrMessages( DdrWaveform& ddr )
{
    ddr.Command( false, 0x10, 0x09 ); // write
    ddr.Word( 0xA55A );
    ddr.Word( 0x0102 );
    ddr.CrcWord();
    ddr.Restart();
    ddr.Command( true, 0x12, 0x09 ); // read
    ddr.Word( 0x3456 );
    ddr.CrcWord();
    ddr.Restart();
    ddr.Command( false, 0x00, 0x7E ); // direct SETMWL
    ddr.CccCommand( 0x89, 0x00 );
    ddr.CrcWord();
    ddr.Restart();
    ddr.Command( false, 0x00, 0x09 );
    ddr.Word( 0x0100 );
    ddr.CrcWord();
    ddr.Exit();
    ddr.Stop();
}

BtMessage BtTransfer( U8 address, bool read, bool crc32, const std::vector<U8>& payload )
{
    const std::array<U8, 4> commands = { { 0x20, 0x00, 0x00, 0x00 } };
    BtMessage message = BtWaveform::Message( address, read, crc32, payload, commands );
    message.header = BtWaveform::Header( address, read, commands, read, crc32 );
    return message;
}

void BtMessages( BtWaveform& bus, int lanes )
{
    std::vector<U8> payload;
    for( int i = 0; i < 36; ++i )
        payload.push_back( U8( i * 7 ) );
    bus.Send( BtTransfer( 0x09, false, false, payload ), lanes );
    bus.Restart();
    bus.Send( BtTransfer( 0x09, true, true, { 0xC0, 0xC1, 0xC2, 0xC3 } ), lanes );
    bus.Restart();
    bus.Send( BtTransfer( 0x09, false, true, payload ), lanes, 12 ); // cut short
    bus.Restart();
}

void HdrBt( BtWaveform& bus, int lanes )
{
    BeginCcc( bus, 0x23 ); // ENTHDR3
    bus.EnterHdr();
    BtMessages( bus, lanes );
    bus.ExitAndStop();
    bus.Idle( 6 );
}
}

int main( int argc, char** argv )
{
    if( argc != 2 )
    {
        std::fprintf( stderr, "usage: fuzz_seeds FOLDER\n" );
        return 2;
    }
    sFolder = argv[ 1 ];
    SeedSettings settings;

    for( int readHeader = 0; readHeader < 3; ++readHeader )
    {
        SdrWaveform bus( cRate, cScl );
        bus.Idle( 4 );
        SdrTransfers( bus );
        settings.readHeader = readHeader;
        Save( bus, settings, "sdr-" + std::to_string( readHeader ) );
    }
    settings.readHeader = 0;
    {
        SdrWaveform bus( 25000000, 1e6 ); // a slower bus, spacings off the quarter grid
        bus.Idle( 4 );
        SdrTransfers( bus );
        Save( bus, settings, "sdr-slow" );
    }
    {
        SdrWaveform bus( cRate, cScl );
        bus.Idle( 4 );
        AssignAddresses( bus );
        Save( bus, settings, "entdaa" );
    }
    for( int version : { 2, 3 } ) // the codes of 1.1.1, and those new in 1.2
        for( int code = 0; code < 0x100; ++code )
        {
            SdrWaveform bus( cRate, cScl );
            bus.Idle( 4 );
            Ccc( bus, U8( code ) );
            if( code & 0x80 )
                DirectRead( bus, U8( code ) );
            char name[ 20 ];
            std::snprintf( name, sizeof( name ), "ccc-%d-%02x", version, code );
            settings.i3cVersion = version;
            Save( bus, settings, name );
        }
    settings.i3cVersion = 2;
    {
        SdrWaveform bus( cRate, cScl );
        bus.Idle( 4 );
        BeginCcc( bus, 0x20 ); // ENTHDR0
        DdrWaveform ddr( bus );
        ddr.Enter();
        DdrMessages( ddr );
        bus.Idle( 6 );
        Ccc( bus, 0x00 );
        Save( bus, settings, "ddr" );
    }
    {
        SdrWaveform bus( cRate, cScl ); // starts inside HDR-DDR
        bus.Set( BusWaveform::SCL, BIT_LOW );
        bus.AdvancePeriods( 2 );
        DdrWaveform ddr( bus );
        DdrMessages( ddr );
        bus.Idle( 6 );
        settings.startingMode = 1;
        Save( bus, settings, "ddr-midstream" );
        settings.startingMode = 0;
    }
    {
        BtWaveform bus( cRate, cScl, 0, BtWaveform::IdleBus );
        bus.Idle( 4 );
        HdrBt( bus, 1 );
        Save( bus, settings, "bt" );
    }
    {
        // Direct MLANE: dual-lane HDR-BT coding for target 0x09, then a dual-lane session.
        BtWaveform bus( cRate, cScl, 1, BtWaveform::IdleBus );
        bus.Idle( 4 );
        BeginCcc( bus, 0x9D );
        bus.Write( 0x23 );
        bus.Start();
        bus.Address( 0x09, false );
        bus.Write( 0x01 );
        End( bus );
        HdrBt( bus, 2 );
        Save( bus, settings, "bt-mlane" );
    }
    for( int lanes : { 1, 4 } )
    {
        BtWaveform bus( cRate, cScl, lanes - 1, BtWaveform::MidStream );
        BtMessages( bus, lanes );
        bus.ExitAndStop();
        bus.Idle( 6 );
        settings.startingMode = 2;
        settings.mlCoding = lanes == 4 ? 2 : 0;
        Save( bus, settings, "bt-midstream-" + std::to_string( lanes ) );
    }
    std::printf( "%d seeds in %s\n", sCount, sFolder.c_str() );
    return 0;
}
