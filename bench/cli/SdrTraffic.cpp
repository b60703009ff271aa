#include "SdrTraffic.h"
#include "SdrWaveform.h"
#include <limits>
#include <stdexcept>

namespace
{
const double cSclHz = 12.5e6;
const unsigned cIdle = 3; // both lines high

// One transfer as the tests build it, from an idle bus back to an idle bus.
SdrWaveform Transfer( uint64_t index )
{
    SdrWaveform bus( cSampleRate, cSclHz );
    bus.Idle( 2 );
    bus.Start();
    bus.Address( 0x7E, false );
    bus.Start();
    const bool read = index % 2 == 1;
    bus.Address( U8( 0x08 + index % 0x30 ), read );
    for( unsigned i = 0; i < 4; ++i )
    {
        const U8 value = U8( index * 7 + i * 13 );
        if( read )
            bus.Read( value, i < 3 );
        else
            bus.Write( value );
    }
    bus.Stop();
    return bus;
}
}

TrafficSize WriteSdrTraffic( uint64_t transfers, const std::vector<CaptureStream*>& streams )
{
    auto change = [ & ]( uint64_t sample, unsigned levels ) {
        for( CaptureStream* stream : streams )
            stream->Change( sample, levels );
    };
    TrafficSize size;
    unsigned levels = cIdle;
    change( 0, levels );
    uint64_t offset = 0; // the sample where this transfer starts
    for( uint64_t index = 0; index < transfers; ++index )
    {
        const SdrWaveform bus = Transfer( index );
        const Capture capture = bus.ToCapture();
        const std::vector<U64>& scl = capture.channels[ 0 ].transitions;
        const std::vector<U64>& sda = capture.channels[ 1 ].transitions;
        const U64 none = std::numeric_limits<U64>::max();
        for( size_t s = 0, d = 0; s < scl.size() || d < sda.size(); )
        {
            const U64 sample = std::min( s < scl.size() ? scl[ s ] : none, d < sda.size() ? sda[ d ] : none );
            if( s < scl.size() && scl[ s ] == sample )
            {
                levels ^= 1;
                ++s;
                ++size.edges;
            }
            if( d < sda.size() && sda[ d ] == sample )
            {
                levels ^= 2;
                ++d;
                ++size.edges;
            }
            change( offset + sample, levels );
        }
        if( levels != cIdle || capture.endSample > bus.Now() + 1 )
            throw std::logic_error( "a transfer does not end on an idle bus" );
        offset += bus.Now();
    }
    // A little idle bus to close; the last sample is odd so that the change-list and VCD
    // times, whose grid is the coarsest one they all fall on, give 100 MHz like the session.
    size.endSample = offset + 16;
    if( size.endSample % 2 == 1 )
        ++size.endSample;
    for( CaptureStream* stream : streams )
        stream->Finish( size.endSample );
    return size;
}

TrafficSize WriteSdrCaptures( uint64_t transfers, const std::string& folder )
{
    const auto csv = OpenChangeListStream( folder + "/capture.csv" );
    const auto vcd = OpenVcdStream( folder + "/capture.vcd" );
    const auto sr = OpenSigrokSession( folder + "/capture.sr" );
    return WriteSdrTraffic( transfers, { csv.get(), vcd.get(), sr.get() } );
}
