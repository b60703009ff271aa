#pragma once
// The protocol machines the worker's dispatcher holds, one per bus mode.
#include "../hdr_bt/I3cBTHighLevelStateMachine.h"
#include "../hdr_ddr/I3cDDRHighLevelStateMachine.h"
#include "../sdr/I3cSDRHighLevelStateMachine.h"
#include "I3cHighLevelStateMachineHandler.h"

typedef HLSMHandlerT<I3cSDRHighLevelStateMachine, I3cDDRStateMachine, I3cBTStateMachine> HLSMHandler;
