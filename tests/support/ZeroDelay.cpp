#include "ZeroDelay.h"
#include <algorithm>

Capture ZeroDelayForm( const Capture& capture, U64 from, U64 to )
{
    Capture moved = capture;
    const CaptureChannel& scl = capture.channels[ 0 ];
    for( size_t line = 1; line < moved.channels.size(); ++line )
    {
        std::vector<U64>& changes = moved.channels[ line ].transitions;
        // The SCL edge before each change: changes after one edge move by one shift, the first's.
        size_t edge = SIZE_MAX; // index into scl.transitions
        U64 shift = 0;
        for( U64& change : changes )
        {
            const auto after = std::upper_bound( scl.transitions.begin(), scl.transitions.end(), change );
            if( after == scl.transitions.begin() )
                continue;
            const size_t before = size_t( after - scl.transitions.begin() ) - 1;
            const U64 at = scl.transitions[ before ];
            // SCL's level after its edge: the initial level flipped once per edge.
            const bool low = ( scl.initial == BIT_HIGH ) == ( before % 2 == 0 );
            if( !low && !( at >= from && at < to ) )
                continue;
            if( before != edge )
            {
                edge = before;
                shift = change - at;
            }
            change -= shift;
        }
    }
    return moved;
}
