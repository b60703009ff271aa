#include "I3cAnalyzerResults.h"
#include "I3cAnalyzer.h"
#include "I3cDebugLogger.h"
#include "I3cFrameKinds.h"
#include <fstream>

namespace
{
const char* const cExportHeader = "Index,Frame Type,Time [s],T-bit,W/R,Parity,Data,Info,DDR Preamble Value,DDR Data,"
                                  "DDR Parity Value,DDR R/W,DDR Info,DDR Error,BT Block,BT Data,BT Info,BT Error";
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
    std::ofstream out;
    if( file != nullptr )
        out.open( file, std::ios_base::out | std::ios_base::trunc );
    log->PrintLog( "[%s] Export file: ", "GenerateExportFile" );

    // An export that cannot reach the disk stops at once instead of pretending to run.
    if( !out.is_open() )
        out.setstate( std::ios_base::failbit );
    const auto failed = [&]() {
        if( out.good() )
            return false;
        log->PrintLog( "[%s] Export file could not be written: %s", "GenerateExportFile",
                       file != nullptr ? file : "" );
        return true;
    };
    if( failed() )
        return;

    const U64 triggerSample = mAnalyzer->GetTriggerSample();
    const U32 sampleRate = static_cast<U32>( mAnalyzer->GetSampleRate() );

    out << cExportHeader << '\n';
    out.flush();
    if( failed() )
        return;

    const U64 count = GetNumFrames(); // frames committed from now on are not exported
    for( U64 i = 0; i < count; ++i )
    {
        const Frame stored = GetFrame( i );
        WithFrameKind( stored, [&]( I3cGenericFrame& frame ) {
            out << frame.GetLineForCSV( static_cast<U32>( i ), triggerSample, sampleRate );
        } );
        if( failed() )
            return;
        if( UpdateExportProgressAndCheckForCancel( i, count ) )
            return;
    }
    out.close();
    failed(); // the last buffered lines may fail only now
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
