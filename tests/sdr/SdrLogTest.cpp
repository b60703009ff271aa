// The SDR decoder's own debug-log lines, verbatim.
#include "DecodeLog.h"
#include "SdrDecode.h"
#include <algorithm>
#include <gtest/gtest.h>

TEST( SdrLog, BusErrorOnceAndUnhandledCode )
{
    SdrWaveform wave( 100000000, 12.5e6 );
    wave.Set( BusWaveform::SDA, BIT_LOW );
    wave.Set( BusWaveform::SCL, BIT_LOW );
    wave.AdvancePeriods( 1 );
    wave.Bits( 0x00, 0 ); // SCL toggles while SDA stays low: all of it inside the bus error
    wave.Stop();
    wave.Idle();
    wave.Start();
    wave.Address( 0x7E, false );
    wave.Write( 0x21 );
    wave.Stop();
    wave.Idle();

    const std::vector<std::string> log = DecodeLog( wave.ToCapture() );
    EXPECT_EQ( std::count( log.begin(), log.end(), "[QueueEvent] ERROR: Unsupported condition for the IdleBus State" ),
               1 );
    EXPECT_EQ( std::count( log.begin(), log.end(),
                           "[ProcessLowLevelCommunicationEvent] I3CBroadcast - ERROR. UNHANDLED CCC [0x21]" ),
               1 );
}
