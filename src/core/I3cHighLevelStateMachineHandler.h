#pragma once
// The mode dispatcher: owns the three protocol machines, feeds one bus event at a time to the
// machine of the mode in force and switches machines when a machine answers another mode.
// A template over the machine types so that tests can drive it with machines of their own.
#include "../ccc/CCCAnalyzer.h"
#include "GenericHLSM.h"
#include "I3cAnalyzerSettings.h"
#include "I3cDebugLogger.h"
#include "I3cDefinitions.h"
#include <AnalyzerChannelData.h>
#include <array>
#include <map>

class I3cAnalyzerResults;

typedef std::array<AnalyzerChannelData*, 4> I3cLaneChannels;

template <class SdrMachine, class DdrMachine, class BtMachine>
class HLSMHandlerT
{
  public:
    HLSMHandlerT( I3cAnalyzerSettings* settings, AnalyzerChannelData* sda, AnalyzerChannelData* scl,
                  const I3cLaneChannels& lanes, I3cAnalyzerResults* results, U32 sampleRate )
        : mSdrStateMachine( settings, sda, scl, results, sampleRate ),
          mDdrStateMachine( settings, sda, scl, results ),
          mBtStateMachine( settings, sda, scl, lanes, &mMultiLaneConfig, results )
    {
        mMultiLaneConfig.defaultCoding = MlCodingFromSetting( settings->GetDefaultMlCoding() );
        CCCAnalyzer::mMlConfig = &mMultiLaneConfig;
        mStateMachines[ I3C::Sdr ] = &mSdrStateMachine;
        mStateMachines[ I3C::HdrDdr ] = &mDdrStateMachine;
        mStateMachines[ I3C::HdrBt ] = &mBtStateMachine;
        const S32 start = settings->GetStartingMode();
        mCurrentMode = ( start == 1 ) ? I3C::HdrDdr : ( start == 2 ) ? I3C::HdrBt : I3C::Sdr;
        mCurrentStateMachine = mStateMachines[ mCurrentMode ];
    }

    ~HLSMHandlerT()
    {
        // Leave no pointer to this run's configuration behind for a later MLANE to write into.
        if( CCCAnalyzer::mMlConfig == &mMultiLaneConfig )
            CCCAnalyzer::mMlConfig = nullptr;
    }

    HLSMHandlerT( const HLSMHandlerT& ) = delete;
    HLSMHandlerT& operator=( const HLSMHandlerT& ) = delete;

    // One step of the worker loop: one event of the current machine.
    void Decode()
    {
        auto entry = mStateMachines.find( mCurrentMode );
        if( entry == mStateMachines.end() )
        {
            // Cannot happen with the three machines; keep the host process alive and fall back.
            DebugLogger::GetInstance()->PrintLog(
                "Decoding mode is not supported by this version of the I3C HDR analyzer, contact support" );
            mCurrentMode = I3C::Sdr;
            mCurrentStateMachine = mStateMachines[ I3C::Sdr ];
            return;
        }
        const I3C::I3CDataMode previous = mCurrentMode;
        const I3C::I3CDataMode next = mCurrentStateMachine->ProcessLowLevelCommunicationEvent();
        mCurrentMode = next;
        if( next == previous )
            return;
        mCurrentStateMachine->ExitToNextMode( next );
        auto nextEntry = mStateMachines.find( next );
        mCurrentStateMachine = ( nextEntry != mStateMachines.end() ) ? nextEntry->second : nullptr;
        if( mCurrentStateMachine == nullptr )
        {
            DebugLogger::GetInstance()->PrintLog(
                "Decoding mode is not supported by this version of the I3C HDR analyzer, contact support" );
            mCurrentMode = I3C::Sdr;
            mCurrentStateMachine = &mSdrStateMachine;
        }
    }

    I3C::I3CDataMode GetCurrentMode() const { return mCurrentMode; }
    const I3C::MultiLaneConfig& GetMultiLaneConfig() const { return mMultiLaneConfig; }
    SdrMachine& Sdr() { return mSdrStateMachine; }
    DdrMachine& Ddr() { return mDdrStateMachine; }
    BtMachine& Bt() { return mBtStateMachine; }

    static I3C::MlCoding MlCodingFromSetting( S32 setting )
    {
        return setting == 1 ? I3C::DualLaneCompatible : setting == 2 ? I3C::QuadLaneCompatible : I3C::SingleLane;
    }

  private:
    SdrMachine mSdrStateMachine;
    DdrMachine mDdrStateMachine;
    BtMachine mBtStateMachine;
    GenericHLSM* mCurrentStateMachine = nullptr;
    I3C::I3CDataMode mCurrentMode = I3C::Sdr;
    I3C::MultiLaneConfig mMultiLaneConfig;
    std::map<I3C::I3CDataMode, GenericHLSM*> mStateMachines;
};
