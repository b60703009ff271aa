#pragma once
// The protocol machines the worker's dispatcher holds, one per bus mode.
#include "I3cHighLevelStateMachineHandler.h"
#include "I3cPassiveStateMachine.h"

typedef HLSMHandlerT<I3cPassiveStateMachine<I3C::Sdr>, I3cPassiveStateMachine<I3C::HdrDdr>,
                     I3cPassiveStateMachine<I3C::HdrBt>>
    HLSMHandler;
