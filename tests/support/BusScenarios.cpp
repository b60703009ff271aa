/*
 * Builds one named Capture for each pairing of a fixed set of SDR, HDR-DDR and HDR-BT sessions
 * with two sample rates and four variant bytes. The helpers in the anonymous namespace compose
 * sessions from SdrWaveform primitives. Each scenario is a lambda that drives a fresh builder,
 * starting from an idle bus. HDR-DDR lambdas write where the bus is in HDR-DDR through from/to
 * references that land in the BusScenario, while the HDR-BT lambdas leave both at zero. The
 * variant goes into a data byte, data word or defining byte of each session.
 */
#include "BusScenarios.h"
#include "BtWaveform.h"
#include "DdrWaveform.h"
#include <functional>

namespace
{
// Target of the SDR private transfers and of the direct CCC read; 0x7E before it in each session
// is the I3C broadcast address.
const U8 cTarget = 0x30;

// A private write: broadcast address, repeated START, cTarget for writing, then 0x10 and `last`.
// No STOP, so a caller can append a pattern before Close.
void Write( SdrWaveform& bus, U8 last )
{
    bus.Start();
    bus.Address( 0x7E, false );
    bus.Start();
    bus.Address( cTarget, false );
    bus.Write( 0x10 );
    bus.Write( last );
}

// The read counterpart: the target returns 0x12 and then `last`, with the flag false only on the
// final byte.
void Read( SdrWaveform& bus, U8 last )
{
    bus.Start();
    bus.Address( 0x7E, false );
    bus.Start();
    bus.Address( cTarget, true );
    bus.Read( 0x12, true );
    bus.Read( last, false );
}

// CCC header only: the caller adds defining bytes, a repeated START or the STOP.
void Ccc( SdrWaveform& bus, U8 code )
{
    bus.Start();
    bus.Address( 0x7E, false );
    bus.Write( code );
}

// STOP plus idle time, so the next session or the capture's end comes after a quiet bus.
void Close( SdrWaveform& bus )
{
    bus.Stop();
    bus.Idle( 8 );
}

// A private write after each session, to show SDR is read again.
void After( SdrWaveform& bus )
{
    Write( bus, 0x5A );
    Close( bus );
}

using Built = std::function<void( SdrWaveform& bus, U8 variant, U64& from, U64& to )>;

// ENTHDR0 (0x20), then SCL falls; `from` is read after Enter, so it is the sample of that fall.
void EnterDdr( SdrWaveform& bus, DdrWaveform& ddr, U64& from )
{
    Ccc( bus, 0x20 );
    ddr.Enter();
    from = bus.Now();
}

// `to` is the end of the STOP span, the sample where SDA rises, so [from, to] covers the visit
// with its exit.
void LeaveDdr( SdrWaveform& bus, DdrWaveform& ddr, U64& to )
{
    ddr.Exit();
    to = ddr.Stop().end;
    bus.Idle( 8 );
    After( bus );
}
}

