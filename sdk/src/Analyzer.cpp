/*
 * Each Analyzer owns a Session made in its constructor and passes every call straight to it:
 * settings and results attach to it, the rates, trigger sample and channel cursors come from it,
 * and Host exposes it.
 */
#include "Analyzer.h"
#include "standin/Session.h"

Analyzer::Analyzer() : mSession( new standin::Session( *this ) )
{
}

Analyzer::~Analyzer()
{
    // Normally the derived analyzer has stopped the worker already; this is the safety net.
    mSession->KillThread();
}

void Analyzer::SetAnalyzerSettings( AnalyzerSettings* settings )
{
    mSession->AttachSettings( settings );
}

void Analyzer::SetAnalyzerResults( AnalyzerResults* results )
{
    mSession->AttachResults( results );
}

void Analyzer::KillThread()
{
    mSession->KillThread();
}

U64 Analyzer::GetSampleRate()
{
    return mSession->SampleRate();
}

U32 Analyzer::GetSimulationSampleRate()
{
    return mSession->SimulationSampleRate();
}

U64 Analyzer::GetTriggerSample()
{
    return mSession->TriggerSample();
}

AnalyzerChannelData* Analyzer::GetAnalyzerChannelData( const Channel& channel )
{
    return mSession->ChannelData( channel );
}

standin::Session& Analyzer::Host()
{
    return *mSession;
}

Analyzer2::Analyzer2() = default;

// Only marks the session, which the host reads back through FrameV2Requested.
void Analyzer2::UseFrameV2()
{
    Host().RequestFrameV2();
}
