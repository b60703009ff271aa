// The command names per I3C version and the merged table the SDR machine reads.
#include "CCCNamedCodes.h"
#include "ccc/CCCTexts.h"
#include "sdr/I3cSDRFrame.h"
#include <gtest/gtest.h>

namespace
{
using namespace ccctest;

// Merges the tables for the given version first, so the row read back is the one that version
// decides. GetText returns a pointer that is dereferenced unchecked, so every code passed here
// must have a row after the merge.
const I3C::TemplateList& Merged( Version version, U8 code )
{
    I3cCCCTexts::updateCCCTexts( version );
    return *I3cCCCTexts::GetText( code );
}

TEST( CCCTexts, VersionTablesHaveTheirRowsAndFourTemplatesEach )
{
    // The 1.0 table has a row for each of the 256 byte values, while the 1.1 and 1.1.1 tables
    // carry only the rows they lay over it.
    EXPECT_EQ( I3cCCCTexts::mTextCCCV1_0.size(), 256u );
    EXPECT_EQ( I3cCCCTexts::mTextCCCV1_1.size(), 24u );
    EXPECT_EQ( I3cCCCTexts::mTextCCCV1_1_1.size(), 65u );
    for( const auto* table : { &I3cCCCTexts::mTextCCCV1_0, &I3cCCCTexts::mTextCCCV1_1, &I3cCCCTexts::mTextCCCV1_1_1 } )
        for( const auto& row : *table )
        {
            // ASSERT leaves the row at the first list that is not four long, so entry 0 below is
            // read only from full rows. The streamed code names the failing row.
            ASSERT_EQ( row.second.size(), 4u ) << int( row.first );
            EXPECT_EQ( row.second[ 0 ], "$val" );
        }
    // The 1.1 and 1.1.1 tables lay disjoint rows over 1.0.
    for( const auto& row : I3cCCCTexts::mTextCCCV1_1 )
        EXPECT_EQ( I3cCCCTexts::mTextCCCV1_1_1.count( row.first ), 0u ) << int( row.first );
}

TEST( CCCTexts, EachVersionNamesItsCodes )
{
    for( const NamedCode& expected : cNamedCodes )
    {
        const I3C::TemplateList& row = Merged( expected.version, expected.code );
        // Template order is the bare value, then the name, the short text and the long text.
        const I3C::TemplateList want{ "$val", expected.name, expected.shortText, expected.longText };
        EXPECT_EQ( row, want ) << "version " << expected.version << " code " << int( expected.code );
    }
}

TEST( CCCTexts, MergedTableHoldsEveryCodeUnderEveryVersion )
{
    for( Version version : { V1_2, V1_0, V1_1, V1_1_1 } )
    {
        I3cCCCTexts::updateCCCTexts( version );
        // Merging never adds codes: the newer rows replace entries among the 256 from 1.0.
        EXPECT_EQ( I3cCCCTexts::mTextCCC.size(), 256u );
    }
}

TEST( CCCTexts, OlderVersionMergedAfterNewerRestoresItsNames )
{
    I3cCCCTexts::updateCCCTexts( V1_1_1 );
    I3cCCCTexts::updateCCCTexts( V1_0 );
    // The merged table holds addresses of version-table rows, so comparing pointers proves each
    // entry is the 1.0 row itself and not the newer row or a copy.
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
    // The row's address travels inside the frame as a U64. That number is the frame's only link to
    // its texts.
    frame.SetupFrame( I3cSDR::CccCommand, code, reinterpret_cast<U64>( &Merged( V1_0, 0x08 ) ), I3cSDR::Parity );
    // Rebuilt from the raw frame, so the copy reaches the row only through the stored address.
    I3cSDRFrame stored( frame.GetFrame() ); // as the host hands it back for a bubble

    I3cCCCTexts::updateCCCTexts( V1_1_1 );
    // Entry 1 is the name and entry 3 the long text. The frame keeps the 1.0 name, while the
    // merged table now gives 0x08 the 1.1.1 name.
    EXPECT_EQ( stored.ReplaceValueInBubbleString( 1 ), "DEFSLVS" );
    EXPECT_EQ( stored.ReplaceValueInBubbleString( 3 ), "Broadcast DEFSLVS [0x08]" );
    EXPECT_EQ( I3cCCCTexts::GetText( 0x08 )->at( 3 ), "Broadcast DEFTGTS [0x08]" );
}

TEST( CCCTexts, VersionOutsideTheListMergesAsV1_1_1 )
{
    for( int bad : { -1, 4, 99 } )
    {
        // Resetting to 1.0 each round means the 1.1.1 names below can only come from the merge
        // with the out-of-range value.
        I3cCCCTexts::updateCCCTexts( V1_0 );
        EXPECT_EQ( Merged( Version( bad ), 0x08 ).at( 1 ), "DEFTGTS" ) << bad;
        EXPECT_EQ( Merged( Version( bad ), 0x2D ).at( 1 ), "MLANE" ) << bad;
        EXPECT_EQ( I3cCCCTexts::mTextCCC.size(), 256u );
    }
}
}
