/*
 * Checks that a frame's type picks its decoding mode, and that generic frames hand out their
 * template strings. It tests this through a minimal concrete frame and through the per-type
 * dispatch of WithFrameKind. A frame's template list travels as a pointer stored in mData2, and
 * GetData2Length counts its entries.
 */
#include "core/I3cFrameKinds.h"
#include <gtest/gtest.h>

namespace
{
// Gives each overridable hook the least behaviour, so the base class's template helpers can be
// called directly. Its bubble text is simply the nth template.
class ListFrame final : public I3cGenericFrame
{
  public:
    explicit ListFrame( const I3C::TemplateList* list ) { SetTemplates( list ); }
    U8 GetType() override { return mFrame.mType; }
    std::string ReplaceValueInBubbleString( U8 n ) override { return GetTemplate( n ); }
    void AddFramesAndCommit( I3cAnalyzerResults* ) override {}
    bool CheckIfFrameIsNeeded( U8 ) override { return true; }
    std::string GetLineForCSV( U32, U64, U32 ) override { return std::string(); }
};
}

TEST( Definitions, DecodingModeFromTheTypeHighNibble )
{
    // Only the high nibble decides: 0x2_ gives HDR-DDR and 0x4_ gives HDR-BT. Every other nibble
    // tried, including 0x3_, 0x5_ and 0xF_, falls back to SDR.
    const std::pair<U8, I3C::I3CDataMode> cases[] = {
        { 0x00, I3C::Sdr },    { 0x10, I3C::Sdr },   { 0x20, I3C::HdrDdr }, { 0x2B, I3C::HdrDdr }, { 0x2F, I3C::HdrDdr },
        { 0x40, I3C::HdrBt },  { 0x46, I3C::HdrBt }, { 0x30, I3C::Sdr },    { 0x50, I3C::Sdr },    { 0xF0, I3C::Sdr },
    };
    for( const auto& c : cases )
        EXPECT_EQ( I3C::GetDecodingMode( c.first ), c.second ) << int( c.first );
}

TEST( GenericFrame, TemplateCountAndLookupWithAndWithoutAList )
{
    static const I3C::TemplateList four = { "a", "bb", "ccc", "dddd" };
    ListFrame withFour( &four );
    EXPECT_EQ( withFour.GetData2Length(), 4u );
    EXPECT_EQ( withFour.GetTemplate( 3 ), "dddd" );
    // Index 4 is one past the end of a four-entry list, and the lookup must answer an empty string
    // rather than read beyond it.
    EXPECT_EQ( withFour.GetTemplate( 4 ), "" );

    EXPECT_EQ( ListFrame( &I3C::cTextHDRExit ).GetData2Length(), 3u );

    // A null list counts as zero templates, and any lookup on it gives an empty string.
    ListFrame none( nullptr );
    EXPECT_EQ( none.GetData2Length(), 0u );
    EXPECT_EQ( none.GetTemplate( 0 ), "" );
}

TEST( GenericFrame, EveryKindKeepsTheStoredTypeAndValue )
{
    for( U8 type : { 0x03, 0x0E, 0x21, 0x29, 0x42, 0x45, 0x77 } )
    {
        Frame stored;
        stored.mType = type;
        stored.mData1 = 0x12345 + type;
        // This uses the same pointer-in-mData2 convention as the export tests. cTextHDRExit holds
        // three templates, so every kind must report length 3.
        stored.mData2 = reinterpret_cast<U64>( &I3C::cTextHDRExit );
        WithFrameKind( stored, [&]( I3cGenericFrame& frame ) {
            EXPECT_EQ( frame.GetType(), type );
            EXPECT_EQ( frame.GetData1(), stored.mData1 );
            EXPECT_EQ( frame.GetData2Length(), 3u );
        } );
    }
}
