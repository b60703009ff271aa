#include "HostRun.h"
#include "OutputFile.h"
#include "PluginRun.h"
#include "OutputThread.h"
#include "ResultText.h"
#include "ResultWatch.h"
#include "RunMonitor.h"
#include "RunSignals.h"
#include "SimulationReader.h"
#include "Watchdog.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>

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

// Per channel, the first channel of its signal (see ChannelSummary::aliasOf).
std::vector<size_t> Signals( const CaptureSummary& summary )
{
    std::vector<size_t> signals;
    signals.reserve( summary.channels.size() );
    for( size_t c = 0; c < summary.channels.size(); ++c )
        signals.push_back( summary.channels[ c ].aliasOf < 0 ? c : size_t( summary.channels[ c ].aliasOf ) );
    return signals;
}

std::string SourceName( const CaptureSummary& summary )
{
    return summary.source.empty() ? "the capture" : summary.source;
}

// The channel `wanted` names; -1 when it is optional and missing.
int FindChannel( const CaptureSummary& summary, const std::vector<std::string>& names,
                 const std::vector<size_t>& signals, const std::string& wanted, bool required )
{
    const ChannelMatch match = MatchChannel( names, wanted, signals );
    if( match.oneName )
    {
        std::vector<std::string> numbers;
        for( size_t number : match.numbers )
            numbers.push_back( std::to_string( number ) );
        throw HostError( "channel '" + wanted + "' is ambiguous in " + SourceName( summary ) + ": channels " +
                             NameList( numbers ) + " share the name " + match.ambiguous[ 0 ] + " (name one by its number)",
                         2 );
    }
    if( !match.ambiguous.empty() )
        throw HostError( "channel '" + wanted + "' is ambiguous in " + SourceName( summary ) + ": it could be " +
                             NameList( match.ambiguous ) + " (name one in full)",
                         2 );
    if( match.index < 0 && required )
        throw HostError( "no channel '" + wanted + "' in " + SourceName( summary ) + " (channels: " +
                             NameList( SignalNames( names, signals ), true ) + ")",
                         2 );
    return match.index;
}

