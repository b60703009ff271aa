#pragma once
// Process-wide state shared by every CCC decoder: the SDR line decoder and frame of the CCC in
// progress, and the dispatcher's multi-lane configuration.
#include "../core/I3cDefinitions.h"

class I3cSDRLowLevelStateMachine;
class I3cSDRFrame;

class CCCAnalyzer
{
  public:
    static I3cSDRLowLevelStateMachine* mLowLevelSM;
    static I3cSDRFrame* mFrame;
    static I3C::MultiLaneConfig* mMlConfig;
};
