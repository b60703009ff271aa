#include "RecordedCapture.h"

namespace
{
__extension__ typedef unsigned __int128 Wide;

// The first sample of `to` Hz at or after sample `sample` of `from` Hz.
U64 SampleAtOrAfter( U64 sample, U64 from, U64 to )
{
    return U64( ( Wide( sample ) * to + from - 1 ) / from );
}
}

Capture RecordedAt( const Capture& capture, U64 rate )
{
    const U64 from = capture.sampleRate;
    Capture recorded = capture;
    recorded.sampleRate = rate;
    recorded.endSample = SampleAtOrAfter( capture.endSample, from, rate ) + 1;
    recorded.triggerSample = SampleAtOrAfter( capture.triggerSample, from, rate );
    for( CaptureChannel& channel : recorded.channels )
    {
        std::vector<U64> changes;
        for( const U64 sample : channel.transitions )
        {
            const U64 at = SampleAtOrAfter( sample, from, rate );
            // Two changes on one sample are none.
            if( !changes.empty() && changes.back() == at )
                changes.pop_back();
            else
                changes.push_back( at );
        }
        channel.transitions = changes;
    }
    return recorded;
}
