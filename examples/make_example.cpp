// Writes examples/bus-session.csv: a short I3C bus session at 12.5 MHz SCL sampled at 100 MHz,
// as a change-list CSV (SCL, SDA and the second HDR-BT lane SDA1) that i3c-decode (and
// scripts/decode.sh) decodes: SDR transfers, CCCs, then HDR-DDR and HDR-BT sessions.
//   make_example [OUTPUT]
#include "BtWaveform.h"
#include "Capture.h"
#include "DdrWaveform.h"
#include <cstdio>
#include <array>
#include <exception>
#include <initializer_list>
#include <string>
#include <vector>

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

void PrivateWrite( SdrWaveform& bus, std::initializer_list<U8> bytes, U8 target = cTarget )
{
    bus.Start();
    bus.Address( 0x7E, false );
    bus.Start();
    bus.Address( target, false );
    for( const U8 byte : bytes )
        bus.Write( byte );
    bus.Stop();
    bus.Idle( 20 );
}

void PrivateRead( SdrWaveform& bus, std::initializer_list<U8> bytes, U8 target = cTarget )
{
    bus.Start();
    bus.Address( 0x7E, false );
    bus.Start();
    bus.Address( target, true );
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

// ---- HDR-DDR section: ENTHDR0, a write, a read and a direct CCC, then back to SDR ----
namespace
{
const U8 cEnthdr0 = 0x20, cDirectSetMwl = 0x89;
const U8 cDdrTarget = 0x09; // the first device of the CCC section

void HdrDdrSession( SdrWaveform& bus )
{
    BeginCcc( bus, cEnthdr0 );
    DdrWaveform ddr( bus );
    ddr.Enter(); // HDR-DDR from the fall of the T-bit clock on

    // Write to register 0x10: two data words, then the CRC word.
    ddr.Command( false, 0x10, cDdrTarget );
    ddr.Word( 0xA55A );
    ddr.Word( 0x0102 );
    ddr.CrcWord();
    ddr.Restart();

    // Read of register 0x12: the target sends two data words and the CRC word.
    ddr.Command( true, 0x12, cDdrTarget );
    ddr.Word( 0x3456 );
    ddr.Word( 0x789A );
    ddr.CrcWord();
    ddr.Restart();

    // Direct SETMWL in HDR-DDR: CCC indicator and code, a restart, then the selector of the
    // target and the new maximum write length (256).
    ddr.Command( false, 0x00, 0x7E );
    ddr.CccCommand( cDirectSetMwl, 0x00 );
    ddr.CrcWord();
    ddr.Restart();
    ddr.Command( false, 0x00, cDdrTarget );
    ddr.Word( 0x0100 );
    ddr.CrcWord();

    ddr.Exit();
    ddr.Stop();
    bus.Idle( 20 );
}
}

// ---- HDR-BT section: ENTHDR3 on one lane, MLANE for dual lane, ENTHDR3 on two lanes ----
namespace
{
const U8 cEnthdr3 = 0x23, cDirectMlane = 0x9D;
const U8 cMlaneHdrBt = 0x23, cDualLane = 0x01;
const U8 cBtTarget = 0x09, cDualLaneTarget = 0x0B; // the two devices of the CCC section

// A message with the R/W bit of its first header byte set for reads, as a controller sends it.
BtMessage BtTransfer( U8 address, bool read, bool crc32, const std::vector<U8>& payload,
                      std::array<U8, 4> commands )
{
    BtMessage message = BtWaveform::Message( address, read, crc32, payload, commands );
    message.header = BtWaveform::Header( address, read, commands, read, crc32 );
    return message;
}

void EnterHdrBt( BtWaveform& bus )
{
    BeginCcc( bus, cEnthdr3 );
    bus.EnterHdr(); // HDR-BT from the fall of the T-bit clock on
}

void ExitHdrBt( BtWaveform& bus )
{
    bus.ExitAndStop();
    bus.Idle( 20 );
}

void SingleLaneSession( BtWaveform& bus )
{
    EnterHdrBt( bus );
    bus.Send( BtTransfer( cBtTarget, false, false, { 0x10, 0x11, 0x12, 0x13 }, { { 0x20, 0x00, 0x00, 0x00 } } ) );
    bus.Restart();
    bus.Send( BtTransfer( cBtTarget, true, true, { 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5 }, { { 0x21, 0x00, 0x00, 0x00 } } ) );
    ExitHdrBt( bus );
}

// Direct MLANE: dual-lane coding for HDR-BT transfers with the second device.
void SetDualLane( BtWaveform& bus )
{
    BeginCcc( bus, cDirectMlane );
    bus.Write( cMlaneHdrBt );
    bus.Start();
    bus.Address( cDualLaneTarget, false );
    bus.Write( cDualLane );
    EndCcc( bus );
}

void DualLaneSession( BtWaveform& bus )
{
    EnterHdrBt( bus );
    const std::vector<U8> payload = { 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99 };
    bus.Send( BtTransfer( cDualLaneTarget, false, true, payload, { { 0x20, 0x00, 0x00, 0x00 } } ), 2 );
    // SDA1 returns to idle once the message is over (after the last bit is sampled).
    bus.AdvanceSamples( bus.HalfPeriod() / 2 );
    bus.Set( BusWaveform::SDA1, BIT_HIGH );
    ExitHdrBt( bus );
}
}

int main( int argc, char** argv )
{
    const std::string output = argc > 1 ? argv[ 1 ] : "bus-session.csv";
    // One extra lane, SDA1, for the dual-lane HDR-BT message; it stays high elsewhere.
    BtWaveform bus( 100000000, 12.5e6, 1, BtWaveform::IdleBus );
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

    HdrDdrSession( bus );
    PrivateWrite( bus, { 0x20, 0x01 }, cDdrTarget );

    SingleLaneSession( bus );
    SetDualLane( bus );
    DualLaneSession( bus );
    PrivateRead( bus, { 0x5A, 0xA5 }, cDualLaneTarget );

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
