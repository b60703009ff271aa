#include "I3cAnalyzerResults.h"
#include "I3cAnalyzer.h"
#include "I3cDebugLogger.h"
#include "I3cFrameKinds.h"
#include "I3cThreadPool.h"
#include "I3cUsableCpus.h"
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
const char* const cExportHeader = "Index,Frame Type,Time [s],T-bit,W/R,Parity,Data,Info,DDR Preamble Value,DDR Data,"
                                  "DDR Parity Value,DDR R/W,DDR Info,DDR Error,BT Block,BT Data,BT Info,BT Error";
// Rows are made and written in blocks of this many frames, by at most so many threads at once.
const U64 cExportBlockFrames = 4096;
const unsigned cMostExportThreads = 8;
// Room made for a row: more than rows usually take (a longer one only grows the block).
const size_t cRowBytes = 256;
// Template indexes are one byte wide.
const unsigned cMaxTemplates = 256;
}

I3cAnalyzerResults::I3cAnalyzerResults( I3cAnalyzer* analyzer, I3cAnalyzerSettings* settings )
    : mAnalyzer( analyzer ), mSettings( settings )
{
}

I3cAnalyzerResults::~I3cAnalyzerResults() = default;

void I3cAnalyzerResults::GenerateBubbleText( U64 frame_index, Channel& /*channel*/, DisplayBase /*display_base*/ )
{
    ClearResultStrings();
    if( frame_index >= GetNumFrames() )
        return;
    const Frame stored = GetFrame( frame_index );
    WithFrameKind( stored, [&]( I3cGenericFrame& frame ) {
        if( !frame.CheckIfFrameIsNeeded( stored.mType ) )
            return;
        // A frame without a template list has length 0 and so no text.
        const unsigned count = frame.GetData2Length();
        for( unsigned i = 0; i < count && i < cMaxTemplates; ++i )
            AddResultString( frame.ReplaceValueInBubbleString( static_cast<U8>( i ) ).c_str() );
    } );
}

namespace
{
// The rows of consecutive frames, made on a thread of the export's pool (on the export's own
// thread where there is none): frames are fetched from the host on the export's thread, and
// rows are written there, in order.
struct ExportBlock
{
    std::vector<Frame> frames;
    std::string rows;
    std::vector<size_t> lineEnds; // where each frame's row ends in `rows`
    I3C::ThreadPool::Job made;    // last: waited for before what it writes into goes
};

void MakeRows( ExportBlock& block, U64 firstIndex, U64 triggerSample, U32 sampleRate )
{
    block.rows.clear();
    block.lineEnds.clear();
    for( size_t k = 0; k < block.frames.size(); ++k )
    {
        WithFrameKind( block.frames[ k ], [ & ]( auto& frame ) {
            frame.AppendLineForCSV( block.rows, static_cast<U32>( firstIndex + k ), triggerSample, sampleRate );
        } );
        block.lineEnds.push_back( block.rows.size() );
    }
}
}

void I3cAnalyzerResults::GenerateExportFile( const char* file, DisplayBase /*display_base*/, U32 /*export_type_user_id*/ )
{
    DebugLogger* log = DebugLogger::GetInstance();
    // Text mode, as the export always was; unbuffered, as the rows go out in large blocks.
    std::FILE* out = file != nullptr ? std::fopen( file, "w" ) : nullptr;
    log->PrintLog( "[%s] Export file: ", "GenerateExportFile" );
    const auto report = [&]() {
        log->PrintLog( "[%s] Export file could not be written: %s", "GenerateExportFile", file != nullptr ? file : "" );
    };
    if( out == nullptr )
    {
        report();
        return;
    }
    std::setvbuf( out, nullptr, _IONBF, 0 );

    bool good = true;
    const auto write = [&]( const char* bytes, size_t size ) {
        good = good && std::fwrite( bytes, 1, size, out ) == size;
        return good;
    };
    // The header on its own: an export that cannot reach the disk stops at once instead of
    // pretending to run.
    const std::string header = std::string( cExportHeader ) + '\n';
    if( write( header.data(), header.size() ) )
    {
        const U64 triggerSample = mAnalyzer->GetTriggerSample();
        const U32 sampleRate = static_cast<U32>( mAnalyzer->GetSampleRate() );
        const U64 count = GetNumFrames(); // frames committed from now on are not exported
        // Rows are made a block per CPU at once, as formatting is most of an export's time, on
        // threads started for this export (on one CPU, or for an export of one block, here).
        const U64 blockCount = ( count + cExportBlockFrames - 1 ) / cExportBlockFrames;
        // The system is asked for the CPUs only for an export of several blocks.
        const unsigned slots =
            blockCount <= 1 ? 1u : unsigned( std::min<U64>( std::clamp( I3C::UsableCpus(), 1u, cMostExportThreads ), blockCount ) );
        I3C::ThreadPool makers( slots > 1 ? slots : 0 );
        // A block per thread and one more: while this thread fetches frames and writes rows,
        // every thread has a block to make. More in flight cost memory (a block's frames and
        // rows, some 0.4 MB) and gained no time.
        std::vector<ExportBlock> blocks( slots > 1 ? slots + 1 : 1 );
        // Writes a made block's rows; progress is reported per frame, and a cancel keeps the
        // rows up to the frame it came at.
        U64 written = 0;
        const auto writeBlock = [&]( ExportBlock& block ) {
            block.made.Get();
            const U64 first = written;
            written += block.frames.size();
            for( size_t k = 0; k < block.frames.size(); ++k )
                if( UpdateExportProgressAndCheckForCancel( first + k, count ) )
                {
                    write( block.rows.data(), block.lineEnds[ k ] );
                    return false;
                }
            return write( block.rows.data(), block.rows.size() );
        };
        // Blocks go round the slots in order, so a slot's block is the oldest one unwritten
        // whenever the slot comes round again.
        U64 fetched = 0;
        size_t pending = 0;
        for( size_t slot = 0; fetched < count || pending > 0; slot = ( slot + 1 ) % blocks.size() )
        {
            ExportBlock& block = blocks[ slot ];
            if( block.made.Valid() )
            {
                --pending;
                if( !writeBlock( block ) )
                    break;
            }
            if( fetched == count )
                continue;
            const U64 first = fetched;
            block.frames.clear();
            for( ; fetched < count && fetched - first < cExportBlockFrames; ++fetched )
                block.frames.push_back( GetFrame( fetched ) );
            // The block's room is made here: a thread that allocates gets a heap of its own,
            // which stays with the process.
            block.lineEnds.reserve( block.frames.size() );
            block.rows.reserve( block.frames.size() * cRowBytes );
            block.made = makers.Run( [ &block, first, triggerSample, sampleRate ] {
                MakeRows( block, first, triggerSample, sampleRate );
            } );
            ++pending;
        }
        // A block still being made when the export stopped is waited for as `blocks` goes,
        // before the threads end.
    }
    good = std::fclose( out ) == 0 && good;
    if( !good )
        report();
}

void I3cAnalyzerResults::GenerateFrameTabularText( U64 /*frame_index*/, DisplayBase /*display_base*/ )
{
}

void I3cAnalyzerResults::GeneratePacketTabularText( U64 /*packet_id*/, DisplayBase /*display_base*/ )
{
    ClearResultStrings();
    AddResultString( "not supported" );
}

void I3cAnalyzerResults::GenerateTransactionTabularText( U64 /*transaction_id*/, DisplayBase /*display_base*/ )
{
    ClearResultStrings();
    AddResultString( "not supported" );
}
