#pragma once
// The channels a worker moves first (a bus decoder's clock and data, which it moves together)
// and the others, which it reads only at or after the point every lead has reached (extra data
// lanes, sampled where clock and data stand). Nothing behind that point can be asked about any
// more, so as the leads move on each other cursor is moved there too, without waiting, and
// hands back the blocks it passes: a channel the worker never reads is not held whole, and
// one it reads later has the level and the edges from that point on. Worker side.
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
    // A lead's cursor has moved past transitions.
    void LeadMoved();

  private:
    std::vector<AnalyzerChannelData*> mLeads;
    std::vector<AnalyzerChannelData*> mOthers;
    U64 mReached = 0; // where the others were last moved to
};
}
