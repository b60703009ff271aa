/*
 * Runs a decode on a capture file or on the plug-in's own simulated traffic. Both paths open the
 * export file if one is named, build a PluginRun, configure it with a ChannelPlan, decode, and
 * only then write the export text. For a capture, the plan comes from finding the option's channel
 * names in the capture. For a simulation, the plan is fixed to SDA 0 and SCL 1, matching the
 * capture built from the plug-in's descriptors.
 */
#include "HostRun.h"
#include "CaptureBuilder.h"
#include "OutputFile.h"
#include "PluginRun.h"
#include <memory>
#include <unistd.h>

namespace
{
// A channel that is not found ends the run with exit code 2. The message lists the capture's
// columns.
int RequireChannel( const Capture& capture, const std::string& wanted )
{
    const int index = capture.FindChannel( wanted );
    if( index < 0 )
        throw HostError( "no channel '" + wanted + "' in " + ( capture.source.empty() ? "the capture" : capture.source ) +
                             " (channels: " + capture.ColumnList() + ")",
                         2 );
    return index;
}

// Lanes named in the options must exist. Unnamed lanes are taken from channels called SDA1 to SDA3
// when those are neither the chosen SCL nor the chosen SDA.
ChannelPlan PlanChannels( const Capture& capture, const DecodeOptions& options )
{
    ChannelPlan plan;
    plan.scl = RequireChannel( capture, options.scl );
    plan.sda = RequireChannel( capture, options.sda );
    for( int k = 0; k < 3; ++k )
    {
        if( !options.lanes[ k ].empty() )
            plan.lanes[ k ] = RequireChannel( capture, options.lanes[ k ] );
        else
        {
            const int index = capture.FindChannel( "SDA" + std::to_string( k + 1 ) );
            if( index != plan.scl && index != plan.sda )
                plan.lanes[ k ] = index;
        }
    }
    return plan;
}

// Only descriptors on host channels 0 and 1 are used. Each transition flips the level from the
// initial level, and transitions at or past `samples` are dropped, so the capture ends at
// `samples`.
Capture SimulatedCapture( SimulationChannelDescriptor* descriptors, U32 count, U64 samples, U32 sampleRate )
{
    // The simulation drives the settings' SDA and SCL channels: channels 0 and 1 of the run.
    CaptureBuilder builder( { "SDA", "SCL" } );
    bool seen[ 2 ] = { false, false };
    for( U32 i = 0; descriptors != nullptr && i < count; ++i )
    {
        const Channel channel = descriptors[ i ].GetChannel();
        const int c = channel == HostChannel( 0 ) ? 0 : channel == HostChannel( 1 ) ? 1 : -1;
        if( c < 0 )
            continue;
        seen[ c ] = true;
        BitState level = descriptors[ i ].GetInitialBitState();
        builder.SetInitial( size_t( c ), level );
        for( U64 sample : descriptors[ i ].GetTransitions() )
        {
            if( sample >= samples )
                break;
            level = level == BIT_HIGH ? BIT_LOW : BIT_HIGH;
            builder.Set( size_t( c ), sample, level );
        }
    }
    if( !seen[ 0 ] || !seen[ 1 ] )
        throw HostError( "the plug-in simulated no SDA and SCL channels" );
    Capture capture = builder.Finish( sampleRate, samples );
    capture.source = "the simulation";
    return capture;
}

// Null when no export path is set, so the decode runs without writing a file.
std::unique_ptr<OutputFile> OpenExport( const DecodeOptions& options )
{
    return options.exportPath.empty() ? nullptr : std::make_unique<OutputFile>( options.exportPath );
}
}

DecodeResult DecodeCapture( const Capture& capture, const DecodeOptions& options )
{
    CheckCapture( capture );
    const ChannelPlan plan = PlanChannels( capture, options );
    const std::unique_ptr<OutputFile> exportFile = OpenExport( options );
    PluginRun run( options );
    run.Configure( options, plan );
    DecodeResult result = run.Decode( capture, options, plan );
    if( exportFile )
        exportFile->WriteAndClose( result.exportText );
    return result;
}

// The plug-in's minimum rate is checked before configuring, so a too-low rate is refused with exit
// code 2 before any simulation is made.
DecodeResult DecodeSimulation( U64 samples, U32 sampleRate, const DecodeOptions& options )
{
    if( samples == 0 )
        throw HostError( "the simulation needs at least one sample", 2 );
    const std::unique_ptr<OutputFile> exportFile = OpenExport( options );
    PluginRun run( options );
    const U32 minimum = run.Get().GetMinimumSampleRateHz();
    if( sampleRate < minimum )
        throw HostError( "simulation sample rate " + std::to_string( sampleRate ) + " Hz is below the plug-in's minimum of " +
                             std::to_string( minimum ) + " Hz",
                         2 );
    ChannelPlan plan;
    plan.sda = 0;
    plan.scl = 1;
    run.Configure( options, plan );
    run.Host().SetSimulationSampleRate( sampleRate );
    SimulationChannelDescriptor* descriptors = nullptr;
    const U32 count = run.Get().GenerateSimulationData( samples, sampleRate, &descriptors );
    const Capture capture = SimulatedCapture( descriptors, count, samples, sampleRate );
    DecodeResult result = run.Decode( capture, options, plan );
    if( exportFile )
        exportFile->WriteAndClose( result.exportText );
    return result;
}

// readlink does not end the path with a NUL, hence the one byte held back and the resize to the
// length returned. If the program's path cannot be read, the bare library name is returned instead
// of one beside the program.
std::string DefaultPluginPath()
{
    std::string path( 4096, '\0' );
    const ssize_t length = readlink( "/proc/self/exe", &path[ 0 ], path.size() - 1 );
    if( length <= 0 )
        return "libI3cAnalyzer.so";
    path.resize( size_t( length ) );
    return path.substr( 0, path.rfind( '/' ) + 1 ) + "libI3cAnalyzer.so";
}
