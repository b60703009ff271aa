#pragma once
// Wraps a stored host frame in the frame kind of its mode for one bubble request or export
// line; the wrapper is destroyed as its own kind when `use` returns.
#include "../hdr_bt/I3cBTFrame.h"
#include "../hdr_ddr/I3cDDRFrame.h"
#include "../sdr/I3cSDRFrame.h"
#include "I3cDefinitions.h"
#include <AnalyzerResults.h>

template <class Use>
void WithFrameKind( const Frame& stored, Use&& use )
{
    switch( I3C::GetDecodingMode( stored.mType ) )
    {
    case I3C::HdrDdr:
    {
        I3cDDRFrame frame( stored );
        use( frame );
        break;
    }
    case I3C::HdrBt:
    {
        I3cBTFrame frame( stored );
        use( frame );
        break;
    }
    default: // every other type byte is an SDR or CCC frame
    {
        I3cSDRFrame frame( stored );
        use( frame );
        break;
    }
    }
}
