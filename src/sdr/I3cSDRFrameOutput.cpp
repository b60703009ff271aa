// What an SDR frame gives the host: bubble texts, the FrameV2 record and the export line.
#include "../core/I3cAnalyzerResults.h"
#include "../core/I3cTextAppend.h"
#include "I3cSDRFrame.h"
#include <charconv>
#include <cstring>

namespace
{
// How the outputs treat each frame type.
enum class Record
{
    Condition, // START, R-START, STOP, ABORT: a point in time, no data keys
    Address,   // "Data", "Address", frequency and "W/R"
    Byte,      // "Data" and frequency
    Pattern    // no data keys
};
enum class DataColumn
{
    Empty,
    AddressValue,
    ByteValue
};
struct TypeOutput
{
    Record record;
    bool showsDirection; // "$srw" in bubbles, the W/R export column
    DataColumn dataColumn;
};

const TypeOutput cTypeOutputs[ I3cSDR::cLastFrameType + 1 ] = {
    /* START        */ { Record::Condition, false, DataColumn::Empty },
    /* R-START      */ { Record::Condition, false, DataColumn::Empty },
    /* STOP         */ { Record::Condition, false, DataColumn::Empty },
    /* DATA         */ { Record::Byte, false, DataColumn::ByteValue },
    /* ADDRESS      */ { Record::Address, true, DataColumn::AddressValue },
    /* CCC CMD      */ { Record::Byte, false, DataColumn::ByteValue },
    /* CCC ADDR     */ { Record::Address, true, DataColumn::AddressValue },
    /* CCC DATA     */ { Record::Byte, false, DataColumn::ByteValue },
    /* HOT-JOIN     */ { Record::Address, true, DataColumn::AddressValue },
    /* I3C BC ADDR  */ { Record::Address, true, DataColumn::AddressValue },
    /* IBI ADDR     */ { Record::Address, false, DataColumn::Empty },
    /* IBI MDB      */ { Record::Byte, false, DataColumn::Empty },
    /* IBI DATA     */ { Record::Byte, false, DataColumn::Empty },
    /* ABORT        */ { Record::Condition, false, DataColumn::Empty },
    /* HDR EXIT     */ { Record::Pattern, false, DataColumn::Empty },
    /* HDR R-START  */ { Record::Pattern, false, DataColumn::Empty },
    /* TARGET RESET */ { Record::Pattern, false, DataColumn::Empty },
};

const TypeOutput* OutputOf( U8 type )
{
    return type <= I3cSDR::cLastFrameType ? &cTypeOutputs[ type ] : nullptr;
}

// Words for the ninth bit by role (NoExtraBit, AckNack, EndOfData, Parity), for a bit of 0
// and of 1. The words live in other files: keep their addresses, read them at run time.
const std::string* const cTBitWords[][ 2 ] = {
    { nullptr, nullptr },
    { &I3C::cTextACK, &I3C::cTextNACK },
    { &I3cSDR::cTextEOD, &I3cSDR::cTextNEOD },
    { &I3cSDR::cTextODD, &I3cSDR::cTextEVEN },
};

const std::string cNoText;

// In the order of the cases of I3cSDRFrame::FillPlaceholder.
const std::string* const cPlaceholders[] = { &I3cSDR::cTextValue, &I3cSDR::cTextAddr, &I3cSDR::cTextBits,
                                             &I3cSDR::cTextTbit,  &I3cSDR::cTextRW,   &I3cSDR::cTextParity };

// Runs of spaces from `from` on become one space.
void SqueezeSpaces( std::string& text, size_t from )
{
    size_t kept = from;
    for( size_t i = from; i < text.size(); ++i )
        if( text[ i ] != ' ' || kept == from || text[ kept - 1 ] != ' ' )
            text[ kept++ ] = text[ i ];
    text.resize( kept );
}

// Megahertz with six decimals, of which only the kilohertz are measured: the text that "%f"
// gives for (hz / 1000) / 1000.0, written without floating point or printf (once per
// committed frame, printf alone was a tenth of the decoder's time).
void FrequencyText( U32 hz, char ( &text )[ 24 ] )
{
    const U32 khz = hz / 1000;
    char* end = std::to_chars( text, text + 12, khz / 1000 ).ptr;
    const U32 fraction = khz % 1000;
    const char digits[] = { '.', char( '0' + fraction / 100 ), char( '0' + fraction / 10 % 10 ),
                            char( '0' + fraction % 10 ), '0', '0', '0', '\0' };
    std::memcpy( end, digits, sizeof digits );
}
}

const std::string& I3cSDRFrame::TBitWord() const
{
    const std::string* word = cTBitWords[ mFrame.mFlags & cFlagRoleMask ][ GetTBitValue() ? 1 : 0 ];
    return word != nullptr ? *word : cNoText;
}

bool I3cSDRFrame::FillPlaceholder( std::string& out, size_t placeholder, bool showsDirection )
{
    switch( placeholder )
    {
    case 0:
        I3C::AppendHex( out, GetByte(), 8 );
        return true;
    case 1:
        I3C::AppendHex( out, GetAddress(), Is8bitAddress() ? 8 : 7 );
        return true;
    case 2:
        I3C::AppendBinary( out, GetByte(), 8 );
        return true;
    case 3:
        out += GetTBitRole() == I3cSDR::NoExtraBit ? I3cSDR::cTextNoExtraBit : TBitWord();
        return true;
    case 4: // with 8-bit display the R/W bit is part of the shown address
        if( !showsDirection )
            return false;
        if( !Is8bitAddress() )
            out += GetReadFlag() ? I3C::cTextRead : I3C::cTextWrite;
        return true;
    default:
        if( !showsDirection || GetType() != I3cSDR::Address )
            return false;
        out += CalculateParity( 0xFE ) ? I3cSDR::cTextEVEN : I3cSDR::cTextODD;
        return true;
    }
}

