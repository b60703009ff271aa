#pragma once
// The protocol machines the worker's dispatcher holds, one per bus mode.
#include "I3cHighLevelStateMachineHandler.h"
#include "I3cPassiveStateMachine.h"
#include "../sdr/I3cSDRHighLevelStateMachine.h"

typedef HLSMHandlerT<I3cSDRHighLevelStateMachine, I3cPassiveStateMachine<I3C::HdrDdr>,
                     I3cPassiveStateMachine<I3C::HdrBt>>
    HLSMHandler;
