#pragma once
// The protocol machines the worker's dispatcher holds, one per bus mode.
#include "I3cHighLevelStateMachineHandler.h"
#include "I3cPassiveStateMachine.h"
#include "../sdr/I3cSDRHighLevelStateMachine.h"
#include "../hdr_ddr/I3cDDRHighLevelStateMachine.h"
#include "../hdr_bt/I3cBTHighLevelStateMachine.h"

typedef HLSMHandlerT<I3cSDRHighLevelStateMachine, I3cDDRStateMachine,
                     I3cBTStateMachine>
    HLSMHandler;