std::vector<BusScenario> BusScenarios()
{
    // SDR lambdas ignore from/to, and BusScenario's defaults of zero then give from == to, meaning
    // no HDR-DDR.
    const std::vector<std::pair<std::string, Built>> sdr = {
        { "private write", []( SdrWaveform& bus, U8 v, U64&, U64& ) { Write( bus, v ); Close( bus ); } },
        { "private read", []( SdrWaveform& bus, U8 v, U64&, U64& ) { Read( bus, v ); Close( bus ); } },
        { "broadcast CCC", []( SdrWaveform& bus, U8 v, U64&, U64& ) { Ccc( bus, 0x00 ); bus.Write( v ); Close( bus ); } },
        { "direct CCC", []( SdrWaveform& bus, U8 v, U64&, U64& ) {
              // 0x8E has bit 7 set, the direct form; a repeated START then reads one byte, v, from
              // cTarget.
              Ccc( bus, 0x8E );
              bus.Start();
              bus.Address( cTarget, true );
              bus.Read( v, false );
              Close( bus );
          } },
        { "write, HDR Exit", []( SdrWaveform& bus, U8 v, U64&, U64& ) {
              Write( bus, v );
              // The exit pattern follows the write's last byte without a STOP; Close supplies it.
              bus.HdrExitPattern();
              Close( bus );
              After( bus );
          } },
        { "read, HDR Exit", []( SdrWaveform& bus, U8 v, U64&, U64& ) {
              Read( bus, v );
              bus.HdrExitPattern();
              Close( bus );
              After( bus );
          } },
        { "write, HDR Restart", []( SdrWaveform& bus, U8 v, U64&, U64& ) {
              Write( bus, v );
              bus.HdrRestartPattern();
              Close( bus );
              After( bus );
          } },
        { "write, target reset", []( SdrWaveform& bus, U8 v, U64&, U64& ) {
              Write( bus, v );
              // A START follows the reset pattern before the STOP.
              bus.TargetResetPattern();
              bus.Start();
              Close( bus );
              After( bus );
          } },
        { "HDR-DDR write", []( SdrWaveform& bus, U8 v, U64& from, U64& to ) {
              // The DDR builder draws on the same BusWaveform, so its time continues from the SDR
              // part.
              DdrWaveform ddr( bus );
              EnterDdr( bus, ddr, from );
              // Write command 0x10 to address 0x09. The CRC word covers the command word and both
              // data words, since Word records each one.
              ddr.Command( false, 0x10, 0x09 );
              ddr.Word( 0xA55A );
              ddr.Word( U16( 0x0100 | v ) );
              ddr.CrcWord();
              LeaveDdr( bus, ddr, to );
          } },
        { "HDR-DDR read, restart, write", []( SdrWaveform& bus, U8 v, U64& from, U64& to ) {
              DdrWaveform ddr( bus );
              EnterDdr( bus, ddr, from );
              // Restart clears the pending CRC words, so the write's CRC covers only the write's
              // own command and word.
              ddr.Command( true, 0x12, 0x09 );
              ddr.Word( U16( 0x3400 | v ) );
              ddr.CrcWord();
              ddr.Restart();
              ddr.Command( false, 0x10, 0x09 );
              ddr.Word( 0x0102 );
              ddr.CrcWord();
              LeaveDdr( bus, ddr, to );
          } },
        { "HDR-DDR direct CCC", []( SdrWaveform& bus, U8 v, U64& from, U64& to ) {
              DdrWaveform ddr( bus );
              EnterDdr( bus, ddr, from );
              // Address 0x7E marks a CCC. The code 0x89 has bit 7 set, so it is direct, with v as
              // its defining byte.
              ddr.Command( false, 0x00, 0x7E );
              ddr.CccCommand( 0x89, v );
              ddr.CrcWord();
              ddr.Restart();
              ddr.Command( false, 0x00, 0x09 );
              ddr.Word( 0x0100 );
              ddr.CrcWord();
              LeaveDdr( bus, ddr, to );
          } },
        { "HDR-DDR abort", []( SdrWaveform& bus, U8 v, U64& from, U64& to ) {
              DdrWaveform ddr( bus );
              EnterDdr( bus, ddr, from );
              ddr.Command( false, 0x10, 0x09 );
              ddr.Word( U16( 0x0100 | v ) );
              // Only the two preamble bits of the next word are sent; the exit in LeaveDdr is the
              // pattern that must follow an abort.
              ddr.Abort( DdrWaveform::cCommandPreamble );
              LeaveDdr( bus, ddr, to );
          } },
    };
    const std::vector<std::pair<std::string, std::function<void( BtWaveform& bus, U8 variant )>>> bt = {
        { "HDR-BT write", []( BtWaveform& bus, U8 v ) {
              // ENTHDR3, then SCL falls; the message is a write to 0x09 with a CRC-16, since crc32
              // is false.
              Ccc( bus, 0x23 );
              bus.EnterHdr();
              bus.Send( BtWaveform::Message( 0x09, false, false, { 0x10, 0x11, 0x12, v } ) );
              bus.ExitAndStop();
              bus.Idle( 8 );
              After( bus );
          } },
        { "HDR-BT dual-lane write", []( BtWaveform& bus, U8 v ) {
              // Direct MLANE: dual-lane HDR-BT for the target.
              Ccc( bus, 0x9D );
              bus.Write( 0x23 );
              bus.Start();
              bus.Address( 0x09, false );
              bus.Write( 0x01 );
              Close( bus );
              Ccc( bus, 0x23 );
              bus.EnterHdr();
              // CRC-32, sent over SDA and SDA1.
              bus.Send( BtWaveform::Message( 0x09, false, true, { 0x00, 0x11, 0x22, 0x33, v } ), 2 );
              // HalfPeriod()/2 is a quarter of an SCL period, 2 samples at 100 MHz. SDA1 is then
              // set high before the exit and STOP, which drive SDA only.
              bus.AdvanceSamples( bus.HalfPeriod() / 2 );
              bus.Set( BusWaveform::SDA1, BIT_HIGH );
              bus.ExitAndStop();
              bus.Idle( 8 );
              After( bus );
          } },
        { "HDR-BT write, restart, read", []( BtWaveform& bus, U8 v ) {
              Ccc( bus, 0x23 );
              bus.EnterHdr();
              bus.Send( BtWaveform::Message( 0x09, false, false, { 0x10, 0x11, 0x12, v } ) );
              // A restart between the messages; the second is a read transfer with a CRC-32.
              bus.Restart();
              bus.Send( BtWaveform::Message( 0x09, true, true, { 0xC0, 0xC1, 0xC2, 0xC3 } ) );
              bus.ExitAndStop();
              bus.Idle( 8 );
              After( bus );
          } },
    };
    std::vector<BusScenario> scenarios;
    // 8 and 4 samples per SCL period.
    for( const U64 rate : { U64( 100000000 ), U64( 50000000 ) } )
    for( const U8 variant : { U8( 0x5A ), U8( 0xA5 ), U8( 0x5B ), U8( 0xA4 ) } )
    {
        // The variants end in bit 0, 1, 1, 0 and begin with bit 0, 1, 0, 1, so both levels occur
        // before and after each variant byte.
        const double scl = 12.5e6;
        // to_string gives decimal, so for 0x5A at 100 MHz the suffix reads " (last byte 90, 100
        // MHz)".
        const std::string suffix = " (last byte " + std::to_string( variant ) + ", " + std::to_string( rate / 1000000 ) + " MHz)";
        for( const auto& [ name, build ] : sdr )
        {
            // A fresh builder per scenario, with no extra lanes: SCL and SDA only.
            SdrWaveform bus( rate, scl );
            bus.Idle( 8 );
            BusScenario scenario;
            scenario.name = name + suffix;
            // The DDR bounds are written straight into the scenario.
            build( bus, variant, scenario.ddrFrom, scenario.ddrTo );
            scenario.capture = bus.ToCapture();
            scenarios.push_back( scenario );
        }
        for( const auto& [ name, build ] : bt )
        {
            // One extra lane, so the capture carries SCL, SDA and SDA1, which the dual-lane case
            // needs; IdleBus starts with SDR traffic.
            BtWaveform bus( rate, scl, 1, BtWaveform::IdleBus );
            bus.Idle( 8 );
            build( bus, variant );
            // Aggregate initialisation sets name and capture; ddrFrom and ddrTo stay zero.
            scenarios.push_back( { name + suffix, bus.ToCapture() } );
        }
    }
    return scenarios;
}
