/*
 * Turns one HDR-BT frame into its outputs: a FrameV2 with block, data, info and error-status
 * columns, the stored Frame, and a CSV line. mData1 packs the byte into its low eight bits and the
 * byte's index within its block into the next eight. mData2 holds the address of a template list,
 * and the info text is its last template, filled through AppendBubbleText in the order of
 * cPlaceholders. AddFramesAndCommit clears the frame after committing, so the machine can refill
 * the same object for each event.
 */
#include "I3cBTFrame.h"
#include "../core/I3cAnalyzerResults.h"
#include "../core/I3cTextAppend.h"

namespace
{
std::string HexText( U64 value, U32 bits )
{
    std::string text;
    I3C::AppendHex( text, value, bits );
    return text;
}

bool Bit( U8 byte, int n )
{
    return ( byte >> n ) & 1;
}

const std::string& ReadWrite( bool read )
{
    return read ? I3C::cTextRead : I3C::cTextWrite;
}

const std::string& AckNack( bool nack )
{
    return nack ? I3C::cTextNACK : I3C::cTextACK;
}

// Unknown types get a reference to one static empty string, so callers may keep the reference, and
// an unknown type gives an empty block word or type name.
const std::string& LookUp( const std::map<U8, std::string>& table, U8 type )
{
    static const std::string cNone;
    auto found = table.find( type );
    return found != table.end() ? found->second : cNone;
}

// In the order of the cases of I3cBTFrame::AppendBubbleText.
const std::string* const cPlaceholders[] = { &I3cBT::cTextBTIndex, &I3cBT::cTextBTByte, &I3cBT::cTextBTDetail };
}

void I3cBTFrame::SetEventData( const I3cBTLowLevelStateMachine::BTLowLevelCommunicationEvent& event )
{
    mFrame.mStartingSampleInclusive = static_cast<S64>( event.mStartSample );
    mFrame.mEndingSampleInclusive = static_cast<S64>( event.mEndSample );
    mFrame.mData1 = event.mValue;
}

// Commit passes the address of an I3C::TemplateList cast to U64 as templateList; the overload
// without it leaves mData2 untouched and serves the STOP frame, which gets no info text.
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

// Exit, restart, stop and error frames carry no byte, so they get neither a data nor an
// error-status column.
bool I3cBTFrame::CarriesByte() const
{
    return mFrame.mType == I3cBT::BtHeader || mFrame.mType == I3cBT::BtData || mFrame.mType == I3cBT::BtCrc;
}

void I3cBTFrame::AppendDetail( std::string& out ) const
{
    using namespace I3cBT;
    const U8 byte = Byte();
    const U8 index = Index();
    switch( mFrame.mType )
    {
    case BtHeader:
        // The first header byte holds the address above the read bit: 0xA5 gives 0x52 followed by
        // the read word, since bit 0 is 1.
        if( index == 0 )
        {
            out += cTextBTAddr;
            I3C::AppendHex( out, byte >> 1, 7 );
            out += ' ';
            out += ReadWrite( Bit( byte, 0 ) );
        }
        else if( index >= 1 && index <= 4 )
            out += cTextBTCmd[ index - 1 ];
        else if( index == 5 )
        {
            out += cTextBTCtrl;
            out += ReadWrite( Bit( byte, 0 ) );
            out += ' ';
            out += Bit( byte, 1 ) ? cTextBTCrc32 : cTextBTCrc16;
        }
        else if( index == 6 )
        {
            out += cTextBTTrn;
            out += AckNack( Bit( byte, 1 ) );
        }
        break;
    // Only a transition byte gets a detail, and the checks go in order. For 0x34, bit 2 is set, so
    // it reads as last with length 2 * 3 + 2 = 8. Otherwise a clear bit 1 means term, and bit 4
    // means delay.
    case BtData:
        // The detail reads the byte alone, whatever the machine made of it.
        if( !IsTransition() )
            break;
        if( Bit( byte, 2 ) )
        {
            out += cTextBTLastLen;
            I3C::AppendDecimal( out, 2 * ( byte >> 4 ) + 2 );
        }
        else if( !Bit( byte, 1 ) )
            out += cTextBTTerm;
        else if( Bit( byte, 4 ) )
            out += cTextBTDelay;
        break;
    case BtCrc:
        // In the CRC block, byte 0 is the control byte, with the CRC width in bit 5. Byte 5 shows
        // the target's ACK or NACK in bit 1, then ERR if the machine flagged either the CRC or the
        // verify check.
        if( index == 0 )
        {
            out += cTextBTCtrl;
            out += Bit( byte, 5 ) ? cTextBTCrc32 : cTextBTCrc16;
        }
        else if( index == 5 )
        {
            out += cTextBTVerify;
            out += AckNack( Bit( byte, 1 ) );
            out += ' ';
            out += ( mFrame.mFlags & ( FlagCrc | FlagVerify ) ) ? I3C::cTextErr : I3C::cTextOK;
        }
        break;
    default:
        break;
    }
}