void I3cSDRFrame::AppendBubbleText( std::string& out, U8 templateIndex )
{
    const std::string& text = GetTemplate( templateIndex );
    const size_t start = out.size();
    const TypeOutput* output = OutputOf( GetType() );
    const bool showsDirection = output != nullptr && output->showsDirection;
    I3C::AppendFilled( out, text, cPlaceholders,
                       [ & ]( std::string& to, size_t n ) { return FillPlaceholder( to, n, showsDirection ); } );
    // A dropped "$srw" leaves a double space. Texts without placeholders stay as written.
    if( showsDirection && Is8bitAddress() && text.find( '$' ) != std::string::npos )
        SqueezeSpaces( out, start );
}

std::string I3cSDRFrame::ReplaceValueInBubbleString( U8 templateIndex )
{
    return BubbleOf( *this, templateIndex );
}

void I3cSDRFrame::AddFramesAndCommit( I3cAnalyzerResults* results )
{
    if( !mSetUpValid )
        return;
    const TypeOutput* output = OutputOf( GetType() );
    if( output != nullptr )
    {
        const std::string& typeName = I3cSDR::FrameTypeName( GetType() );
        if( output->record == Record::Condition )
            AddConditionFrame( results, typeName );
        else
            AddFieldsAndFrame( results, typeName );
    }
    results->CommitResults();
}

void I3cSDRFrame::AddConditionFrame( I3cAnalyzerResults* results, const std::string& typeName )
{
    FrameV2 record;
    if( GetUndersamplingFlag() )
        record.AddString( I3cSDR::cTextColUndersampling.c_str(), I3cSDR::cTextUndersampling.c_str() );
    const U64 end = static_cast<U64>( mFrame.mEndingSampleInclusive );
    results->AddFrameV2( record, typeName.c_str(), end, end );
    // The classic frame spans one sample from the condition.
    mFrame.mEndingSampleInclusive = mFrame.mStartingSampleInclusive + 1;
    results->AddFrame( mFrame );
}

void I3cSDRFrame::AddFieldsAndFrame( I3cAnalyzerResults* results, const std::string& typeName )
{
    results->AddFrame( mFrame );

    FrameV2 record;
    const I3cSDR::TBitRole role = GetTBitRole();
    if( role == I3cSDR::Parity )
        record.AddString( I3cSDR::cTextColParity.c_str(), ( CheckParity() ? I3C::cTextOK : I3C::cTextErr ).c_str() );
    if( role != I3cSDR::NoExtraBit )
        record.AddString( I3cSDR::cTextColTBit.c_str(), TBitWord().c_str() );

    const Record kind = OutputOf( GetType() )->record;
    if( kind == Record::Address || kind == Record::Byte )
    {
        record.AddByte( I3cSDR::cTextColData.c_str(), GetByte() );
        if( kind == Record::Address )
            record.AddByte( I3cSDR::cTextColAddress.c_str(), GetAddress() );
        char frequency[ 24 ];
        FrequencyText( mFrequency, frequency );
        record.AddString( I3cSDR::cTextColFreq.c_str(), frequency );
        if( kind == Record::Address )
            record.AddString( I3cSDR::cTextColWR.c_str(), ( GetReadFlag() ? I3C::cTextRead : I3C::cTextWrite ).c_str() );
    }
    if( GetUndersamplingFlag() )
        record.AddString( I3cSDR::cTextColUndersampling.c_str(), I3cSDR::cTextUndersampling.c_str() );
    const unsigned count = GetData2Length();
    if( count > 0 )
    {
        mInfo.clear();
        AppendBubbleText( mInfo, U8( count - 1 ) );
        record.AddString( I3cSDR::cTextColInfo.c_str(), mInfo.c_str() );
    }
    results->AddFrameV2( record, typeName.c_str(), static_cast<U64>( mFrame.mStartingSampleInclusive ),
                         static_cast<U64>( mFrame.mEndingSampleInclusive ) );
}

std::string I3cSDRFrame::GetLineForCSV( U32 frameIndex, U64 triggerSample, U32 sampleRate )
{
    return LineOf( *this, frameIndex, triggerSample, sampleRate );
}

void I3cSDRFrame::AppendLineForCSV( std::string& out, U32 frameIndex, U64 triggerSample, U32 sampleRate )
{
    const U8 type = GetType();
    I3C::AppendDecimal( out, frameIndex );
    out += ',';
    out += I3cSDR::FrameTypeName( type );
    out += ',';
    I3C::AppendTime( out, static_cast<U64>( mFrame.mStartingSampleInclusive ), triggerSample, sampleRate );
    out += ',';

    const TypeOutput* output = OutputOf( type );
    if( output == nullptr || type <= I3cSDR::Stop )
        out += ",,,,";
    else
    {
        out += TBitWord();
        out += ',';
        if( output->showsDirection )
            out += GetReadFlag() ? I3C::cTextRead : I3C::cTextWrite;
        out += ',';
        if( GetTBitRole() == I3cSDR::Parity )
            out += CheckParity() ? I3C::cTextOK : I3C::cTextErr;
        out += ',';
        if( output->dataColumn == DataColumn::AddressValue )
            I3C::AppendHex( out, GetAddress(), 8 );
        else if( output->dataColumn == DataColumn::ByteValue )
            I3C::AppendHex( out, GetByte(), 8 );
        out += ',';
        const unsigned count = GetData2Length();
        if( count > 0 )
            AppendBubbleText( out, U8( count - 1 ) );
    }
    out += ",,,,,,,,,,\n";
}
