#pragma once
#include "AnalyzerChannelData.h"
#include "AnalyzerResults.h"
#include "AnalyzerSettings.h"
#include "AnalyzerTypes.h"
#include "SimulationChannelDescriptor.h"
#include <memory>

namespace standin
{
class Session;
}

// Base of every analyzer the host loads.
class Analyzer
{
  public:
    Analyzer();
    virtual ~Analyzer();
    Analyzer( const Analyzer& ) = delete;
    Analyzer& operator=( const Analyzer& ) = delete;

    virtual void WorkerThread() = 0;
    virtual U32 GenerateSimulationData( U64 newest_sample_requested, U32 sample_rate,
                                        SimulationChannelDescriptor** simulation_channels ) = 0;
    virtual U32 GetMinimumSampleRateHz() = 0;
    virtual const char* GetAnalyzerName() const = 0;
    virtual bool NeedsRerun() = 0;
    virtual void SetupResults() = 0;

    void SetAnalyzerSettings( AnalyzerSettings* settings );
    void SetAnalyzerResults( AnalyzerResults* results );
    // Ends the worker thread and returns once it has stopped.
    void KillThread();
    U64 GetSampleRate();
    U32 GetSimulationSampleRate();
    U64 GetTriggerSample();
    // One object per channel for the whole run; null for a channel the capture lacks.
    AnalyzerChannelData* GetAnalyzerChannelData( const Channel& channel );

    // The host's view of this analyzer (stand-in only).
    standin::Session& Host();

  private:
    std::unique_ptr<standin::Session> mSession;
};

class Analyzer2 : public Analyzer
{
  public:
    Analyzer2();
    void UseFrameV2();
};
