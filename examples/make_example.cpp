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