// AppendFilled calls the lambda with n, the position in cPlaceholders. A transition byte shows the
// transition word where other bytes show their decimal index.
void I3cBTFrame::AppendBubbleText( std::string& out, U8 templateIndex ) const
{
    I3C::AppendFilled( out, GetTemplate( templateIndex ), cPlaceholders, [ this ]( std::string& to, size_t n ) {
        if( n == 0 )
        {
            if( IsTransition() )
                to += I3cBT::cTextBTTransitionIndex;
            else
                I3C::AppendDecimal( to, Index() );
        }
        else if( n == 1 )
            I3C::AppendHex( to, Byte(), 8 );
        else
        {
            // A detail follows a space; no detail, no space.
            const size_t at = to.size();
            to += ' ';
            AppendDetail( to );
            if( to.size() == at + 1 )
                to.pop_back();
        }
        return true;
    } );
}

std::string I3cBTFrame::ReplaceValueInBubbleString( U8 templateIndex )
{
    return BubbleOf( *this, templateIndex );
}

const std::string& I3cBTFrame::BlockWord() const
{
    return LookUp( I3cBT::cTextBTBlock, mFrame.mType );
}

const std::string& I3cBTFrame::TypeName() const
{
    return LookUp( I3cBT::cTextBTFrameType, mFrame.mType );
}

// Bits 0 to 6 are joined with '-'. Comparing against the starting size keeps a dash only between
// words, even when out already holds a CSV line. Flags 0x09 give word 0, '-', word 3. Bit 7 marks
// a transition and is not an error.
void I3cBTFrame::AppendErrorWords( std::string& out ) const
{
    const size_t start = out.size();
    for( int bit = 0; bit < 7; ++bit )
    {
        if( !( mFrame.mFlags & ( 1u << bit ) ) )
            continue;
        if( out.size() != start )
            out += '-';
        out += I3cBT::cTextBTErrors[ bit ];
    }
}

std::string I3cBTFrame::ErrorWords() const
{
    std::string words;
    AppendErrorWords( words );
    return words;
}

// The info column is written for every type but STOP. It is empty when the list has no templates;
// otherwise it uses the last template, so a three-template list gives index 2. Clearing the frame
// last keeps this event's type and flags out of the next one.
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
    return LineOf( *this, frameIndex, triggerSample, sampleRate );
}

// The row follows the FrameV2 columns: block word, byte, info (empty for STOP or an empty list),
// then the error words, ended by a newline.
void I3cBTFrame::AppendLineForCSV( std::string& out, U32 frameIndex, U64 triggerSample, U32 sampleRate ) const
{
    I3C::AppendDecimal( out, frameIndex );
    out += ',';
    out += TypeName();
    out += ',';
    I3C::AppendTime( out, static_cast<U64>( mFrame.mStartingSampleInclusive ), triggerSample, sampleRate );
    out += ",,,,,,,,,,,,"; // the SDR and HDR-DDR columns stay empty
    out += BlockWord();
    out += ',';
    if( CarriesByte() )
        I3C::AppendHex( out, Byte(), 8 );
    out += ',';
    const unsigned count = GetData2Length();
    if( mFrame.mType != I3cBT::BtStop && count )
        AppendBubbleText( out, static_cast<U8>( count - 1 ) );
    out += ',';
    AppendErrorWords( out );
    out += '\n';
}
