// The command names per I3C version and the merged table the SDR machine reads.
#include "ccc/CCCTexts.h"
#include "sdr/I3cSDRFrame.h"
#include <gtest/gtest.h>

namespace
{
typedef I3cAnalyzerSettings::I3cVersion Version;
const Version V1_0 = I3cAnalyzerSettings::V1_0;
const Version V1_1 = I3cAnalyzerSettings::V1_1;
const Version V1_1_1 = I3cAnalyzerSettings::V1_1_1;
const Version V1_2 = I3cAnalyzerSettings::V1_2;

const I3C::TemplateList& Merged( Version version, U8 code )
{
    I3cCCCTexts::updateCCCTexts( version );
    return *I3cCCCTexts::GetText( code );
}

TEST( CCCTexts, VersionTablesHaveTheirRowsAndFourTemplatesEach )
{
    EXPECT_EQ( I3cCCCTexts::mTextCCCV1_0.size(), 256u );
    EXPECT_EQ( I3cCCCTexts::mTextCCCV1_1.size(), 24u );
    EXPECT_EQ( I3cCCCTexts::mTextCCCV1_1_1.size(), 65u );
    for( const auto* table : { &I3cCCCTexts::mTextCCCV1_0, &I3cCCCTexts::mTextCCCV1_1, &I3cCCCTexts::mTextCCCV1_1_1 } )
        for( const auto& row : *table )
        {
            ASSERT_EQ( row.second.size(), 4u ) << int( row.first );
            EXPECT_EQ( row.second[ 0 ], "$val" );
        }
    // The 1.1 and 1.1.1 tables lay disjoint rows over 1.0.
    for( const auto& row : I3cCCCTexts::mTextCCCV1_1 )
        EXPECT_EQ( I3cCCCTexts::mTextCCCV1_1_1.count( row.first ), 0u ) << int( row.first );
}

struct NamedCode
{
    Version version;
    U8 code;
    const char* name;
    const char* shortText;
    const char* longText;
};

// One row per pattern and per version that changes a name.
const NamedCode cNamedCodes[] = {
    { V1_0, 0x00, "ENEC", "B ENEC [0x00]", "Broadcast ENEC [0x00]" },
    { V1_0, 0x80, "ENEC", "D ENEC [0x80]", "Direct ENEC [0x80]" },
    { V1_0, 0x0C, "MIPI RES", "MIPI RES[0x0C]", "MIPI Reserved CCC [0x0C]" },
    { V1_0, 0x29, "MIPI RES", "MIPI SENS WG RES[0x29]", "MIPI Sensor WG Reserved CCC [0x29]" },
    { V1_0, 0x49, "MIPI RES", "MIPI OTHER WG RES[0x49]", "MIPI Other WG Reserved CCC [0x49]" },
    { V1_0, 0x58, "MIPI DEB", "MIPI DEB WG RES[0x58]", "MIPI Debug WG Reserved CCC [0x58]" },
    { V1_0, 0xD7, "MIPI DEB", "MIPI DEB RES[0xD7]", "MIPI Debug WG Reserved CCC [0xD7]" },
    { V1_0, 0x5C, "MIPI RIO", "MIPI RIO WG RES[0x5C]", "MIPI RIO WG Reserved CCC [0x5C]" },
    { V1_0, 0xDB, "MIPI RIO", "MIPI RIO RES[0xDB]", "MIPI RIO WG Reserved CCC [0xDB]" },
    { V1_0, 0x61, "VSPEC", "B VENDOR CCC [0x61]", "Broadcast VEN/STD Extension [0x61]" },
    { V1_0, 0x7E, "VSPEC", "B VENDOR CCC [0x7E]", "Broadcast VEN/STD Extension [0x7E]" },
    { V1_0, 0xE0, "VSPEC", "D VENDOR CCC [0xE0]", "Direct VEN/STD Extension [0xE0]" },
    { V1_0, 0xFE, "VSPEC", "D VENDOR CCC [0xFE]", "Direct VEN/STD Extension [0xFE]" },
    { V1_0, 0xFF, "MIPI RES", "MIPI SENS WG RES[0xFF]", "MIPI Sensor WG Reserved CCC [0xFF]" },
    { V1_0, 0x91, "GETACCMST", "D GETACCMST [0x91]", "Direct GETACCMST [0x91]" },
    { V1_0, 0x08, "DEFSLVS", "B DEFSLVS [0x08]", "Broadcast DEFSLVS [0x08]" },
    { V1_0, 0x20, "ENTHDR0", "B ENTHDR0 [0x20]", "Broadcast ENTHDR0 [0x20]" },
    { V1_0, 0x2D, "MIPI RES", "MIPI SENS WG RES[0x2D]", "MIPI Sensor WG Reserved CCC [0x2D]" },
    { V1_0, 0x1F, "MIPI RES", "MIPI RES[0x1F]", "MIPI Reserved CCC [0x1F]" },
    { V1_0, 0x86, "RSTDAA", "D RSTDAA [0x86]", "Direct RSTDAA [0x86]" },
    { V1_0, 0x95, "GETHDRCAP", "D GETHDRCAP [0x95]", "Direct GETHDRCAP [0x95]" },
    { V1_1, 0x2D, "MLANE", "B MLANE [0x2D]", "Broadcast MLANE [0x2D]" },
    { V1_1, 0x08, "DEFSLVS", "B DEFSLVS [0x08]", "Broadcast DEFSLVS [0x08]" },
    { V1_1, 0x86, "RSTDAA", "D RSTDAA [0x86]", "DEPRECATED: RSTDAA Direct [0x86]" },
    { V1_1, 0x97, "D2DXFER", "D D2DXFER [0x97]", "Direct D2DXFER [0x97]" },
    { V1_1, 0x95, "GETCAPS", "D GETCAPS [0x95]", "Direct GETCAPS [0x95]" },
    { V1_1, 0x4A, "MIPI RES", "MIPI CAM RES[0x4A]", "MIPI CAM WG Reserved CCC [0x4A]" },
    { V1_1, 0x30, "MIPI RES", "MIPI SENS WG RES[0x30]", "MIPI Sensor WG Reserved CCC [0x30]" },
    { V1_1, 0x91, "GETACCMST", "D GETACCMST [0x91]", "Direct GETACCMST [0x91]" },
    { V1_1_1, 0x08, "DEFTGTS", "B DEFTGTS [0x08]", "Broadcast DEFTGTS [0x08]" },
    { V1_1_1, 0x91, "GETACCCR", "D GETACCCR [0x91]", "Direct GETACCCR [0x91]" },
    { V1_1_1, 0x1F, "MIPI RES", "MIPI RES HDR [0x1F]", "MIPI Reserved for HDR Modes CCC [0x1F]" },
    { V1_1_1, 0xFF, "MIPI RES", "MIPI I3C RES[0xFF]", "MIPI I3C WG Reserved CCC [0xFF]" },
    { V1_1_1, 0x86, "RSTDAA", "D RSTDAA [0x86]", "DEPRECATED: RSTDAA Direct [0x86]" },
    { V1_2, 0x4A, "MIPI RES", "MIPI CAM RES[0x4A]", "MIPI CAM WG Reserved CCC [0x4A]" },
    { V1_2, 0x30, "MIPI RES", "MIPI I3C RES[0x30]", "MIPI I3C WG Reserved CCC [0x30]" },
    { V1_2, 0xBF, "MIPI RES", "MIPI I3C RES[0xBF]", "MIPI I3C WG Reserved CCC [0xBF]" },
    { V1_2, 0x08, "DEFTGTS", "B DEFTGTS [0x08]", "Broadcast DEFTGTS [0x08]" },
};

TEST( CCCTexts, EachVersionNamesItsCodes )
{
    for( const NamedCode& expected : cNamedCodes )
    {
        const I3C::TemplateList& row = Merged( expected.version, expected.code );
        const I3C::TemplateList want{ "$val", expected.name, expected.shortText, expected.longText };
        EXPECT_EQ( row, want ) << "version " << expected.version << " code " << int( expected.code );
    }
}

TEST( CCCTexts, MergedTableHoldsEveryCodeUnderEveryVersion )
{
    for( Version version : { V1_2, V1_0, V1_1, V1_1_1 } )
    {
        I3cCCCTexts::updateCCCTexts( version );
        EXPECT_EQ( I3cCCCTexts::mTextCCC.size(), 256u );
    }
}

TEST( CCCTexts, OlderVersionMergedAfterNewerRestoresItsNames )
{
    I3cCCCTexts::updateCCCTexts( V1_1_1 );
    I3cCCCTexts::updateCCCTexts( V1_0 );
    for( const auto& row : I3cCCCTexts::mTextCCCV1_0 )
        EXPECT_EQ( I3cCCCTexts::mTextCCC.at( row.first ), &row.second ) << int( row.first );
}

// A stored frame keeps the address of the row it was decoded with; a later worker's merge must
// neither move nor rewrite that row.
TEST( CCCTexts, StoredFrameKeepsTheNamesItWasDecodedWith )
{
    I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent code;
    code.mType = I3cSDRLowLevelStateMachine::FullByte;
    code.mData = 0x08;
    I3cSDRFrame frame;
    frame.SetupFrame( I3cSDR::CccCommand, code, reinterpret_cast<U64>( &Merged( V1_0, 0x08 ) ), I3cSDR::Parity );
    I3cSDRFrame stored( frame.GetFrame() ); // as the host hands it back for a bubble

    I3cCCCTexts::updateCCCTexts( V1_1_1 );
    EXPECT_EQ( stored.ReplaceValueInBubbleString( 1 ), "DEFSLVS" );
    EXPECT_EQ( stored.ReplaceValueInBubbleString( 3 ), "Broadcast DEFSLVS [0x08]" );
    EXPECT_EQ( I3cCCCTexts::GetText( 0x08 )->at( 3 ), "Broadcast DEFTGTS [0x08]" );
}

TEST( CCCTexts, VersionOutsideTheListMergesAsV1_1_1 )
{
    for( int bad : { -1, 4, 99 } )
    {
        I3cCCCTexts::updateCCCTexts( V1_0 );
        EXPECT_EQ( Merged( Version( bad ), 0x08 ).at( 1 ), "DEFTGTS" ) << bad;
        EXPECT_EQ( Merged( Version( bad ), 0x2D ).at( 1 ), "MLANE" ) << bad;
        EXPECT_EQ( I3cCCCTexts::mTextCCC.size(), 256u );
    }
}
}
