#pragma once
#include "I3cDefinitions.h"

// A protocol state machine as the mode dispatcher drives it.
class GenericHLSM
{
  public:
    // Consumes one event of the machine's line decoder, commits what it produces and answers
    // the mode to run next.
    virtual I3C::I3CDataMode ProcessLowLevelCommunicationEvent() = 0;
    // Called on the machine being left, with the mode being entered.
    virtual void ExitToNextMode( I3C::I3CDataMode nextMode ) = 0;

  protected:
    ~GenericHLSM() = default;
};
