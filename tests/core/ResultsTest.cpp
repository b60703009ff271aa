/*
 * Drives the analyzer's results object as a host would after decoding. A fixture commits
 * hand-built frames, then asks for bubble text, tabular text and the text/CSV export, and reads
 * back what was written. The export must be an 18-column header followed by one line per frame,
 * each identical to that frame kind's GetLineForCSV output. Each frame gets one progress report,
 * and a host cancel stops the export after a set number of reports. Frames with a null template
 * list give no bubble text but still get an export line.
 */
#include "CoreTestSupport.h"
#include "core/I3cAnalyzer.h"
#include "core/I3cFrameKinds.h"
#include <algorithm>
#include <boost/filesystem.hpp>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <standin/Session.h>

namespace fs = boost::filesystem;

namespace
{
const char* const cHeader = "Index,Frame Type,Time [s],T-bit,W/R,Parity,Data,Info,DDR Preamble Value,DDR Data,"
                            "DDR Parity Value,DDR R/W,DDR Info,DDR Error,BT Block,BT Data,BT Info,BT Error";

// The frame spans 51 samples, from start to start + 50 inclusive. mData2 carries the template list
// as a raw pointer, and a null list is allowed.
Frame MakeFrame( U8 type, const I3C::TemplateList* list, U64 data = 0x5A, S64 start = 100 )
{
    Frame frame;
    frame.mStartingSampleInclusive = start;
    frame.mEndingSampleInclusive = start + 50;
    frame.mData1 = data;
    frame.mData2 = reinterpret_cast<U64>( list );
    frame.mType = type;
    frame.mFlags = 0;
    return frame;
}

// An analyzer with its results object and committed frames, as after a decoding run.
struct ResultsFixture : testing::Test
{
    I3cAnalyzer analyzer;
    AnalyzerResults* results = nullptr;
    // unique_path replaces each % with a random hex digit, so separate runs get separate folders.
    fs::path dir = fs::temp_directory_path() / fs::unique_path( "i3c-export-%%%%%%%%" );

    void SetUp() override
    {
        // The rate must match the 100000000 passed to GetLineForCSV in the long-export test, or
        // the expected times would differ.
        analyzer.Host().SetSampleRate( 100000000 );
        analyzer.SetupResults();
        results = analyzer.Host().Results();
        ASSERT_NE( results, nullptr );
        fs::create_directories( dir );
    }
    void TearDown() override
    {
        // The error_code overload keeps a cleanup failure from throwing out of TearDown.
        boost::system::error_code ignored;
        fs::remove_all( dir, ignored );
    }

    void Commit( const std::vector<Frame>& frames )
    {
        for( const Frame& frame : frames )
            results->AddFrame( frame );
        results->CommitResults();
    }

    std::vector<std::string> Bubbles( U64 index )
    {
        Channel sda = Channel( 0, 1 );
        results->GenerateBubbleText( index, sda, Hexadecimal );
        return results->HostResultStrings();
    }

    // The export's lines without their newlines; `text` gets the whole file.
    std::vector<std::string> Export( const std::string& path, std::string* text = nullptr )
    {
        results->GenerateExportFile( path.c_str(), Hexadecimal, 0 );
        // Binary mode keeps any carriage returns, so the exact bytes can be compared; getline then
        // splits only on newlines.
        std::ifstream in( path, std::ios::binary );
        std::stringstream whole;
        whole << in.rdbuf();
        if( text != nullptr )
            *text = whole.str();
        std::vector<std::string> lines;
        for( std::string line; std::getline( whole, line ); )
            lines.push_back( line );
        return lines;
    }

    std::string PathIn( const char* name ) const { return ( dir / name ).string(); }
};

// Covers SDR, DDR and BT types, plus 0x30, whose high nibble falls back to SDR, both with and
// without template lists.
const std::vector<Frame> cMixedFrames = {
    MakeFrame( 0x00, nullptr ), MakeFrame( 0x03, &I3C::cTextHDRExit ), MakeFrame( 0x0E, &I3C::cTextHDRExit ),
    MakeFrame( 0x20, &I3C::cTextHDRExit ), MakeFrame( 0x29, nullptr ), MakeFrame( 0x40, &I3C::cTextHDRExit ),
    MakeFrame( 0x45, nullptr ), MakeFrame( 0x30, nullptr ),
};
}

