// Leaving SDR for HDR-DDR on ENTHDR0 and coming back after the HDR exit and its STOP.
#include "DdrWaveform.h"
#include "SdrDecode.h"
#include <gtest/gtest.h>

namespace
{
// ENTHDR0 (with a good or a wrong parity T-bit), one HDR-DDR write, the exit and the STOP.
void HdrDdrVisit( SdrWaveform& bus, bool goodParity )
{
    DdrWaveform ddr( bus );
    bus.Idle( 4 );
    bus.Start();
    bus.Address( 0x7E, false );
    bus.Write( 0x20, goodParity );
    ddr.Enter();
    ddr.Command( false, 0x20, 0x50 );
    ddr.Word( 0x1234 );
    ddr.CrcWord();
    ddr.Exit();
    ddr.Stop();
}

void SdrWrite( SdrWaveform& bus )
{
    bus.Idle( 4 );
    bus.Start();
    bus.Address( 0x28, false );
    bus.Write( 0x5A );
    bus.Stop();
    bus.Idle( 4 );
}

const std::vector<std::string> cVisit = { "START", "I3C BC ADDR", "CCC CMD", "DDR CMD", "DDR DATA", "DDR CRC",
                                          "DDR HDR EXIT", "DDR STOP" };
const std::vector<std::string> cWrite = { "START", "ADDRESS", "DATA", "STOP" };
}

TEST( SdrHdrReturn, SdrResumesAfterTheStopWithoutFalseUndersampling )
{
    for( const bool goodParity : { true, false } )
    {
        for( const bool sclPulse : { false, true } )
        {
            SdrWaveform bus( 100000000, 12.5e6 );
            HdrDdrVisit( bus, goodParity );
            if( sclPulse )
            {
                // SCL pulses once on the idle bus: the first edge SDR meets after HDR. Against
                // the levels of the ENTHDR0 T-bit it would look like both lines had changed.
                bus.Idle( 2 );
                bus.Set( BusWaveform::SCL, BIT_LOW );
                bus.AdvancePeriods( 0.5 );
                bus.Set( BusWaveform::SCL, BIT_HIGH );
            }
            SdrWrite( bus );
            const DecodeResult result = DecodeSdr( bus );
            // The pulse samples a stray bit; the START still opens the write.
            std::vector<std::string> expected = cVisit;
            expected.insert( expected.end(), cWrite.begin(), cWrite.end() );
            EXPECT_EQ( TypeNames( result ), expected ) << goodParity << sclPulse;
            EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::ErrorX ).empty() ) << goodParity << sclPulse;
            for( const auto& frame : result.table )
                for( const auto& field : frame.frame.Fields() )
                    EXPECT_NE( field.key, "Undersampling" ) << frame.type;
            EXPECT_EQ( result.frames.back().mType, 2 );
            EXPECT_EQ( result.frames[ result.frames.size() - 2 ].mData1, 0x5Au );
        }
    }
}
