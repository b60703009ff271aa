/*
 * Turns one HDR-DDR frame into its bubble text, its FrameV2 record and its export line; mData1
 * holds the word value and mType the frame type. A per-type bit table decides which fields each of
 * those outputs gets, and placeholder indexes tie template words to the field extractors. The
 * protocol machine sets the frame up, sets its flags and calls AddFramesAndCommit. That call
 * stores the record and the frame, commits them, and zeros the frame for the next event.
 */
#include "I3cDDRFrame.h"
#include "../core/I3cAnalyzerResults.h"
#include "../core/I3cTextAppend.h"

namespace
{
using namespace I3cDDR;

// Values are always hexadecimal at the field's width, whatever base the host shows.
std::string Hex( U64 value, U32 bits )
{
    std::string text;
    I3C::AppendHex( text, value, bits );
    return text;
}

const std::string& ReadWriteText( U64 value )
{
    return isRead( value ) ? I3C::cTextRead : I3C::cTextWrite;
}

// In the order of the cases of I3cDDRFrame::FillPlaceholder.
const std::string* const cPlaceholders[] = { &cTextDDRSecondByte, &cTextDDRFirstByte,      &cTextDDRPreamble,
                                             &cTextDDRParity,     &cTextDDRCRCData,        &cTextDDRValue,
                                             &cTextDDRRW,         &cTextDDRIntegrityStatus, &cTextDDRToken,
                                             &cTextDDRAddress };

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

// One row per frame type from 0x20 to 0x2B in enum order, indexed by type minus 0x20. A new frame
// type needs its row here at the matching place. Example: CRC (0x2A) is row 10; it puts its CRC-5
// in the data field and has no parity.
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
    // Unsigned arithmetic makes a type below 0x20 wrap to a huge index. The single bound check
    // therefore rejects types on both sides of the table, and Fills answers false for them.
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
    // The plain and STOP paths in the protocol machine never call SetFlag themselves, so they
    // depend on this clear to start with no flags.
    mFrame.mStartingSampleInclusive = mFrame.mEndingSampleInclusive = 0;
    mFrame.mData1 = mFrame.mData2 = 0;
    mFrame.mType = mFrame.mFlags = 0;
}

bool I3cDDRFrame::CheckIfFrameIsNeeded( U8 type )
{
    return type != DdrStop;
}

void I3cDDRFrame::FillPlaceholder( std::string& out, size_t placeholder ) const
{
    const U64 v = mFrame.mData1;
    // The index is the position in cPlaceholders: 0 second byte, 1 first byte, 2 preamble, 3
    // parity, 4 CRC-5, 5 whole value, 6 R/W, 7 integrity, 8 token. Any other index prints the
    // address, so both lists must keep the same order.
    switch( placeholder )
    {
    case 0:
        I3C::AppendHex( out, getSecondByteData( v ), 8 );
        break;
    case 1:
        I3C::AppendHex( out, getFirstByteData( v ), 8 );
        break;
    case 2:
        I3C::AppendHex( out, getPreamble( v, mFrame.mType ), 2 );
        break;
    case 3:
        I3C::AppendHex( out, getParity( v ), 2 );
        break;
    case 4:
        I3C::AppendHex( out, getCRC( v ), 5 );
        break;
    case 5:
        I3C::AppendHex( out, v, 20 );
        break;
    case 6:
        out += ReadWriteText( v );
        break;
    case 7:
        // Any flag bit at all, parity or CRC, turns the integrity word into the error text.
        out += mFrame.mFlags != 0 ? I3C::cTextErr : I3C::cTextOK;
        break;
    case 8:
        I3C::AppendHex( out, getToken( v ), 4 );
        break;
    default:
        I3C::AppendHex( out, getAddressCol( v ), 7 );
        break;
    }
}

void I3cDDRFrame::AppendBubbleText( std::string& out, U8 templateIndex ) const
{
    const I3C::TemplateList* templates = GetTemplates();
    // A frame with no template list, or an index past the end of its list, adds nothing.
    if( templates == nullptr || templateIndex >= templates->size() )
        return;
    I3C::AppendFilled( out, ( *templates )[ templateIndex ], cPlaceholders, [ this ]( std::string& to, size_t n ) {
        FillPlaceholder( to, n );
        return true;
    } );
}

