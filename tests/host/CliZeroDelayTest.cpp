// Zero-delay simulation dumps: SDA changes in the very time step of the SCL edge that lets it.
#include "BtWaveform.h"
#include "CliRun.h"
#include "DdrWaveform.h"
#include "ZeroDelay.h"
#include <gtest/gtest.h>
#include <sstream>

namespace
{
void PrivateWrite( SdrWaveform& bus, U8 last )
{
    bus.Start();
    bus.Address( 0x7E, false );
    bus.Start();
    bus.Address( 0x30, false );
    bus.Write( 0x10 );
    bus.Write( last );
}

// A private write closed by the HDR Exit as a testbench writes it, SDA's first fall `delay`
// samples after SCL's: `scl = 0; repeat (4) begin sda = 0; #20; sda = 1; #20; end`, then SCL
// rises and SDA falls and rises as the STOP. With `endsLow` the pattern leaves SDA low after its
// fourth fall, and the STOP is SDA's rise; `rise` is where SCL rises after the pattern.
Capture ExitAfterWrite( double delay, bool endsLow = false, U64* rise = nullptr )
{
    SdrWaveform bus( 100000000, 12.5e6 );
    bus.Idle();
    PrivateWrite( bus, 0x5A ); // T-bit 1: SDA is high as the pattern begins
    bus.AdvancePeriods( 0.25 );
    bus.Set( BusWaveform::SCL, BIT_LOW );
    bus.AdvanceSamples( delay );
    for( int fall = 0; fall < 4; ++fall )
    {
        bus.Set( BusWaveform::SDA, BIT_LOW );
        bus.AdvanceSamples( 2 );
        if( !endsLow || fall < 3 )
            bus.Set( BusWaveform::SDA, BIT_HIGH );
        bus.AdvanceSamples( 2 );
    }
    bus.Set( BusWaveform::SCL, BIT_HIGH );
    if( rise != nullptr )
        *rise = bus.Now();
    bus.AdvanceSamples( 2 );
    if( !endsLow )
    {
        bus.Set( BusWaveform::SDA, BIT_LOW );
        bus.AdvanceSamples( 2 );
    }
    bus.Set( BusWaveform::SDA, BIT_HIGH );
    bus.Idle();
    PrivateWrite( bus, 0x11 );
    bus.Stop();
    bus.Idle();
    return bus.ToCapture();
}

// The export without its time column, and the bubbles.
std::string Decoded( const ScratchFolder& folder, const Capture& capture, const std::string& name, std::string& err )
{
    const std::string path = folder.Path( name + ".csv" );
    WriteChangeListCsv( capture, path );
    const Outcome outcome = RunProgram( folder, { path, "--bubbles", folder.Path( "bubbles" ) } );
    EXPECT_EQ( outcome.exitCode, 0 ) << outcome.err;
    err = outcome.err;
    std::istringstream lines( outcome.out );
    std::string untimed;
    for( std::string line; std::getline( lines, line ); )
    {
        const size_t second = line.find( ',', line.find( ',' ) + 1 );
        untimed += line.substr( 0, second ) + line.substr( line.find( ',', second + 1 ) ) + "\n";
    }
    return untimed + ReadFile( folder.Path( "bubbles" ) );
}
}

