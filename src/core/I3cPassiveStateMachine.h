#pragma once
// Stands in for a mode's protocol machine that is not built yet: walks the capture's edges and
// produces nothing, so that a run still reads its capture to the end.
#include "GenericHLSM.h"
#include "I3cAnalyzerSettings.h"
#include <AnalyzerChannelData.h>

template <I3C::I3CDataMode Mode>
class I3cPassiveStateMachine final : public GenericHLSM
{
  public:
    template <typename... Rest>
    I3cPassiveStateMachine( I3cAnalyzerSettings*, AnalyzerChannelData* sda, AnalyzerChannelData* scl, Rest&&... )
        : mSda( sda ), mScl( scl )
    {
    }

    I3C::I3CDataMode ProcessLowLevelCommunicationEvent() override
    {
        const bool sdaMore = mSda->DoMoreTransitionsExistInCurrentData();
        const bool sclMore = mScl->DoMoreTransitionsExistInCurrentData();
        if( !sdaMore && !sclMore )
        {
            mSda->GetSampleOfNextEdge(); // waits for more of the capture
            return Mode;
        }
        U64 next = sdaMore ? mSda->GetSampleOfNextEdge() : mScl->GetSampleOfNextEdge();
        if( sdaMore && sclMore && mScl->GetSampleOfNextEdge() < next )
            next = mScl->GetSampleOfNextEdge();
        mScl->AdvanceToAbsPosition( next );
        mSda->AdvanceToAbsPosition( next );
        return Mode;
    }

    void ExitToNextMode( I3C::I3CDataMode ) override {}

  private:
    AnalyzerChannelData* mSda;
    AnalyzerChannelData* mScl;
};
