// Writes examples/bus-session.csv: a short I3C bus session at 12.5 MHz SCL sampled at 100 MHz,
// as a change-list CSV that i3c-decode (and scripts/decode.sh) decodes.
//   make_example [OUTPUT]
#include "Capture.h"
#include "SdrWaveform.h"
#include <cstdio>
#include <exception>
#include <string>

namespace
{
const U8 cTarget = 0x30;   // dynamic address of the target in this session
const U8 cJoining = 0x02;  // the Hot-Join address
const U8 cEnec = 0x00, cDisec = 0x01, cGetBcr = 0x8E;

void BroadcastCcc( SdrWaveform& bus, U8 code, U8 data )
{
    bus.Start();
    bus.Address( 0x7E, false );
    bus.Write( code );
    bus.Write( data );
    bus.Stop();
    bus.Idle( 20 );
}

void PrivateWrite( SdrWaveform& bus, std::initializer_list<U8> bytes )
{
    bus.Start();
    bus.Address( 0x7E, false );
    bus.Start();
    bus.Address( cTarget, false );
    for( const U8 byte : bytes )
        bus.Write( byte );
    bus.Stop();
    bus.Idle( 20 );
}

void PrivateRead( SdrWaveform& bus, std::initializer_list<U8> bytes )
{
    bus.Start();
    bus.Address( 0x7E, false );
    bus.Start();
    bus.Address( cTarget, true );
    size_t left = bytes.size();
    for( const U8 byte : bytes )
        bus.Read( byte, --left > 0 );
    bus.Stop();
    bus.Idle( 20 );
}
}

// ---- CCC section: dynamic address assignment and direct CCCs ----
namespace
{
const U8 cEntdaa = 0x07, cDirectDisec = 0x81, cSetNewDa = 0x88, cGetDcr = 0x8F;

struct Device
{
    U8 id[ 8 ]; // Provisioned ID (PID5 first), BCR, DCR
    U8 dynamicAddress;
};
const Device cDevices[] = {
    { { 0x04, 0x6A, 0x00, 0x00, 0x10, 0x21, 0x27, 0x63 }, 0x09 },
    { { 0x07, 0x70, 0x12, 0x34, 0x56, 0x78, 0x06, 0xC6 }, 0x0A },
};

void BeginCcc( SdrWaveform& bus, U8 code )
{
    bus.Start();
    bus.Address( 0x7E, false );
    bus.Write( code );
}

void EndCcc( SdrWaveform& bus )
{
    bus.Stop();
    bus.Idle( 20 );
}

// ENTDAA: each device sends its identity without ninth bits and takes the address the
// controller gives it (seven bits and odd parity); nobody answers the last broadcast address.
void AssignAddresses( SdrWaveform& bus )
{
    BeginCcc( bus, cEntdaa );
    for( const Device& device : cDevices )
    {
        bus.Start();
        bus.Address( 0x7E, true );
        for( const U8 byte : device.id )
            bus.Byte8( byte );
        const U8 address = U8( device.dynamicAddress << 1 );
        bus.Bits( U8( address | SdrWaveform::OddParityBit( address ) ), 0 );
    }
    bus.Start();
    bus.Address( 0x7E, true, false );
    EndCcc( bus );
}

void DirectCccs( SdrWaveform& bus )
{
    // SETNEWDA: the second device moves from 0x0A to 0x0B.
    BeginCcc( bus, cSetNewDa );
    bus.Start();
    bus.Address( cDevices[ 1 ].dynamicAddress, false );
    bus.Write( 0x0B << 1 );
    EndCcc( bus );

    // Direct DISEC to both devices: interrupts off.
    BeginCcc( bus, cDirectDisec );
    for( const U8 address : { cDevices[ 0 ].dynamicAddress, U8( 0x0B ) } )
    {
        bus.Start();
        bus.Address( address, false );
        bus.Write( 0x01 );
    }
    EndCcc( bus );

    // GETDCR: the first device returns its DCR.
    BeginCcc( bus, cGetDcr );
    bus.Start();
    bus.Address( cDevices[ 0 ].dynamicAddress, true );
    bus.Read( cDevices[ 0 ].id[ 7 ], false );
    EndCcc( bus );
}
}

int main( int argc, char** argv )
{
    const std::string output = argc > 1 ? argv[ 1 ] : "bus-session.csv";
    SdrWaveform bus( 100000000, 12.5e6 );
    bus.Idle( 20 );

    BroadcastCcc( bus, cDisec, 0x0B );              // DISEC: interrupts, controller role, Hot-Join off
    BroadcastCcc( bus, cEnec, 0x09 );               // ENEC: interrupts and Hot-Join on
    PrivateWrite( bus, { 0x10, 0xA5, 0x5A, 0xFF } ); // register 0x10, three data bytes
    PrivateRead( bus, { 0x12, 0x34, 0x56 } );

    // In-Band Interrupt: the target wins the arbitration, then its mandatory byte and data.
    bus.Start();
    bus.Address( cTarget, true );
    bus.Read( 0x81, true );
    bus.Read( 0x07, false );
    bus.Stop();
    bus.Idle( 20 );

    // Hot-Join request of a new device, acknowledged.
    bus.Start();
    bus.Address( cJoining, false );
    bus.Stop();
    bus.Idle( 20 );

    // Direct GETBCR: the target returns its bus characteristics.
    bus.Start();
    bus.Address( 0x7E, false );
    bus.Write( cGetBcr );
    bus.Start();
    bus.Address( cTarget, true );
    bus.Read( 0x07, false );
    bus.Stop();
    bus.Idle( 20 );

    AssignAddresses( bus );
    DirectCccs( bus );

    try
    {
        WriteChangeListCsv( bus.ToCapture(), output );
    }
    catch( const std::exception& error )
    {
        std::fprintf( stderr, "make_example: %s\n", error.what() );
        return 1;
    }
    std::printf( "%s\n", output.c_str() );
    return 0;
}
