#pragma once
// The edge search the three line decoders share. SDA and SCL always move together, to the
// earlier of their next edges, so every decoder sees one position per line.
#include <AnalyzerChannelData.h>

// Moves SCL, then SDA, to the next edge of either and answers true. The very first search of
// a decoder (`firstEdge` set) takes the starting position itself as an edge, provided both
// lines stand on it. With no further edge in the data delivered so far, waits in the host for
// more of the capture and answers false; the caller searches again.
inline bool I3cFindNextEdge( AnalyzerChannelData* sda, AnalyzerChannelData* scl, bool& firstEdge )
{
    U64 next;
    if( firstEdge )
    {
        firstEdge = false;
        next = scl->GetSampleNumber();
        if( sda->GetSampleNumber() != next )
            return false;
    }
    else
    {
        const bool sclMore = scl->DoMoreTransitionsExistInCurrentData();
        const bool sdaMore = sda->DoMoreTransitionsExistInCurrentData();
        if( sclMore && sdaMore )
        {
            const U64 sclNext = scl->GetSampleOfNextEdge();
            const U64 sdaNext = sda->GetSampleOfNextEdge();
            next = sclNext < sdaNext ? sclNext : sdaNext;
        }
        else if( sclMore )
            next = scl->GetSampleOfNextEdge();
        else if( sdaMore )
            next = sda->GetSampleOfNextEdge();
        else
        {
            sda->GetSampleOfNextEdge(); // its answer does not matter: it waits for more data
            return false;
        }
    }
    scl->AdvanceToAbsPosition( next );
    sda->AdvanceToAbsPosition( next );
    return true;
}
