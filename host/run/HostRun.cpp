#include "HostRun.h"
#include "CaptureBuilder.h"
#include "OutputFile.h"
#include "PluginRun.h"
#include "OutputThread.h"
#include "ResultText.h"
#include "Watchdog.h"
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>

namespace
{
std::vector<std::string> Names( const CaptureSummary& summary )
{
    std::vector<std::string> names;
    names.reserve( summary.channels.size() );
    for( const ChannelSummary& channel : summary.channels )
        names.push_back( channel.name );
    return names;
}

std::string SourceName( const CaptureSummary& summary )
{
    return summary.source.empty() ? "the capture" : summary.source;
}

// The channel `wanted` names; -1 when it is optional and missing.
int FindChannel( const CaptureSummary& summary, const std::vector<std::string>& names, const std::string& wanted,
                 bool required )
{
    const ChannelMatch match = MatchChannel( names, wanted );
    if( !match.ambiguous.empty() )
        throw HostError( "channel '" + wanted + "' is ambiguous in " + SourceName( summary ) + ": it could be " +
                             NameList( match.ambiguous ) + " (name one in full)",
                         2 );
    if( match.index < 0 && required )
    {
        std::vector<std::string> all;
        if( !summary.timeColumn.empty() )
            all.push_back( summary.timeColumn );
        all.insert( all.end(), names.begin(), names.end() );
        throw HostError( "no channel '" + wanted + "' in " + SourceName( summary ) + " (channels: " + NameList( all ) + ")",
                         2 );
    }
    return match.index;
}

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

std::string ReadWhole( const std::string& path )
{
    std::ifstream in( path, std::ios::binary );
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Buffered lines for one output file.
class LineWriter
{
  public:
    explicit LineWriter( OutputFile& file ) : mFile( file ) { mBuffer.reserve( cFlushAt + 4096 ); }
    std::string& Buffer() { return mBuffer; }
    void LineDone()
    {
        if( mBuffer.size() >= cFlushAt )
            Flush();
    }
    void Flush()
    {
        mFile.Write( mBuffer );
        mBuffer.clear();
    }

  private:
    static constexpr size_t cFlushAt = 1 << 20;
    OutputFile& mFile;
    std::string mBuffer;
};

// Each output the run writes besides the export, written as the worker commits results.
class ResultFiles
{
  public:
    ResultFiles( const OutputPaths& outputs )
    {
        if( !outputs.bubbles.empty() )
            mBubbles = std::make_unique<Output>( outputs.bubbles );
        if( !outputs.table.empty() )
            mTable = std::make_unique<Output>( outputs.table );
        if( !outputs.markers.empty() )
            mMarkers = std::make_unique<Output>( outputs.markers );
    }

    std::vector<OutputFile*> Files() const
    {
        std::vector<OutputFile*> files;
        for( const std::unique_ptr<Output>* output : { &mBubbles, &mTable, &mMarkers } )
            if( *output )
                files.push_back( &( *output )->file );
        return files;
    }

    // Starts the writers once the results exist.
    void Start( AnalyzerResults& results, const Channel& bubbleChannel, const std::vector<std::string>& names )
    {
        if( mBubbles )
            mBubbles->Follow( [ &results ] { return results.GetNumFrames(); },
                              [ &results, bubbleChannel, writer = &mBubbles->writer,
                                calls = &mBubbles->pluginCalls ]( U64 from, U64 to ) {
                                  Channel channel = bubbleChannel;
                                  for( U64 i = from; i < to; ++i )
                                  {
                                      // Odd while the plug-in has the call.
                                      calls->fetch_add( 1, std::memory_order_relaxed );
                                      results.GenerateBubbleText( i, channel, Hexadecimal );
                                      calls->fetch_add( 1, std::memory_order_relaxed );
                                      std::string& out = writer->Buffer();
                                      AppendBubbleIndex( out, i );
                                      results.HostVisitResultStrings(
                                          [ &out ]( std::string_view text ) { AppendBubble( out, text ); } );
                                      out += '\n';
                                      writer->LineDone();
                                  }
                              } );
        if( mTable )
            mTable->Follow( [ &results ] { return results.HostFrameV2Count(); },
                            [ &results, writer = &mTable->writer ]( U64 from, U64 to ) {
                                results.HostVisitFramesV2( from, to, [ writer ]( const standin::FrameV2View& record ) {
                                    std::string& out = writer->Buffer();
                                    AppendTableHead( out, record.type, record.start, record.end );
                                    for( size_t i = 0; i < record.FieldCount(); ++i )
                                    {
                                        const standin::FieldView& field = record.FieldAt( i );
                                        AppendTableField( out, i == 0, field.kind, field.key, field.text, field.integer,
                                                          field.real );
                                    }
                                    AppendTableTail( out );
                                    writer->LineDone();
                                } );
                            } );
        if( mMarkers )
            mMarkers->Follow( [ &results ] { return results.HostMarkerCount(); },
                              [ &results, &names, writer = &mMarkers->writer ]( U64 from, U64 to ) {
                                  results.HostVisitMarkers( from, to, [ & ]( const standin::StoredMarker& marker ) {
                                      AppendMarkerLine( writer->Buffer(), marker, names );
                                      writer->LineDone();
                                  } );
                              } );
    }

    // Writes the rest once the worker has committed everything. False when the plug-in's
    // bubble text call has stood still for the limit: its thread is left running.
    bool Finish( std::chrono::seconds limit )
    {
        for( std::unique_ptr<Output>* output : { &mBubbles, &mTable, &mMarkers } )
            if( *output && ( *output )->thread )
            {
                const std::atomic<U64>& calls = ( *output )->pluginCalls;
                Watchdog watchdog( limit, calls.load() );
                // An output that waits for its file, not for the plug-in, is never given up.
                if( !( *output )->thread->Finish( [ & ] {
                        const U64 now = calls.load( std::memory_order_relaxed );
                        return watchdog.Stuck( now ) && now % 2 == 1;
                    } ) )
                {
                    output->release(); // what the stuck thread uses stays valid
                    return false;
                }
                ( *output )->writer.Flush();
            }
        return true;
    }

  private:
    struct Output
    {
        explicit Output( const std::string& path ) : file( path ), writer( file ) {}
        void Follow( std::function<U64()> committed, std::function<void( U64, U64 )> write )
        {
            thread = std::make_unique<OutputThread>( std::move( committed ), std::move( write ) );
        }
        OutputFile file;
        LineWriter writer;
        std::atomic<U64> pluginCalls{ 0 }; // twice per call into the plug-in: odd while in it
        std::unique_ptr<OutputThread> thread; // last: stopped before the writer and file go
    };
    std::unique_ptr<Output> mBubbles, mTable, mMarkers;
};
}

ChannelPlan PlanChannels( const CaptureSummary& summary, const DecodeOptions& options )
{
    const std::vector<std::string> names = Names( summary );
    ChannelPlan plan;
    plan.scl = FindChannel( summary, names, options.scl, true );
    plan.sda = FindChannel( summary, names, options.sda, true );
    for( int k = 0; k < 3; ++k )
    {
        if( !options.lanes[ k ].empty() )
            plan.lanes[ k ] = FindChannel( summary, names, options.lanes[ k ], true );
        else
        {
            const int index = FindChannel( summary, names, "SDA" + std::to_string( k + 1 ), false );
            if( index != plan.scl && index != plan.sda )
                plan.lanes[ k ] = index;
        }
    }
    return plan;
}

DecodeResult DecodeCapture( const Capture& capture, const DecodeOptions& options )
{
    const std::unique_ptr<CaptureReader> reader = MemoryCapture( capture, options.chunkSamples );
    const ChannelPlan plan = PlanChannels( reader->Summary(), options );
    OutputFile exportFile( options.exportPath );
    PluginRun run( options );
    run.Configure( options, plan );
    run.Decode( *reader, options, plan );

    DecodeResult result;
    AnalyzerResults& results = run.Results();
    exportFile.Close();
    run.Export( exportFile.TemporaryPath() );
    result.exportText = ReadWhole( exportFile.TemporaryPath() );
    const U64 count = results.GetNumFrames();
    Channel bubbleChannel = HostChannel( plan.sda );
    for( U64 i = 0; i < count; ++i )
    {
        result.frames.push_back( results.GetFrame( i ) );
        results.GenerateBubbleText( i, bubbleChannel, Hexadecimal );
        result.bubbles.push_back( results.HostResultStrings() );
    }
    result.table = results.HostFramesV2();
    result.markers = results.HostMarkers();
    result.channelNames = Names( reader->Summary() );
    result.assertions = run.Finish( &result );
    if( !options.exportPath.empty() )
        exportFile.Commit();
    return result;
}

std::vector<std::string> DecodeToFiles( CaptureReader& reader, const ChannelPlan& plan, const DecodeOptions& options,
                                        const OutputPaths& outputs )
{
    // Every temporary file is made before the decoding, so that a folder that cannot be
    // written fails at once.
    OutputFile exportFile( outputs.exportPath );
    PluginRun run( options );
    // After the run: its writers stop before the results they read go.
    ResultFiles files( outputs );
    const std::vector<std::string> names = Names( reader.Summary() );
    // What no output reads is not kept: records and markers are a good part of the memory.
    run.Host().KeepResults( !outputs.table.empty(), !outputs.markers.empty() );
    run.Configure( options, plan );
    run.Decode( reader, options, plan, [ & ] { files.Start( run.Results(), HostChannel( plan.sda ), names ); } );
    // The export runs while the other writers catch up, as the host application's export may
    // run while it draws bubbles.
    exportFile.Close();
    run.Export( exportFile.TemporaryPath() );
    if( !files.Finish( std::chrono::seconds( options.watchdogSeconds ) ) )
        run.GiveUp( "the bubble texts" );
    const std::vector<std::string> assertions = run.Finish();

    // Copies first: one that fails half-way must not follow a file already renamed into place.
    std::vector<OutputFile*> all = files.Files();
    all.push_back( &exportFile );
    for( bool renames : { false, true } )
        for( OutputFile* file : all )
            if( file->Renames() == renames )
                file->Commit();
    return assertions;
}

Capture SimulateCapture( U64 samples, U32 sampleRate, const DecodeOptions& options )
{
    if( samples == 0 )
        throw HostError( "the simulation needs at least one sample", 2 );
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
    Capture capture = SimulatedCapture( descriptors, count, samples, sampleRate );
    run.Finish();
    return capture;
}

DecodeResult DecodeSimulation( U64 samples, U32 sampleRate, const DecodeOptions& options )
{
    DecodeOptions simulation = options;
    simulation.scl = "SCL";
    simulation.sda = "SDA";
    return DecodeCapture( SimulateCapture( samples, sampleRate, options ), simulation );
}
