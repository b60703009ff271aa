/*
 * Defines the shared CCC decoder pointers, each starting null until assigned.
 */
#include "CCCAnalyzer.h"

I3cSDRLowLevelStateMachine* CCCAnalyzer::mLowLevelSM = nullptr;
I3cSDRFrame* CCCAnalyzer::mFrame = nullptr;
I3C::MultiLaneConfig* CCCAnalyzer::mMlConfig = nullptr;
