// The HDR-BT line decoder on hand-made edges: SDA glitches that form no pattern, and the lines
// it logs.
#include "BtTestSupport.h"
#include <algorithm>
#include <gtest/gtest.h>

using namespace bttest;

namespace
{
// Half an SCL period, SDA taking the levels given on its way, then the SCL edge.
void Edge( BtWaveform& bus, const std::vector<int>& sdaLevels = {} )
{
    const double step = bus.HalfPeriod() / double( sdaLevels.size() + 1 );
    for( int level : sdaLevels )
    {
        bus.AdvanceSamples( step );
        bus.Set( BusWaveform::SDA, level );
    }
    bus.AdvanceSamples( step );
    bus.Set( BusWaveform::SCL, bus.Level( BusWaveform::SCL ) == BIT_HIGH ? BIT_LOW : BIT_HIGH );
}
}

TEST( BtLineDecoder, GlitchWithoutPatternCostsAClockAndKeepsTheByteStart )
{
    // SDA high throughout but for a glitch (two changes) in one SCL-low phase: the rising edge
    // after it and the falling edge after that carry no bit and no arrow; the byte, 0xFF,
    // completes two edges later and still starts at its first rising edge.
    for( int glitchAfter : { 0, 2, 4 } )
    {
        SCOPED_TRACE( "glitch after " + std::to_string( glitchAfter ) + " edges" );
        BtWaveform bus( cSampleRate, cSclHz );
        std::vector<U64> edges;
        for( int edge = 0; edge < 10; ++edge )
        {
            Edge( bus, edge == glitchAfter ? std::vector<int>{ 0, 1 } : std::vector<int>{} );
            edges.push_back( bus.Now() );
        }
        const DecodeResult result = RunBt( bus );

        ASSERT_EQ( result.frames.size(), 1u );
        EXPECT_EQ( result.frames[ 0 ].mData1 & 0xFF, 0xFFu );
        const size_t first = glitchAfter == 0 ? 2 : 0;
        EXPECT_EQ( U64( result.frames[ 0 ].mStartingSampleInclusive ), edges[ first ] );
        EXPECT_EQ( U64( result.frames[ 0 ].mEndingSampleInclusive ), edges[ 9 ] );
        std::vector<U64> arrows, expected;
        for( const standin::StoredMarker& marker : result.markers )
            arrows.push_back( marker.sample );
        for( int edge = 0; edge < 10; ++edge )
            if( edge != glitchAfter && edge != glitchAfter + 1 )
                expected.push_back( edges[ size_t( edge ) ] );
        EXPECT_EQ( arrows, expected );
    }
}

TEST( BtLineDecoder, NoiseLongerThanAnyPatternIsAGlitch )
{
    // SDA changes while SCL is low before the header, ending low: 261 changes would wrap round
    // to a restart's five, 521 (261 falls) to an exit's five falls. Counted past the top, the
    // noise only costs a clock as a short glitch does, and the message after it decodes whole.
    const BtMessage message = BtWaveform::Message( 0x50, false, false, { 0x11, 0x22 } );
    ASSERT_EQ( message.header[ 0 ] & 1, 0 ); // its first bit leaves SDA low
    for( int changes : { 261, 521 } )
    {
        SCOPED_TRACE( std::to_string( changes ) + " changes" );
        BtWaveform bus( cSampleRate, cSclHz );
        bus.ToggleSda( changes );
        Edge( bus ); // SCL rises: no bit after the noise
        Edge( bus ); // SCL falls: counted as the one change of the next low phase
        bus.Send( message );
        EXPECT_EQ( Rendered( RunBt( bus ) ), Reference( message ) );
    }
}

TEST( BtLineDecoder, LogsEveryByteAndPattern )
{
    BtWaveform bus( cSampleRate, cSclHz );
    bus.Send( BtWaveform::Message( 0x50, false, false, { 1, 2 } ) );
    bus.Restart();
    bus.ExitAndStop();
    RunBt( bus );

    const std::vector<std::string> lines = DebugLogLines();
    const auto count = [ & ]( const std::string& text ) {
        return std::count_if( lines.begin(), lines.end(),
                              [ & ]( const std::string& line ) { return line.find( text ) != std::string::npos; } );
    };
    EXPECT_GE( count( "[QueueEvent] BT Byte event detected" ), 46 );
    EXPECT_GE( count( "[QueueEvent] HDR Restart pattern detected" ), 1 );
    EXPECT_GE( count( "[QueueEvent] HDR Exit pattern detected" ), 1 );
}
