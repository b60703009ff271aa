/*
 * Implements the analyzer that the logic-analyzer host loads. The constructor hands the host the
 * settings, and SetupResults replaces the results object. WorkerThread fetches the channels and
 * drives an HLSMHandler over them in an endless loop. A generator set up on first use produces
 * simulation data, and three C entry points let the host find, create and destroy the analyzer.
 */
#include "I3cAnalyzer.h"
#include "I3cDebugLogger.h"
#include "I3cStateMachines.h"

namespace PluginVersion
{
// I3C_VERSION is the project's version (CMakeLists.txt).
const std::string cPluginNameString = "I3C [" I3C_VERSION "]";
}

I3cAnalyzer::I3cAnalyzer() : Analyzer2(), mSettings( new I3cAnalyzerSettings() )
{
    // The host receives a plain pointer, while mSettings keeps ownership for the analyzer's
    // lifetime.
    SetAnalyzerSettings( mSettings.get() );
    UseFrameV2();
}

I3cAnalyzer::~I3cAnalyzer()
{
    // The worker uses everything below; it must be gone first.
    KillThread();
}

I3cLaneChannels I3cAnalyzer::FetchChannelData()
{
    mSdaChannelData = GetAnalyzerChannelData( mSettings->mSdaChannel );
    mSclChannelData = GetAnalyzerChannelData( mSettings->mSclChannel );
    // Slot 0 always holds the main SDA, and settings lane k goes to slot k+1: with only the second
    // extra lane assigned, the result is {SDA, null, that lane, null}.
    I3cLaneChannels lanes = { mSdaChannelData, nullptr, nullptr, nullptr };
    for( int lane = 0; lane < 3; ++lane )
        if( mSettings->mSdaLaneChannels[ lane ] != UndefinedChannel() )
            lanes[ lane + 1 ] = GetAnalyzerChannelData( mSettings->mSdaLaneChannels[ lane ] );
    return lanes;
}

void I3cAnalyzer::WorkerThread()
{
    DebugLogger* log = DebugLogger::GetInstance();
    const char* const name = "WorkerThread";
    log->PrintLog( "[%s] V3I Vivurure for the logic-analyzer host.", name );
    log->PrintLog( "[%s] Plugin version: %s", name, GetAnalyzerName() );
    mSampleRateHz = static_cast<U32>( GetSampleRate() );
    log->PrintLog( "[%s] Running worker thread - Sample rate is %d Hz", name, mSampleRateHz );

    const I3cLaneChannels lanes = FetchChannelData();

    log->PrintLog( "[%s] Ambiguous byte handler selected: %d", name, mSettings->GetAmbiguousByteHandler() );
    log->PrintLog( "[%s] I3C version selected: %d", name, mSettings->GetI3cVersion() );

    // Without both lines (or a results object) there is nothing to decode into.
    if( mSdaChannelData == nullptr || mSclChannelData == nullptr || !mResults )
    {
        log->PrintLog( "[%s] SDA or SCL channel data or results missing, nothing decoded", name );
        return;
    }

    HLSMHandler handler( mSettings.get(), mSdaChannelData, mSclChannelData, lanes, mResults.get(), mSampleRateHz );
    // The loop never ends on its own; the thread stops through KillThread, as it does in the
    // destructor.
    for( ;; )
        handler.Decode();
}

U32 I3cAnalyzer::GenerateSimulationData( U64 newest_sample_requested, U32 sample_rate,
                                         SimulationChannelDescriptor** simulation_channels )
{
    // The generator is set up once, with the settings of the first call; later calls reuse it as
    // it stands.
    if( !mSimulationInitialized )
    {
        mSimulationDataGenerator.Initialize( GetSimulationSampleRate(), mSettings.get() );
        mSimulationInitialized = true;
    }
    return mSimulationDataGenerator.GenerateSimulationData( newest_sample_requested, sample_rate,
                                                            simulation_channels );
}

U32 I3cAnalyzer::GetMinimumSampleRateHz()
{
    return 2000000;
}

const char* I3cAnalyzer::GetAnalyzerName() const
{
    return PluginVersion::cPluginNameString.c_str();
}

bool I3cAnalyzer::NeedsRerun()
{
    return false;
}

void I3cAnalyzer::SetupResults()
{
    std::unique_ptr<I3cAnalyzerResults> results( new I3cAnalyzerResults( this, mSettings.get() ) );
    mResults.reset(); // the earlier object goes before the new one is handed over
    mResults = std::move( results );
    SetAnalyzerResults( mResults.get() );
    // Bubbles appear on the SDA channel only.
    mResults->AddChannelBubblesWillAppearOn( mSettings->mSdaChannel );
}

extern "C" I3C_EXPORT const char* GetAnalyzerName()
{
    return PluginVersion::cPluginNameString.c_str();
}

extern "C" I3C_EXPORT Analyzer* CreateAnalyzer()
{
    // The host owns the object and hands it back through DestroyAnalyzer, which deletes it through
    // the base pointer.
    return new I3cAnalyzer();
}

extern "C" I3C_EXPORT void DestroyAnalyzer( Analyzer* analyzer )
{
    delete analyzer;
}