TEST_F( ResultsFixture, ExportWritesHeaderThenOneLinePerFrame )
{
    std::string text;
    auto lines = Export( PathIn( "empty.csv" ), &text );
    // The header holds 18 comma-separated column names, so every data line must likewise hold 17
    // commas.
    EXPECT_EQ( std::string( cHeader ).size(), 158u );
    EXPECT_EQ( text, std::string( cHeader ) + "\n" );
    // An empty results set writes the header but reports no progress at all.
    EXPECT_TRUE( results->HostExportProgress().empty() );

    Commit( cMixedFrames );
    const size_t n = cMixedFrames.size();
    lines = Export( PathIn( "frames.txt" ), &text );
    ASSERT_EQ( lines.size(), n + 1 );
    EXPECT_EQ( lines[ 0 ], cHeader );
    EXPECT_EQ( text.back(), '\n' );
    for( size_t i = 0; i < n; ++i )
    {
        EXPECT_EQ( lines[ i + 1 ].rfind( std::to_string( i ) + ",", 0 ), 0u ) << lines[ i + 1 ];
        EXPECT_EQ( std::count( lines[ i + 1 ].begin(), lines[ i + 1 ].end(), ',' ), 17 ) << lines[ i + 1 ];
    }
    std::vector<std::pair<U64, U64>> expected;
    for( U64 i = 0; i < n; ++i )
        expected.emplace_back( i, n );
    // Progress comes once per frame as (index, total), with the index counting from 0.
    EXPECT_EQ( results->HostExportProgress(), expected );
}

TEST_F( ResultsFixture, CancelAtTheFirstProgressCallKeepsHeaderAndOneLine )
{
    Commit( cMixedFrames );
    results->HostCancelExportAfter( 1 );
    const auto lines = Export( PathIn( "cancelled.csv" ) );
    ASSERT_EQ( lines.size(), 2u );
    EXPECT_EQ( lines[ 0 ], cHeader );
    EXPECT_EQ( lines[ 1 ].rfind( "0,", 0 ), 0u );
    EXPECT_EQ( results->HostExportProgress(), ( std::vector<std::pair<U64, U64>>{ { 0, cMixedFrames.size() } } ) );
}

TEST_F( ResultsFixture, LongExportHasEveryLineInOrderAndACancelKeepsTheLinesBeforeIt )
{
    // Frames of each kind, with templates that take values, over several megabytes of export:
    // more blocks than the export makes at once, so that its slots are used again.
    const std::vector<Frame> kinds = {
        MakeFrame( 0x04, &I3cSDR::cTextStandardAddress ), MakeFrame( 0x03, &I3cSDR::cTextI3CWriteData ),
        MakeFrame( 0x24, &I3cDDR::cTextDDRData ),         MakeFrame( 0x2B, &I3cDDR::cTextDDRCommand ),
        MakeFrame( 0x41, &I3cBT::cTextBTData ),           MakeFrame( 0x40, &I3cBT::cTextBTHeader ),
    };
    std::vector<Frame> frames;
    for( U64 i = 0; i < 50000; ++i )
    {
        Frame frame = kinds[ i % kinds.size() ];
        // Varies the data, flags and start sample per frame, so a line written out of order or
        // into the wrong place shows in the comparison.
        frame.mData1 = i * 2654435761u;
        frame.mFlags = U8( i % 3 );
        frame.mStartingSampleInclusive = S64( i * 977 );
        frames.push_back( frame );
    }
    Commit( frames );
    std::string expected = std::string( cHeader ) + "\n";
    std::vector<size_t> lineEnds;
    for( size_t i = 0; i < frames.size(); ++i )
    {
        WithFrameKind( frames[ i ], [ & ]( I3cGenericFrame& frame ) {
            expected += frame.GetLineForCSV( U32( i ), analyzer.GetTriggerSample(), 100000000 );
        } );
        lineEnds.push_back( expected.size() );
    }
    // size_t( 2 ) << 20 is 2 MiB, the least size the expected export must reach.
    ASSERT_GT( expected.size(), size_t( 2 ) << 20 ); // several blocks

    std::string text;
    Export( PathIn( "long.csv" ), &text );
    EXPECT_TRUE( text == expected ) << "the export differs from its frames' lines";

    for( U64 kept : { 1u, 9000u, 41000u, 49999u } )
    {
        results->HostCancelExportAfter( kept );
        Export( PathIn( "cancelled.csv" ), &text );
        EXPECT_TRUE( text == expected.substr( 0, lineEnds[ kept - 1 ] ) ) << kept << " lines asked for";
    }
}