// Two options on one signal would give the plug-in one line twice, which it refuses without
// saying which options; the user hears which.
void CheckDistinct( const CaptureSummary& summary, const std::vector<std::string>& names,
                    const std::vector<size_t>& signals, const DecodeOptions& options, const ChannelPlan& plan )
{
    std::vector<std::pair<std::string, int>> given = { { "--scl " + options.scl, plan.scl },
                                                       { "--sda " + options.sda, plan.sda } };
    for( int k = 0; k < 3; ++k )
        if( plan.lanes[ k ] >= 0 )
            given.push_back( { "--sda" + std::to_string( k + 1 ) + " " + options.lanes[ k ], plan.lanes[ k ] } );
    for( size_t i = 0; i < given.size(); ++i )
        for( size_t j = i + 1; j < given.size(); ++j )
            if( signals[ size_t( given[ i ].second ) ] == signals[ size_t( given[ j ].second ) ] )
                throw HostError( given[ i ].first + " and " + given[ j ].first + " name one channel, " +
                                     names[ size_t( given[ i ].second ) ] + ", of " + SourceName( summary ) +
                                     ": give each its own",
                                 2 );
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
    // `failed` hears at once of a writer's error. The writers read `run`'s results, which must
    // outlive this.
    ResultFiles( const OutputPaths& outputs, PluginRun& run, std::function<void( std::exception_ptr )> failed )
        : mRun( run ), mFailed( std::move( failed ) )
    {
        if( !outputs.bubbles.empty() )
            mBubbles = std::make_unique<Output>( outputs.bubbles );
        if( !outputs.table.empty() )
            mTable = std::make_unique<Output>( outputs.table );
        if( !outputs.markers.empty() )
            mMarkers = std::make_unique<Output>( outputs.markers );
    }

    // Stops the writers of a run that failed, each after the items it is writing. A writer still
    // inside one plug-in call a tenth of a second on is not waited for, so that the failure's own
    // message comes at once: it is left running with what it uses, and the analyzer with it.
    ~ResultFiles()
    {
        bool left = false;
        for( std::unique_ptr<Output>* output : { &mBubbles, &mTable, &mMarkers } )
            if( *output && ( *output )->thread )
            {
                const std::atomic<U64>& calls = ( *output )->pluginCalls;
                U64 seen = calls.load();
                if( !( *output )->thread->Stop( [ & ] {
                        const U64 now = calls.load();
                        const bool stuck = now == seen && now % 2 == 1;
                        seen = now;
                        return stuck;
                    } ) )
                {
                    output->release(); // what the thread uses stays valid
                    left = true;
                }
            }
        if( left )
            mRun.LeaveToStuckCall();
    }
    ResultFiles( const ResultFiles& ) = delete;
    ResultFiles& operator=( const ResultFiles& ) = delete;

    std::vector<OutputFile*> Files() const
    {
        std::vector<OutputFile*> files;
        for( const std::unique_ptr<Output>* output : { &mBubbles, &mTable, &mMarkers } )
            if( *output )
                files.push_back( &( *output )->file );
        return files;
    }

    // Starts the writers once the results exist; the markers writer reads `names` until this goes.
    void Start( const Channel& bubbleChannel, const std::vector<std::string>& names )
    {
        AnalyzerResults& results = mRun.Results();
        if( mBubbles )
            Follow( *mBubbles, [ &results ] { return results.GetNumFrames(); },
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
            Follow( *mTable, [ &results ] { return results.HostFrameV2Count(); },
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
            Follow( *mMarkers, [ &results ] { return results.HostMarkerCount(); },
                    [ &results, &names, writer = &mMarkers->writer ]( U64 from, U64 to ) {
                        results.HostVisitMarkers( from, to, [ & ]( const standin::StoredMarker& marker ) {
                            AppendMarkerLine( writer->Buffer(), marker, names );
                            writer->LineDone();
                        } );
                    } );
    }

    // The share of the committed items that every writer has written (1 with none).
    double Done() const
    {
        double done = 1;
        for( const std::unique_ptr<Output>* output : { &mBubbles, &mTable, &mMarkers } )
            if( *output && ( *output )->thread )
            {
                const U64 committed = ( *output )->committed();
                if( committed != 0 )
                    done = std::min( done, double( ( *output )->thread->Written() ) / double( committed ) );
            }
        return done;
    }

    // Writes the rest once the worker has committed everything. False when the plug-in's
    // bubble text call has stood still for the limit (its writer is left running), or once
    // `failing` answers true (the writer waited for is told to stop).
    bool Finish( std::chrono::seconds limit, const std::function<bool()>& failing )
    {
        for( std::unique_ptr<Output>* output : { &mBubbles, &mTable, &mMarkers } )
            if( *output && ( *output )->thread )
            {
                const std::atomic<U64>& calls = ( *output )->pluginCalls;
                Watchdog watchdog( limit, calls.load() );
                // An output that waits for its file, not for the plug-in, is never given up.
                if( !( *output )->thread->Finish(
                        [ & ] {
                            const U64 now = calls.load( std::memory_order_relaxed );
                            return watchdog.Stuck( now ) && now % 2 == 1;
                        },
                        failing ) )
                    return false;
                ( *output )->writer.Flush();
            }
        return true;
    }

  private:
    struct Output
    {
        explicit Output( const std::string& path ) : file( path ), writer( file ) {}
        OutputFile file;
        LineWriter writer;
        std::function<U64()> committed;
        std::atomic<U64> pluginCalls{ 0 }; // twice per call into the plug-in: odd while in it
        std::unique_ptr<OutputThread> thread; // last: stopped before the writer and file go
    };
    void Follow( Output& output, std::function<U64()> committed, std::function<void( U64, U64 )> write )
    {
        output.committed = committed;
        output.thread = std::make_unique<OutputThread>( std::move( committed ), std::move( write ), mFailed );
    }
    PluginRun& mRun;
    std::function<void( std::exception_ptr )> mFailed;
    std::unique_ptr<Output> mBubbles, mTable, mMarkers;
};
}

ChannelPlan PlanChannels( const CaptureSummary& summary, const DecodeOptions& options )
{
    const std::vector<std::string> names = Names( summary );
    const std::vector<size_t> signals = Signals( summary );
    ChannelPlan plan;
    plan.scl = FindChannel( summary, names, signals, options.scl, true );
    plan.sda = FindChannel( summary, names, signals, options.sda, true );
    for( int k = 0; k < 3; ++k )
        if( !options.lanes[ k ].empty() && options.lanes[ k ] != cNoLane )
            plan.lanes[ k ] = FindChannel( summary, names, signals, options.lanes[ k ], true );
    CheckDistinct( summary, names, signals, options, plan );
    std::vector<std::string> missing, notes;
    for( int k = 0; k < 3; ++k )
    {
        if( !options.lanes[ k ].empty() )
            continue;
        // A default lane belongs to the bus of the chosen SDA: only its scope is searched.
        const std::string lane = "SDA" + std::to_string( k + 1 );
        const ChannelMatch match = MatchBeside( names, size_t( plan.sda ), lane, signals );
        if( !match.ambiguous.empty() )
            notes.push_back( "lane " + lane + " is ambiguous beside " + names[ size_t( plan.sda ) ] + " (" +
                             NameList( match.ambiguous ) + "), none used" );
        else if( match.index < 0 )
            missing.push_back( lane );
        else
        {
            // Unless another option has its signal.
            const std::vector<size_t> used = UsedChannels( plan );
            if( std::none_of( used.begin(), used.end(),
                              [ & ]( size_t index ) { return signals[ index ] == signals[ size_t( match.index ) ]; } ) )
                plan.lanes[ k ] = match.index;
        }
    }
    if( !missing.empty() )
    {
        std::string list;
        for( size_t i = 0; i < missing.size(); ++i )
            list += ( i == 0 ? "" : i + 1 == missing.size() ? " or " : ", " ) + missing[ i ];
        notes.insert( notes.begin(), "no lane " + list + " beside " + names[ size_t( plan.sda ) ] );
    }
    for( const std::string& note : notes )
        plan.laneNote += ( plan.laneNote.empty() ? "" : "; " ) + note;
    return plan;
}

DecodeResult DecodeCapture( const Capture& capture, const DecodeOptions& options )
{
    const std::unique_ptr<CaptureReader> reader = MemoryCapture( capture, options.chunkSamples );
    const ChannelPlan plan = PlanChannels( reader->Summary(), options );
    // Opened before the decoding, so that an output that cannot be written fails at once.
    const std::unique_ptr<OutputFile> exportFile =
        options.exportPath.empty() ? nullptr : std::make_unique<OutputFile>( options.exportPath );
    const std::unique_ptr<OutputFile> scratch = OutputFile::Scratch();
    PluginRun run( options );
    run.Configure( options, plan );
    run.Decode( *reader, options, plan );

    DecodeResult result;
    AnalyzerResults& results = run.Results();
    run.Export( *scratch );
    result.exportText = scratch->ReadBack();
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
    result.assertions = run.Finish( &result.savedSettings );
    if( exportFile )
    {
        exportFile->Write( result.exportText );
        exportFile->Commit();
    }
    return result;
}

namespace
{
// How far a run to files is, for its progress line: the decoding by the end of its latest
// frame, then the outputs by what is written of them.
class RunProgress
{
  public:
    RunProgress( U64 endSample, const ResultFiles& files ) : mEnd( endSample ), mFiles( files ) {}
    void Decoding( AnalyzerResults& results ) { mResults = &results; }
    void Writing() { mWriting = true; }

    double Done() const
    {
        AnalyzerResults* results = mResults;
        if( results == nullptr )
            return 0;
        const U64 frames = results->GetNumFrames();
        if( !mWriting )
        {
            if( frames == 0 || mEnd == 0 )
                return 0;
            const U64 reached = results->GetFrame( frames - 1 ).mEndingSampleInclusive;
            return cDecoding * std::min( 1.0, double( reached ) / double( mEnd ) );
        }
        const double exported = frames == 0 ? 1 : double( results->HostExportCompleted() ) / double( frames );
        return cDecoding + ( 1 - cDecoding ) * std::min( exported, mFiles.Done() );
    }

  private:
    // The decoding's share of a run; the outputs take the rest.
    static constexpr double cDecoding = 0.75;
    const U64 mEnd;
    const ResultFiles& mFiles;
    std::atomic<AnalyzerResults*> mResults{ nullptr };
    std::atomic<bool> mWriting{ false };
};
}

RunReport DecodeToFiles( CaptureReader& reader, const ChannelPlan& plan, const DecodeOptions& options,
                         const OutputPaths& outputs )
{
    // Every thread the run starts ends before what it reads goes, on every path: each of these
    // is declared before the threads that read it, so that they are stopped first.
    // The first error of an output stops the run, and is the one reported; the writers and the
    // export's pump report to it until they end.
    RunMonitor monitor;
    const auto failed = [ &monitor ]( std::exception_ptr error ) { monitor.Fail( error ); };
    // Every output is opened before the decoding, so that one that cannot be written fails at once.
    OutputFile exportFile( outputs.exportPath );
    PluginRun run( options );
    const std::vector<std::string> names = Names( reader.Summary() );
    // Its writers read the run's results and the names: they stop before those go, or are left
    // running, with the analyzer, inside a plug-in call that does not return.
    ResultFiles files( outputs, run, failed );
    // What no output reads is not kept: records and markers are a good part of the memory.
    run.Host().KeepResults( !outputs.table.empty(), !outputs.markers.empty() );
    // Counted whatever is kept: the user hears of them with any output.
    const ResultWatch watch( run.Host(), HostChannel( plan.scl ), HostChannel( plan.sda ) );
    RunProgress progress( reader.Summary().endSample, files );
    // Last: its thread reads the progress, the writers and the run's results, and stops the
    // run's steps, so it ends first (and, on success, before the analyzer is destroyed).
    RunMonitor::Watch monitoring( monitor, options.progress, [ &progress ] { return progress.Done(); } );
    RunReport report;
    try
    {
        run.Configure( options, plan );
        // The feeding reports no progress of its own: the monitor tells that of the whole run.
        DecodeOptions decode = options;
        decode.progress = nullptr;
        // The stops only ask, and hold what they act on, not the run: a run that gives up a stuck
        // plug-in forgets its analyzer (which stays, abandoned), and the monitor may still call
        // them. The run's thread waits for the worker, with the watchdog's limit.
        monitor.StopWith( [ session = &run.Host() ] { session->RequestStop(); } );
        run.Decode( reader, decode, plan, [ & ] {
            files.Start( HostChannel( plan.sda ), names );
            progress.Decoding( run.Results() );
        } );
        monitor.StopWith( [ results = &run.Results() ] { results->HostCancelExportAfter( 1 ); } );
        monitor.ThrowFirst();
        progress.Writing();
        // The export runs while the other writers catch up, as the host application's export may
        // run while it draws bubbles.
        run.Export( exportFile, failed );
        monitor.StopWith( nullptr );
        const bool finished =
            files.Finish( std::chrono::seconds( options.watchdogSeconds ), [ &monitor ] { return monitor.Failed(); } );
        monitor.ThrowFirst();
        if( !finished )
            run.GiveUp( "the bubble texts" );
        report.frames = run.Results().GetNumFrames();
        watch.Fill( run.Results(), report );
        report.scl = run.Scl();
        report.sda = run.Sda();
        monitoring.End();
        report.assertions = run.Finish( &report.savedSettings );
    }
    catch( ... )
    {
        // The step that threw is over: nothing is left to stop.
        monitor.StopWith( nullptr );
        monitor.Fail( std::current_exception() );
        monitor.ThrowFirst();
        throw;
    }

    std::vector<OutputFile*> all = files.Files();
    all.push_back( &exportFile );
    // On its way to the disk before the commit, so that its renames are quick: a run killed
    // within the commit may leave a mixed set.
    for( OutputFile* file : all )
        file->WriteOutRest();
    OutputFile::CommitAll( all );
    // A signal from now on removes the old files' names too, as this does.
    OutputFile::EndCommit( all );
    return report;
}

DecodeResult DecodeSimulation( U64 samples, U32 sampleRate, const DecodeOptions& options )
{
    DecodeOptions simulation = options;
    simulation.scl = "SCL";
    simulation.sda = "SDA";
    return DecodeCapture( SimulateCapture( samples, sampleRate, options ), simulation );
}
