// What an SDR frame gives the host: bubble texts, the FrameV2 record and the export line.
#include "../core/I3cAnalyzerResults.h"
#include "I3cSDRFrame.h"
#include <AnalyzerHelpers.h>
#include <cstdio>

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

template <class MakeValue>
void ReplaceAll( std::string& text, const std::string& placeholder, MakeValue makeValue )
{
    size_t at = text.find( placeholder );
    if( at == std::string::npos )
        return;
    const std::string value = makeValue();
    do
    {
        text.replace( at, placeholder.size(), value );
        at = text.find( placeholder, at + value.size() );
    } while( at != std::string::npos );
}

// Megahertz with six decimals, of which only the kilohertz are measured: the text that "%f"
// gives for (hz / 1000) / 1000.0, written without floating point, once per committed frame.
std::string FrequencyText( U32 hz )
{
    const U32 khz = hz / 1000;
    char text[ 24 ];
    std::snprintf( text, sizeof text, "%u.%03u000", khz / 1000, khz % 1000 );
    return text;
}
}

const std::string& I3cSDRFrame::TBitWord() const
{
    const std::string* word = cTBitWords[ mFrame.mFlags & cFlagRoleMask ][ GetTBitValue() ? 1 : 0 ];
    return word != nullptr ? *word : cNoText;
}

std::string I3cSDRFrame::NumberText( U64 value, DisplayBase base, U32 bits ) const
{
    // Room for any text the host writes.
    char text[ 128 ] = {};
    AnalyzerHelpers::GetNumberString( value, base, bits, text, sizeof text );
    return text;
}

std::string I3cSDRFrame::ReplaceValueInBubbleString( U8 templateIndex )
{
    std::string text = GetTemplate( templateIndex );
    if( text.find( '$' ) == std::string::npos )
        return text;

    ReplaceAll( text, I3cSDR::cTextValue, [ this ] { return NumberText( GetByte(), Hexadecimal, 8 ); } );
    ReplaceAll( text, I3cSDR::cTextAddr,
                [ this ] { return NumberText( GetAddress(), Hexadecimal, Is8bitAddress() ? 8 : 7 ); } );
    ReplaceAll( text, I3cSDR::cTextBits, [ this ] { return NumberText( GetByte(), Binary, 8 ); } );
    ReplaceAll( text, I3cSDR::cTextTbit, [ this ] {
        return GetTBitRole() == I3cSDR::NoExtraBit ? I3cSDR::cTextNoExtraBit : TBitWord();
    } );

    const U8 type = GetType();
    const TypeOutput* output = OutputOf( type );
    if( output == nullptr || !output->showsDirection )
        return text;
    // With 8-bit display the R/W bit is part of the shown address, so "$srw" goes, and so
    // does the double space it leaves.
    ReplaceAll( text, I3cSDR::cTextRW, [ this ] {
        return Is8bitAddress() ? std::string() : ( GetReadFlag() ? I3C::cTextRead : I3C::cTextWrite );
    } );
    if( Is8bitAddress() )
        for( size_t at = text.find( "  " ); at != std::string::npos; at = text.find( "  ", at ) )
            text.erase( at, 1 );
    if( type == I3cSDR::Address )
        ReplaceAll( text, I3cSDR::cTextParity,
                    [ this ] { return CalculateParity( 0xFE ) ? I3cSDR::cTextEVEN : I3cSDR::cTextODD; } );
    return text;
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
        record.AddString( I3cSDR::cTextColFreq.c_str(), FrequencyText( mFrequency ).c_str() );
        if( kind == Record::Address )
            record.AddString( I3cSDR::cTextColWR.c_str(), ( GetReadFlag() ? I3C::cTextRead : I3C::cTextWrite ).c_str() );
    }
    if( GetUndersamplingFlag() )
        record.AddString( I3cSDR::cTextColUndersampling.c_str(), I3cSDR::cTextUndersampling.c_str() );
    const unsigned count = GetData2Length();
    if( count > 0 )
        record.AddString( I3cSDR::cTextColInfo.c_str(), ReplaceValueInBubbleString( U8( count - 1 ) ).c_str() );
    results->AddFrameV2( record, typeName.c_str(), static_cast<U64>( mFrame.mStartingSampleInclusive ),
                         static_cast<U64>( mFrame.mEndingSampleInclusive ) );
}

std::string I3cSDRFrame::GetLineForCSV( U32 frameIndex, U64 triggerSample, U32 sampleRate )
{
    char time[ 128 ] = {};
    AnalyzerHelpers::GetTimeString( static_cast<U64>( mFrame.mStartingSampleInclusive ), triggerSample, sampleRate,
                                    time, sizeof time );
    const U8 type = GetType();
    std::string line = std::to_string( frameIndex ) + "," + I3cSDR::FrameTypeName( type ) + "," + time + ",";

    const TypeOutput* output = OutputOf( type );
    if( output == nullptr || type <= I3cSDR::Stop )
        line += ",,,,";
    else
    {
        const bool parityRole = GetTBitRole() == I3cSDR::Parity;
        line += TBitWord() + ",";
        if( output->showsDirection )
            line += GetReadFlag() ? I3C::cTextRead : I3C::cTextWrite;
        line += ",";
        if( parityRole )
            line += CheckParity() ? I3C::cTextOK : I3C::cTextErr;
        line += ",";
        if( output->dataColumn == DataColumn::AddressValue )
            line += NumberText( GetAddress(), Hexadecimal, 8 );
        else if( output->dataColumn == DataColumn::ByteValue )
            line += NumberText( GetByte(), Hexadecimal, 8 );
        line += ",";
        const unsigned count = GetData2Length();
        if( count > 0 )
            line += ReplaceValueInBubbleString( U8( count - 1 ) );
    }
    line += ",,,,,,,,,,\n";
    return line;
}
