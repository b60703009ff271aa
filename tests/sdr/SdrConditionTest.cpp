// START, repeated START and STOP frames: which START is a "START" and which an "R-START", and
// a start or stop marker at the sample of every one of them.
#include "SdrDecode.h"
#include <functional>
#include <gtest/gtest.h>

namespace
{
struct ConditionCase
{
    const char* name;
    std::function<void( SdrWaveform& )> traffic;
    std::vector<std::string> types;
};

void WriteTo28( SdrWaveform& w )
{
    w.Start();
    w.Address( 0x28, false );
    w.Write( 0x11 );
}

const std::vector<ConditionCase>& Cases()
{
    static const std::vector<ConditionCase> cases = {
        { "StartAfterStop",
          []( SdrWaveform& w ) {
              WriteTo28( w );
              w.Stop();
              w.Idle();
              WriteTo28( w );
              w.Stop();
          },
          { "START", "ADDRESS", "DATA", "STOP", "START", "ADDRESS", "DATA", "STOP" } },
        { "TwoStopsInARow",
          []( SdrWaveform& w ) {
              WriteTo28( w );
              w.Stop();
              w.Stop();
          },
          { "START", "ADDRESS", "DATA", "STOP", "STOP" } },
        // The bus never saw a STOP since the pattern frame: the START repeats one.
        { "StartAfterAPatternFrame",
          []( SdrWaveform& w ) {
              WriteTo28( w );
              w.HdrRestartPattern();
              w.Stop(); // SDA rises while SCL is high: the bus is idle, no STOP event
              WriteTo28( w );
              w.Stop();
          },
          { "START", "ADDRESS", "DATA", "HDR R-START", "R-START", "ADDRESS", "DATA", "STOP" } },
        // A read broken off by a repeated START that a pattern follows: an ABORT, the pattern,
        // and the next START repeats one.
        { "StartAfterAnAbort",
          []( SdrWaveform& w ) {
              w.Start();
              w.Address( 0x7E, false );
              w.Start();
              w.Address( 0x28, true );
              w.Read( 0x12, true );
              w.SdaFallWhileSclHigh();
              w.HdrRestartPattern();
              w.Stop();
              WriteTo28( w );
              w.Stop();
          },
          { "START", "I3C BC ADDR", "R-START", "ADDRESS", "DATA", "ABORT", "HDR R-START", "R-START", "ADDRESS", "DATA",
            "STOP" } },
    };
    return cases;
}

class SdrCondition : public ::testing::TestWithParam<ConditionCase>
{
};

// The samples of the frames of the given types.
std::vector<U64> FrameSamples( const DecodeResult& result, const std::vector<std::string>& types )
{
    std::vector<U64> samples;
    for( const auto& frame : result.table )
        for( const auto& type : types )
            if( frame.type == type )
                samples.push_back( frame.start );
    return samples;
}
}

TEST_P( SdrCondition, FramesAndMarkers )
{
    const ConditionCase& c = GetParam();
    SdrWaveform wave( 100000000, 12.5e6 );
    wave.Idle();
    c.traffic( wave );
    wave.Idle();
    const DecodeResult result = DecodeSdr( wave );
    EXPECT_EQ( TypeNames( result ), c.types );
    EXPECT_EQ( MarkerSamples( result, AnalyzerResults::Start ), FrameSamples( result, { "START", "R-START" } ) );
    EXPECT_EQ( MarkerSamples( result, AnalyzerResults::Stop ), FrameSamples( result, { "STOP" } ) );
    EXPECT_EQ( MarkerSamples( result, AnalyzerResults::ErrorSquare ), FrameSamples( result, { "ABORT" } ) );
    ExpectMarkersOnTheirLines( result );
}

INSTANTIATE_TEST_SUITE_P( Cases, SdrCondition, ::testing::ValuesIn( Cases() ),
                          []( const ::testing::TestParamInfo<ConditionCase>& info ) { return info.param.name; } );