std::string I3cDDRFrame::ReplaceValueInBubbleString( U8 templateIndex )
{
    return BubbleOf( *this, templateIndex );
}

void I3cDDRFrame::AppendInfoText( std::string& out ) const
{
    const unsigned count = GetData2Length();
    // A zero length appends nothing, which also keeps count - 1 from wrapping to 255.
    if( count > 0 )
        AppendBubbleText( out, U8( count - 1 ) );
}

std::string I3cDDRFrame::InfoText() const
{
    std::string text;
    AppendInfoText( text );
    return text;
}

void I3cDDRFrame::AppendErrorText( std::string& out ) const
{
    // Only CRC frames report CRC flags. Other types show just the parity error, whatever other
    // bits are set.
    if( mFrame.mType != DdrCrc )
    {
        if( mFrame.mFlags & ParityError )
            out += cTextDDRCParityError;
        return;
    }
    const size_t start = out.size();
    if( mFrame.mFlags & CrcValueError )
        out += cTextDDRCRCError;
    if( mFrame.mFlags & CrcTokenError )
    {
        // Compared with the length on entry, so text already in out never causes a leading dash.
        // Flags 0x06 give "CRC Value Error-CRC Token Error".
        if( out.size() != start )
            out += '-';
        out += cTextDDRCRCTokenError;
    }
}

std::string I3cDDRFrame::ErrorText() const
{
    std::string text;
    AppendErrorText( text );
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

    // The V2 record goes in first, then the V1 frame. The frame is committed, then cleared last,
    // once it has been handed over.
    results->AddFrameV2( record, FrameTypeName( t ).c_str(), U64( mFrame.mStartingSampleInclusive ),
                         U64( mFrame.mEndingSampleInclusive ) );
    results->AddFrame( mFrame );
    results->CommitResults();
    ClearFrameV1();
}

std::string I3cDDRFrame::GetLineForCSV( U32 frameIndex, U64 triggerSample, U32 sampleRate )
{
    return LineOf( *this, frameIndex, triggerSample, sampleRate );
}

void I3cDDRFrame::AppendLineForCSV( std::string& out, U32 frameIndex, U64 triggerSample, U32 sampleRate ) const
{
    const U8 t = mFrame.mType;
    const U64 v = mFrame.mData1;
    // Index, type, time, five SDR columns, six HDR-DDR columns, four HDR-BT columns.
    I3C::AppendDecimal( out, frameIndex );
    out += ',';
    out += FrameTypeName( t );
    out += ',';
    I3C::AppendTime( out, U64( mFrame.mStartingSampleInclusive ), triggerSample, sampleRate );
    // Six commas: the separator after the time and five empty SDR columns. The next field written
    // is the HDR-DDR preamble.
    out += ",,,,,,";
    if( Fills( t, CsvPre ) )
        I3C::AppendHex( out, getPreamble( v, t ), 2 );
    out += ',';
    // Data and parity take two columns. Without CsvData, a CRC word puts its CRC-5 in the data
    // column, and the extra comma leaves the parity column empty so later columns stay aligned.
    if( Fills( t, CsvData ) )
    {
        I3C::AppendHex( out, getDataCol( v ), 16 );
        out += ',';
        I3C::AppendHex( out, getParity( v ), 2 );
    }
    else
    {
        if( Fills( t, CrcData ) )
            I3C::AppendHex( out, getCRC( v ), 5 );
        out += ',';
    }
    out += ',';
    if( Fills( t, CsvRW ) )
        out += ReadWriteText( v );
    out += ',';
    // This checks the record's Info bit, not an export bit. Every type with an info text fills
    // this column, even one with no other export column, such as a CCC selector.
    if( Fills( t, Info ) )
        AppendInfoText( out );
    out += ',';
    if( Fills( t, CsvErr ) )
        AppendErrorText( out );
    // Four empty HDR-BT columns end the line.
    out += ",,,,\n";
}
