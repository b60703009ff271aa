#include "I3cBTFrame.h"
#include "../core/I3cAnalyzerResults.h"
#include <AnalyzerHelpers.h>

namespace
{
std::string HexText( U64 value, U32 bits )
{
    char buffer[ 16 ];
    AnalyzerHelpers::GetNumberString( value, Hexadecimal, bits, buffer, sizeof( buffer ) );
    return buffer;
}

void ReplaceAll( std::string& text, const std::string& word, const std::string& by )
{
    for( size_t at = text.find( word ); at != std::string::npos; at = text.find( word, at + by.size() ) )
        text.replace( at, word.size(), by );
}

bool Bit( U8 byte, int n )
{
    return ( byte >> n ) & 1;
}

std::string LookUp( const std::map<U8, std::string>& table, U8 type )
{
    auto found = table.find( type );
    return found != table.end() ? found->second : std::string();
}
}

void I3cBTFrame::SetEventData( const I3cBTLowLevelStateMachine::BTLowLevelCommunicationEvent& event )
{
    mFrame.mStartingSampleInclusive = static_cast<S64>( event.mStartSample );
    mFrame.mEndingSampleInclusive = static_cast<S64>( event.mEndSample );
    mFrame.mData1 = event.mValue;
}

void I3cBTFrame::SetupFrame( I3cBT::BTFrameType type,
                             const I3cBTLowLevelStateMachine::BTLowLevelCommunicationEvent& event, U64 templateList )
{
    SetType( type );
    SetEventData( event );
    SetData2( templateList );
}

void I3cBTFrame::SetupFrame( I3cBT::BTFrameType type,
                             const I3cBTLowLevelStateMachine::BTLowLevelCommunicationEvent& event )
{
    SetType( type );
    SetEventData( event );
}

bool I3cBTFrame::CarriesByte() const
{
    return mFrame.mType == I3cBT::BtHeader || mFrame.mType == I3cBT::BtData || mFrame.mType == I3cBT::BtCrc;
}

std::string I3cBTFrame::DetailText() const
{
    using namespace I3cBT;
    const U8 byte = Byte();
    const U8 index = Index();
    switch( mFrame.mType )
    {
    case BtHeader:
        if( index == 0 )
            return cTextBTAddr + HexText( byte >> 1, 7 ) + " " + ( Bit( byte, 0 ) ? I3C::cTextRead : I3C::cTextWrite );
        if( index >= 1 && index <= 4 )
            return cTextBTCmd[ index - 1 ];
        if( index == 5 )
            return cTextBTCtrl + ( Bit( byte, 0 ) ? I3C::cTextRead : I3C::cTextWrite ) + " " +
                   ( Bit( byte, 1 ) ? cTextBTCrc32 : cTextBTCrc16 );
        if( index == 6 )
            return cTextBTTrn + ( Bit( byte, 1 ) ? I3C::cTextNACK : I3C::cTextACK );
        return std::string();
    case BtData:
        // The detail reads the byte alone, whatever the machine made of it.
        if( !IsTransition() )
            return std::string();
        if( Bit( byte, 2 ) )
            return cTextBTLastLen + std::to_string( 2 * ( byte >> 4 ) + 2 );
        if( !Bit( byte, 1 ) )
            return cTextBTTerm;
        if( Bit( byte, 4 ) )
            return cTextBTDelay;
        return std::string();
    case BtCrc:
        if( index == 0 )
            return cTextBTCtrl + ( Bit( byte, 5 ) ? cTextBTCrc32 : cTextBTCrc16 );
        if( index == 5 )
            return cTextBTVerify + ( Bit( byte, 1 ) ? I3C::cTextNACK : I3C::cTextACK ) + " " +
                   ( ( mFrame.mFlags & ( FlagCrc | FlagVerify ) ) ? I3C::cTextErr : I3C::cTextOK );
        return std::string();
    default:
        return std::string();
    }
}

std::string I3cBTFrame::ReplaceValueInBubbleString( U8 templateIndex )
{
    std::string text = GetTemplate( templateIndex );
    const std::string index = IsTransition() ? I3cBT::cTextBTTransitionIndex : std::to_string( Index() );
    ReplaceAll( text, I3cBT::cTextBTIndex, index );
    ReplaceAll( text, I3cBT::cTextBTByte, HexText( Byte(), 8 ) );
    const std::string detail = DetailText();
    ReplaceAll( text, I3cBT::cTextBTDetail, detail.empty() ? detail : " " + detail );
    return text;
}

std::string I3cBTFrame::BlockWord() const
{
    return LookUp( I3cBT::cTextBTBlock, mFrame.mType );
}

std::string I3cBTFrame::TypeName() const
{
    return LookUp( I3cBT::cTextBTFrameType, mFrame.mType );
}

std::string I3cBTFrame::ErrorWords() const
{
    std::string words;
    for( int bit = 0; bit < 7; ++bit )
    {
        if( !( mFrame.mFlags & ( 1u << bit ) ) )
            continue;
        if( !words.empty() )
            words += "-";
        words += I3cBT::cTextBTErrors[ bit ];
    }
    return words;
}

void I3cBTFrame::AddFramesAndCommit( I3cAnalyzerResults* results )
{
    FrameV2 frameV2;
    const std::string block = BlockWord();
    if( !block.empty() )
        frameV2.AddString( I3cBT::cTextBTColBlock.c_str(), block.c_str() );
    if( CarriesByte() )
        frameV2.AddString( I3cBT::cTextBTColData.c_str(), HexText( Byte(), 8 ).c_str() );
    if( mFrame.mType != I3cBT::BtStop )
    {
        const unsigned count = GetData2Length();
        const std::string info = count ? ReplaceValueInBubbleString( static_cast<U8>( count - 1 ) ) : std::string();
        frameV2.AddString( I3cBT::cTextBTColInfo.c_str(), info.c_str() );
    }
    if( CarriesByte() )
        frameV2.AddString( I3cBT::cTextBTColErrStatus.c_str(), ErrorWords().c_str() );

    results->AddFrameV2( frameV2, TypeName().c_str(), static_cast<U64>( mFrame.mStartingSampleInclusive ),
                         static_cast<U64>( mFrame.mEndingSampleInclusive ) );
    results->AddFrame( mFrame );
    results->CommitResults();
    ClearFrameV1();
}

std::string I3cBTFrame::GetLineForCSV( U32 frameIndex, U64 triggerSample, U32 sampleRate )
{
    char time[ 128 ];
    AnalyzerHelpers::GetTimeString( static_cast<U64>( mFrame.mStartingSampleInclusive ), triggerSample, sampleRate, time,
                                    sizeof( time ) );
    std::string info;
    const unsigned count = GetData2Length();
    if( mFrame.mType != I3cBT::BtStop && count )
        info = ReplaceValueInBubbleString( static_cast<U8>( count - 1 ) );

    std::string line = std::to_string( frameIndex ) + "," + TypeName() + "," + time;
    line += std::string( 11, ',' ); // the SDR and HDR-DDR columns stay empty
    line += "," + BlockWord();
    line += "," + ( CarriesByte() ? HexText( Byte(), 8 ) : std::string() );
    line += "," + info;
    line += "," + ErrorWords() + "\n";
    return line;
}
