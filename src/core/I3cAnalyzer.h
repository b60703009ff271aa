/*
 * Declares the analyzer class that the host drives through its virtual methods, with the settings
 * and results it owns and the channel data it reads, along with the C functions the plugin
 * exports.
 */
#pragma once
#include "I3cAnalyzerResults.h"
#include "I3cAnalyzerSettings.h"
#include "I3cHighLevelStateMachineHandler.h"
#include "I3cSimulationDataGenerator.h"
#include <Analyzer.h>
#include <memory>
#include <string>

#if defined( _WIN32 )
#define I3C_EXPORT __declspec( dllexport )
#else
// Marks the entry points as exported, so the host can find them by name on each platform.
#define I3C_EXPORT __attribute__( ( visibility( "default" ) ) )
#endif

namespace PluginVersion
{
extern const std::string cPluginNameString;
}

class I3cAnalyzer : public Analyzer2
{
  public:
    I3cAnalyzer();
    ~I3cAnalyzer() override;

    void WorkerThread() override;
    U32 GenerateSimulationData( U64 newest_sample_requested, U32 sample_rate,
                                SimulationChannelDescriptor** simulation_channels ) override;
    U32 GetMinimumSampleRateHz() override;
    const char* GetAnalyzerName() const override;
    bool NeedsRerun() override;
    void SetupResults() override;

  protected:
    // Fetches the SDA and SCL channel data; answers SDA's, then that of SDA1..SDA3, null for an
    // unassigned lane.
    I3cLaneChannels FetchChannelData();

    std::unique_ptr<I3cAnalyzerSettings> mSettings;
    std::unique_ptr<I3cAnalyzerResults> mResults;
    // These stay null until WorkerThread fetches the channels, and WorkerThread decodes nothing
    // while either one is null.
    AnalyzerChannelData* mSdaChannelData = nullptr;
    AnalyzerChannelData* mSclChannelData = nullptr;
    I3cSimulationDataGenerator mSimulationDataGenerator;
    // Set by the first GenerateSimulationData call, so the generator is initialized only once.
    bool mSimulationInitialized = false;
    U32 mSampleRateHz = 0;
};

extern "C" I3C_EXPORT const char* GetAnalyzerName();
extern "C" I3C_EXPORT Analyzer* CreateAnalyzer();
extern "C" I3C_EXPORT void DestroyAnalyzer( Analyzer* analyzer );
