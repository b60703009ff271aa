#include "I3cDDRFrame.h"
#include "../core/I3cAnalyzerResults.h"
#include <AnalyzerHelpers.h>
#include <sstream>

namespace
{
using namespace I3cDDR;

const U32 cNumberBufferSize = 128;

// Values are always hexadecimal at the field's width, whatever base the host shows.
std::string Hex( U64 value, U32 bits )
{
    char buffer[ cNumberBufferSize ];
    AnalyzerHelpers::GetNumberString( value, Hexadecimal, bits, buffer, cNumberBufferSize );
    return buffer;
}

const std::string& ReadWriteText( U64 value )
{
    return isRead( value ) ? I3C::cTextRead : I3C::cTextWrite;
}

// Replaces every occurrence; the replacement is made only when the placeholder occurs.
template <class MakeText>
void ReplaceAll( std::string& text, const std::string& placeholder, MakeText makeText )
{
    size_t at = text.find( placeholder );
    if( at == std::string::npos )
        return;
    const std::string replacement = makeText();
    for( ; at != std::string::npos; at = text.find( placeholder, at + replacement.size() ) )
        text.replace( at, placeholder.size(), replacement );
}

// Which FrameV2 fields and export columns each frame type fills. The export fills fewer types
// than the record does; its columns stay as users' existing tools read them.
enum Column : U16
{
    Pre = 1 << 0,     // "DDR Preamble"
    CmdAddr = 1 << 1, // "DDR Command" and "DDR Address"
    Data = 1 << 2,    // "DDR Data": the 16 data bits
    CrcData = 1 << 3, // "DDR Data": the CRC-5 of a CRC word
    Par = 1 << 4,     // "DDR Parity"
    RW = 1 << 5,      // "DDR W/R"
    Info = 1 << 6,    // "DDR Info"
    Err = 1 << 7,     // "DDR Error"
    CsvPre = 1 << 8,  // export: preamble
    CsvData = 1 << 9, // export: data bits and parity
    CsvRW = 1 << 10,  // export: R/W
    CsvErr = 1 << 11  // export: error text
};

const U16 cColumns[] = {
    Pre | CmdAddr | Par | RW | Info | Err | CsvPre | CsvData | CsvRW | CsvErr, // 0x20 CCC IND
    Pre | Data | Par | Info | Err | CsvPre | CsvData,                          // 0x21 CCC CMD
    Pre | CmdAddr | Par | RW | Info | Err,                                     // 0x22 CCC SEL
    Pre | Data | Par | Info | Err,                                             // 0x23 CCC DATA
    Pre | Data | Par | Info | Err | CsvPre | CsvData | CsvErr,                 // 0x24 DATA
    Pre | Info | CsvPre,                                                       // 0x25 ABORT
    Info,                                                                      // 0x26 ERROR
    Info,                                                                      // 0x27 HDR EXIT
    Info,                                                                      // 0x28 HDR R-START
    0,                                                                         // 0x29 STOP
    Pre | CrcData | Info | Err | CsvPre | CsvErr,                              // 0x2A CRC
    Pre | CmdAddr | Par | RW | Info | Err | CsvPre | CsvData | CsvRW | CsvErr, // 0x2B CMD
};

bool Fills( U8 type, Column column )
{
    const unsigned index = unsigned( type ) - DdrCccIndicator;
    return index < sizeof( cColumns ) / sizeof( cColumns[ 0 ] ) && ( cColumns[ index ] & column ) != 0;
}
}

void I3cDDRFrame::SetEventData( const Event& event )
{
    mFrame.mStartingSampleInclusive = S64( event.startSample );
    mFrame.mEndingSampleInclusive = S64( event.endSample );
    mFrame.mData1 = event.value;
}

void I3cDDRFrame::SetupFrame( I3cDDR::DDRFrameType type, const Event& event, const I3C::TemplateList* templates )
{
    SetType( type );
    SetEventData( event );
    SetTemplates( templates );
}

void I3cDDRFrame::SetupFrame( I3cDDR::DDRFrameType type, const Event& event )
{
    SetType( type );
    SetEventData( event );
}

void I3cDDRFrame::ClearFrameV1()
{
    mFrame.mStartingSampleInclusive = mFrame.mEndingSampleInclusive = 0;
    mFrame.mData1 = mFrame.mData2 = 0;
    mFrame.mType = mFrame.mFlags = 0;
}

bool I3cDDRFrame::CheckIfFrameIsNeeded( U8 type )
{
    return type != DdrStop;
}