TEST_F( ResultsFixture, ExportThatCannotBeWrittenStopsWithoutProgress )
{
    Commit( cMixedFrames );
    const std::string missingFolder = PathIn( "no/such/folder/out.csv" );
    // A folder that does not exist, a null path and a device whose writes fail must each end the
    // export with no file written and no progress call.
    results->GenerateExportFile( missingFolder.c_str(), Hexadecimal, 0 );
    EXPECT_FALSE( fs::exists( missingFolder ) );
    results->GenerateExportFile( nullptr, Hexadecimal, 0 );
    if( fs::exists( "/dev/full" ) )
        results->GenerateExportFile( "/dev/full", Hexadecimal, 0 ); // opens, but every write fails
    EXPECT_TRUE( results->HostExportProgress().empty() );
}

TEST_F( ResultsFixture, BubblesOnlyForKnownFramesThatNeedThem )
{
    Commit( { MakeFrame( 0x00, &I3C::cTextHDRExit ), MakeFrame( 0x01, &I3C::cTextHDRExit ),
              MakeFrame( 0x02, &I3C::cTextHDRExit ), MakeFrame( 0x0D, &I3C::cTextHDRExit ),
              MakeFrame( 0x29, &I3C::cTextHDRExit ), MakeFrame( 0x45, &I3C::cTextHDRExit ) } );
    // START, R-START, STOP, ABORT, DDR STOP and BT STOP carry no bubble text.
    for( U64 index = 0; index < 6; ++index )
        EXPECT_TRUE( Bubbles( index ).empty() ) << index;

    // An index beyond the stored frames clears what an earlier request left.
    results->GeneratePacketTabularText( 0, Hexadecimal );
    // The packet table request leaves "not supported" in the strings, so the empty results below
    // prove that out-of-range bubble requests cleared it.
    EXPECT_FALSE( results->HostResultStrings().empty() );
    EXPECT_TRUE( Bubbles( 6 ).empty() );
    // The largest U64 index must also be treated as beyond the six stored frames.
    EXPECT_TRUE( Bubbles( ~0ull ).empty() );
}

TEST_F( ResultsFixture, FramesWithoutTemplateListGiveNoTextAndNoCrash )
{
    Commit( { MakeFrame( 0x03, nullptr ), MakeFrame( 0x05, nullptr ), MakeFrame( 0x0B, nullptr ),
              MakeFrame( 0x21, nullptr ), MakeFrame( 0x42, nullptr ) } );
    for( U64 index = 0; index < 5; ++index )
        EXPECT_TRUE( Bubbles( index ).empty() ) << index;
    // The export has the header plus one line per frame, since a null list still yields an export
    // line.
    EXPECT_EQ( Export( PathIn( "nolist.csv" ) ).size(), 6u );
}

TEST_F( ResultsFixture, TabularTexts )
{
    results->GeneratePacketTabularText( 3, Decimal );
    // Packet and transaction tables are unsupported and answer a single fixed string.
    EXPECT_EQ( results->HostResultStrings(), std::vector<std::string>{ "not supported" } );
    results->GenerateTransactionTabularText( 3, Decimal );
    EXPECT_EQ( results->HostResultStrings(), std::vector<std::string>{ "not supported" } );
    // The frame table gets nothing, not even a cleared list.
    results->GenerateFrameTabularText( 0, Decimal );
    EXPECT_EQ( results->HostResultStrings(), std::vector<std::string>{ "not supported" } );
}