// A dump whose SDA changes in the time step of SCL's edge is read as the bus with SDA changing
// later, and nothing is said: patterns, HDR-DDR words, CRC, exit and STOP, HDR-BT lanes.
TEST( CliZeroDelayTest, DumpsAreReadAsTheBusWithNothingSaid )
{
    struct Case
    {
        std::string name;
        std::string shown; // in the bubbles of the bus
        Capture bus;
        U64 from = 0, to = 0; // where SCL-high changes move onto the rise too
    };
    std::vector<Case> cases = { { "exit after a write", "HDR Exit Pattern", ExitAfterWrite( 2 ) } };
    {
        // The STOP's SDA rise moved onto the SCL rise that closes the exit, as a zero-delay
        // controller that drives both at once dumps it.
        U64 rise = 0;
        Capture bus = ExitAfterWrite( 2, true, &rise );
        cases.push_back( { "exit after a write, its STOP on the exit's rise", "HDR Exit Pattern\n7\n", bus, rise,
                           rise + 1 } );
    }
    {
        SdrWaveform bus( 100000000, 12.5e6 );
        bus.Idle();
        PrivateWrite( bus, 0x5A );
        bus.HdrRestartPattern();
        bus.Stop();
        bus.Idle();
        cases.push_back( { "restart after a write", "HDR Restart Pattern", bus.ToCapture() } );
    }
    {
        // A read, its CRC word ending SDA low, a restart (its first change a rise), a write
        // aborted after its preamble, which ends SDA high, the exit (its first change a fall) and
        // the STOP.
        SdrWaveform bus( 100000000, 12.5e6 );
        DdrWaveform ddr( bus );
        bus.Idle();
        bus.Start();
        bus.Address( 0x7E, false );
        bus.Write( 0x20 );
        ddr.Enter();
        const U64 from = bus.Now();
        ddr.Command( true, 0x12, 0x09 );
        ddr.Word( 0x345A );
        ddr.CrcWord();
        ddr.Restart();
        ddr.Command( false, 0x10, 0x09 );
        ddr.Bits( 0x1, 2 );
        ddr.Exit();
        const U64 to = ddr.Stop().end;
        bus.Idle();
        PrivateWrite( bus, 0x11 );
        bus.Stop();
        bus.Idle();
        const std::string crcExitStop = "CRC5 [0x11] OK\n6\tHDRRES\tHDR Restart\tHDR Restart Pattern\n7\t"
                                        "DDR [0x1][0x10][0x09][0x3]\tDDR: Pre. [0x1] W/R. [W] Cmd. [0x10] Addr. [0x09] "
                                        "Par. [0x3] OK\tHDR-DDR Command Word: Preamble [0x1] W/R. [W] Command [0x10] "
                                        "Address [0x09] Parity [0x3] OK\n8\tAbort\tAborted Transaction\tAborted "
                                        "Transaction\n9\tHDREXIT\tHDR Exit\tHDR Exit Pattern\n10\n";
        cases.push_back( { "HDR-DDR", crcExitStop, bus.ToCapture() } );
        cases.push_back( { "HDR-DDR, on either edge", crcExitStop, bus.ToCapture(), from, to } );
    }
    {
        BtWaveform bus( 100000000, 12.5e6, 1, BtWaveform::IdleBus );
        bus.Idle();
        bus.Start();
        bus.Address( 0x7E, false );
        bus.Write( 0x9D ); // direct MLANE: dual-lane HDR-BT for 0x09
        bus.Write( 0x23 );
        bus.Start();
        bus.Address( 0x09, false );
        bus.Write( 0x01 );
        bus.Stop();
        bus.Idle();
        bus.Start();
        bus.Address( 0x7E, false );
        bus.Write( 0x23 );
        bus.EnterHdr();
        bus.Send( BtWaveform::Message( 0x09, false, true, { 0x00, 0x11, 0x22, 0x33 } ), 2 );
        bus.AdvanceSamples( bus.HalfPeriod() / 2 );
        bus.Set( BusWaveform::SDA1, BIT_HIGH );
        bus.ExitAndStop();
        cases.push_back( { "HDR-BT on two lanes", "HDR-BT Data Block [3]=0x33\n", bus.ToCapture() } );
    }
    ScratchFolder folder;
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.name );
        std::string err;
        const std::string bus = Decoded( folder, c.bus, "bus", err );
        ASSERT_EQ( err, "" );
        EXPECT_NE( bus.find( c.shown ), std::string::npos ) << bus;
        const std::string dump = Decoded( folder, ZeroDelayForm( c.bus, c.from, c.to ), "dump", err );
        EXPECT_EQ( dump, bus );
        EXPECT_EQ( err, "" );
    }
}
