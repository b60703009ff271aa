#pragma once
// The channels a worker moves first (a bus decoder's clock and data, which it moves together
// from edge to edge) and the others, which it reads only where the leads stand (extra data
// lanes, sampled at clock and data edges): where they stand now, or later at an edge of one of
// them. Nothing behind the point the leads have reached, nor between it and their next edge,
// can be asked about, so as the leads move on each other cursor is moved to that point,
// without waiting, and hands back the blocks it passes and those that lie wholly before the
// leads' next edge: a channel the worker never reads is not held whole, even while the leads
// stand still, and one it reads later has the level and the edges from where it is read on.
// Worker side.
#include "AnalyzerTypes.h"
#include <vector>

class AnalyzerChannelData;

namespace standin
{
class Followers
{
  public:
    // Before the worker starts; marks the leads' cursors.
    void Set( std::vector<AnalyzerChannelData*> leads, std::vector<AnalyzerChannelData*> others );
    // A lead's cursor has synced: it may have moved, or learnt of its next edge.
    void LeadMoved();

  private:
    std::vector<AnalyzerChannelData*> mLeads;
    std::vector<AnalyzerChannelData*> mOthers;
    U64 mReached = 0; // where the others were last moved to
    U64 mAhead = 0;   // below which they were last thinned out
};
}