std::string I3cDDRFrame::ReplaceValueInBubbleString( U8 templateIndex )
{
    const I3C::TemplateList* templates = GetTemplates();
    if( templates == nullptr || templateIndex >= templates->size() )
        return std::string();
    const U64 v = mFrame.mData1;
    std::string s = ( *templates )[ templateIndex ];
    const U8 t = mFrame.mType;
    const U8 flags = mFrame.mFlags;
    ReplaceAll( s, cTextDDRSecondByte, [v] { return Hex( getSecondByteData( v ), 8 ); } );
    ReplaceAll( s, cTextDDRFirstByte, [v] { return Hex( getFirstByteData( v ), 8 ); } );
    ReplaceAll( s, cTextDDRPreamble, [v, t] { return Hex( getPreamble( v, t ), 2 ); } );
    ReplaceAll( s, cTextDDRParity, [v] { return Hex( getParity( v ), 2 ); } );
    ReplaceAll( s, cTextDDRCRCData, [v] { return Hex( getCRC( v ), 5 ); } );
    ReplaceAll( s, cTextDDRValue, [v] { return Hex( v, 20 ); } );
    ReplaceAll( s, cTextDDRRW, [v] { return ReadWriteText( v ); } );
    ReplaceAll( s, cTextDDRIntegrityStatus, [flags] { return flags != 0 ? I3C::cTextErr : I3C::cTextOK; } );
    ReplaceAll( s, cTextDDRToken, [v] { return Hex( getToken( v ), 4 ); } );
    ReplaceAll( s, cTextDDRAddress, [v] { return Hex( getAddressCol( v ), 7 ); } );
    return s;
}

std::string I3cDDRFrame::InfoText()
{
    const unsigned count = GetData2Length();
    return count == 0 ? std::string() : ReplaceValueInBubbleString( U8( count - 1 ) );
}

std::string I3cDDRFrame::ErrorText() const
{
    if( mFrame.mType != DdrCrc )
        return ( mFrame.mFlags & ParityError ) ? cTextDDRCParityError : std::string();
    std::string text;
    if( mFrame.mFlags & CrcValueError )
        text = cTextDDRCRCError;
    if( mFrame.mFlags & CrcTokenError )
    {
        if( !text.empty() )
            text += "-";
        text += cTextDDRCRCTokenError;
    }
    return text;
}

void I3cDDRFrame::AddFramesAndCommit( I3cAnalyzerResults* results )
{
    const U8 t = mFrame.mType;
    const U64 v = mFrame.mData1;
    if( t == DdrStop )
        mFrame.mEndingSampleInclusive = mFrame.mStartingSampleInclusive + 1;
    // A STOP carries the bits of the event before it, so its record has no preamble field.
    FrameV2 record;
    if( Fills( t, Pre ) )
        record.AddByte( cTextDDRColPre.c_str(), getPreamble( v, t ) );
    if( Fills( t, CmdAddr ) )
    {
        record.AddByte( cTextDDRColCmd.c_str(), getFirstByteData( v ) );
        record.AddByte( cTextDDRColAddr.c_str(), getAddressCol( v ) );
    }
    if( Fills( t, Data ) )
        record.AddString( cTextDDRColData.c_str(), Hex( getDataCol( v ), 16 ).c_str() );
    if( Fills( t, CrcData ) )
        record.AddString( cTextDDRColData.c_str(), Hex( getCRC( v ), 5 ).c_str() );
    if( Fills( t, Par ) )
        record.AddByte( cTextDDRColPar.c_str(), getParity( v ) );
    if( Fills( t, RW ) )
        record.AddString( cTextDDRColWR.c_str(), ReadWriteText( v ).c_str() );
    if( Fills( t, Info ) )
        record.AddString( cTextDDRColInfo.c_str(), InfoText().c_str() );
    if( Fills( t, Err ) )
        record.AddString( cTextDDRColErrStatus.c_str(), ErrorText().c_str() );

    results->AddFrameV2( record, FrameTypeName( t ).c_str(), U64( mFrame.mStartingSampleInclusive ),
                         U64( mFrame.mEndingSampleInclusive ) );
    results->AddFrame( mFrame );
    results->CommitResults();
    ClearFrameV1();
}

std::string I3cDDRFrame::GetLineForCSV( U32 frameIndex, U64 triggerSample, U32 sampleRate )
{
    const U8 t = mFrame.mType;
    const U64 v = mFrame.mData1;
    char time[ cNumberBufferSize ];
    AnalyzerHelpers::GetTimeString( U64( mFrame.mStartingSampleInclusive ), triggerSample, sampleRate, time,
                                    cNumberBufferSize );

    // Index, type, time, five SDR columns, six HDR-DDR columns, four HDR-BT columns.
    std::string cells[ 18 ];
    cells[ 0 ] = std::to_string( frameIndex );
    cells[ 1 ] = FrameTypeName( t );
    cells[ 2 ] = time;
    if( Fills( t, CsvPre ) )
        cells[ 8 ] = Hex( getPreamble( v, t ), 2 );
    if( Fills( t, CsvData ) )
    {
        cells[ 9 ] = Hex( getDataCol( v ), 16 );
        cells[ 10 ] = Hex( getParity( v ), 2 );
    }
    else if( Fills( t, CrcData ) )
        cells[ 9 ] = Hex( getCRC( v ), 5 );
    if( Fills( t, CsvRW ) )
        cells[ 11 ] = ReadWriteText( v );
    if( Fills( t, Info ) )
        cells[ 12 ] = InfoText();
    if( Fills( t, CsvErr ) )
        cells[ 13 ] = ErrorText();

    std::ostringstream line;
    for( size_t i = 0; i < 18; ++i )
        line << ( i ? "," : "" ) << cells[ i ];
    line << std::endl;
    return line.str();
}
