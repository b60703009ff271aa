#include "I3cAnalyzerResults.h"
#include "I3cAnalyzer.h"
#include "I3cDebugLogger.h"
#include "I3cFrameKinds.h"
#include <cstdio>
#include <string>

namespace
{
const char* const cExportHeader = "Index,Frame Type,Time [s],T-bit,W/R,Parity,Data,Info,DDR Preamble Value,DDR Data,"
                                  "DDR Parity Value,DDR R/W,DDR Info,DDR Error,BT Block,BT Data,BT Info,BT Error";
// Rows are written in blocks of about this size.
const size_t cExportBlock = 1 << 20;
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
    std::string rows; // reused for every block
    const auto write = [&]() {
        good = good && std::fwrite( rows.data(), 1, rows.size(), out ) == rows.size();
        rows.clear();
        return good;
    };
    // The header on its own: an export that cannot reach the disk stops at once instead of
    // pretending to run.
    rows.reserve( cExportBlock + cExportBlock / 8 );
    rows += cExportHeader;
    rows += '\n';
    if( write() )
    {
        const U64 triggerSample = mAnalyzer->GetTriggerSample();
        const U32 sampleRate = static_cast<U32>( mAnalyzer->GetSampleRate() );
        const U64 count = GetNumFrames(); // frames committed from now on are not exported
        for( U64 i = 0; i < count; ++i )
        {
            const Frame stored = GetFrame( i );
            WithFrameKind( stored, [&]( auto& frame ) {
                frame.AppendLineForCSV( rows, static_cast<U32>( i ), triggerSample, sampleRate );
            } );
            if( rows.size() >= cExportBlock && !write() )
                break;
            if( UpdateExportProgressAndCheckForCancel( i, count ) )
                break; // the rows made so far are still written
        }
        write();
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
