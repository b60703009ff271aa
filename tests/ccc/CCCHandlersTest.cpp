// The per-version handler tables, their merge and the dispatcher's two calls.
#include "ccc/CCCAnalyzer.h"
#include "ccc/CCCDecoders.h"
#include "ccc/CCCHandlers.h"
#include <gtest/gtest.h>

namespace
{
typedef I3cAnalyzerSettings::I3cVersion Version;
typedef I3cCCCHandler::HandlerMap HandlerMap;

// Two rows count as the same when both function pointers match; because each row points at a
// decoder class's static InitializeAnalyzer and CheckEvent, equal pointers identify the decoder
// class that a code starts.
bool SameHandlers( const I3cCCCHandler::HandlerPointers& a, const I3cCCCHandler::HandlerPointers& b )
{
    return a.InitializeAnalyzer == b.InitializeAnalyzer && a.CheckEvent == b.CheckEvent;
}

// Every merged row must be the newest table's row for its code.
void ExpectMergedFrom( const std::vector<const HandlerMap*>& tables )
{
    // Walks all 256 possible codes and skips any that no listed table holds, so it checks only
    // which table each listed code's merged row comes from; the callers' size check is what rules
    // out extra rows.
    for( unsigned code = 0; code < 256; ++code )
    {
        const I3cCCCHandler::HandlerPointers* newest = nullptr;
        // Tables are listed oldest first and a later match overwrites newest, so with {1.0, 1.1} a
        // code held by both, such as 0x12, must end up with the 1.1 row.
        for( const HandlerMap* table : tables )
            if( table->count( U8( code ) ) )
                newest = &table->at( U8( code ) );
        if( newest == nullptr )
            continue;
        // ASSERT leaves the helper at the first absent code, so the at() call below is never made
        // with a key the map lacks, which would throw.
        ASSERT_TRUE( I3cCCCHandler::mCCCMap.count( U8( code ) ) ) << code;
        EXPECT_TRUE( SameHandlers( I3cCCCHandler::mCCCMap.at( U8( code ) ), *newest ) ) << code;
    }
}

TEST( CCCHandlers, TablesCoverEveryCodeButTheHdrEntries )
{
    // 248 is 256 codes minus the eight HDR entry codes 0x20..0x27, which the loop below requires
    // no table to hold.
    EXPECT_EQ( I3cCCCHandler::mCCCMapV1_0.size(), 248u );
    // The 14 rows of 1.1 each replace a 1.0 row, so merging the two tables keeps 248 rows.
    EXPECT_EQ( I3cCCCHandler::mCCCMapV1_1.size(), 14u );
    for( const auto& row : I3cCCCHandler::mCCCMapV1_1 )
        EXPECT_EQ( I3cCCCHandler::mCCCMapV1_0.count( row.first ), 1u ) << "1.1 replaces a 1.0 row";
    for( const HandlerMap* table : { &I3cCCCHandler::mCCCMapV1_0, &I3cCCCHandler::mCCCMapV1_1 } )
        for( const auto& row : *table )
        {
            // Every other part of this file expects these eight codes to have no row in either
            // table: setFunctions must refuse them.
            EXPECT_FALSE( row.first >= 0x20 && row.first <= 0x27 ) << int( row.first );
            EXPECT_NE( row.second.InitializeAnalyzer, nullptr );
            EXPECT_NE( row.second.CheckEvent, nullptr );
        }
}

TEST( CCCHandlers, EachVersionMergesItsTablesInOrder )
{
    const std::vector<const HandlerMap*> v1_0{ &I3cCCCHandler::mCCCMapV1_0 };
    // Each list names the tables a version merges, oldest first, in the order ExpectMergedFrom
    // reads them.
    const std::vector<const HandlerMap*> v1_1{ &I3cCCCHandler::mCCCMapV1_0, &I3cCCCHandler::mCCCMapV1_1 };
    // 1.0 after a newer version restores every 1.0 decoder.
    const std::pair<Version, const std::vector<const HandlerMap*>*> order[] = {
        { I3cAnalyzerSettings::V1_2, &v1_1 },   { I3cAnalyzerSettings::V1_0, &v1_0 },
        { I3cAnalyzerSettings::V1_1, &v1_1 },   { I3cAnalyzerSettings::V1_0, &v1_0 },
        { I3cAnalyzerSettings::V1_1_1, &v1_1 }, { Version( 7 ), &v1_1 }, // unknown: as 1.1.1
        { I3cAnalyzerSettings::V1_0, &v1_0 },   { Version( -1 ), &v1_1 },
    };
    // Steps alternate between newer versions and 1.0. A merge that only added rows to the previous
    // map would keep 1.1 rows through the 1.0 steps and fail there. The out-of-range values 7 and
    // -1 must get the newest tables.
    for( const auto& step : order )
    {
        // updateCCCHandlers rebuilds the shared static mCCCMap, so each step starts from whatever
        // the step before it left.
        I3cCCCHandler::updateCCCHandlers( step.first );
        SCOPED_TRACE( int( step.first ) );
        ExpectMergedFrom( *step.second );
        // A size of 248 after every step shows that the 1.1 rows replace 1.0 rows instead of
        // adding to them.
        EXPECT_EQ( I3cCCCHandler::mCCCMap.size(), 248u );
    }
}

// Builds the row that a decoder class would contribute, so expected rows are formed the same way
// the tables form theirs.
template <class Decoder>
I3cCCCHandler::HandlerPointers Of()
{
    return { &Decoder::InitializeAnalyzer, &Decoder::CheckEvent };
}

// The codes at the ends of each run and every code that 1.1 takes over, under 1.0 and 1.1.
TEST( CCCHandlers, EachCodeStartsTheClassOfItsVersion )
{
    // Each row gives the decoder under 1.0 and under 1.1 or later. For example, 0x95 starts
    // GETHDRCAP under 1.0 and GETCAPS from 1.1 on, while 0x1F keeps CCC_Generic under both.
    const struct
    {
        U8 code;
        I3cCCCHandler::HandlerPointers v1_0, v1_1;
    } rows[] = {
        { 0x00, Of<CCCB_ENEC>(), Of<CCCB_ENEC>() },          { 0x05, Of<CCCB_ENTAS>(), Of<CCCB_ENTAS>() },
        { 0x07, Of<CCCB_ENTDAA>(), Of<CCCB_ENTDAA>() },      { 0x08, Of<CCCB_DEFTGTS>(), Of<CCCB_DEFTGTS>() },
        { 0x0B, Of<CCCB_ENTTM>(), Of<CCCB_ENTTM>() },        { 0x0C, Of<CCC_Generic>(), Of<CCCB_SETBUSCON>() },
        { 0x12, Of<CCC_Generic>(), Of<CCCB_ENDXFER>() },     { 0x1F, Of<CCC_Generic>(), Of<CCC_Generic>() },
        { 0x28, Of<CCCB_SETXTIME>(), Of<CCCB_SETXTIME>() },  { 0x29, Of<CCC_Generic>(), Of<CCCB_SETAASA>() },
        { 0x2A, Of<CCC_Generic>(), Of<CCCB_RSTACT>() },      { 0x2B, Of<CCC_Generic>(), Of<CCCB_DEFGRPA>() },
        { 0x2C, Of<CCC_Generic>(), Of<CCCB_RSTGRPA>() },     { 0x2D, Of<CCC_Generic>(), Of<CCCB_MLANE>() },
        { 0x2E, Of<CCC_Generic>(), Of<CCC_Generic>() },      { 0x7F, Of<CCC_Generic>(), Of<CCC_Generic>() },
        { 0x80, Of<CCCD_ENEC>(), Of<CCCD_ENEC>() },          { 0x85, Of<CCCD_ENTAS>(), Of<CCCD_ENTAS>() },
        { 0x86, Of<CCCD_RSTDAA>(), Of<CCCD_RSTDAA>() },      { 0x91, Of<CCCD_GETACCCR>(), Of<CCCD_GETACCCR>() },
        { 0x92, Of<CCC_Generic>(), Of<CCCD_ENDXFER>() },     { 0x95, Of<CCCD_GETHDRCAP>(), Of<CCCD_GETCAPS>() },
        { 0x96, Of<CCC_Generic>(), Of<CCCD_SETROUTE>() },    { 0x97, Of<CCC_Generic>(), Of<CCC_Generic>() },
        { 0x99, Of<CCCD_GETXTIME>(), Of<CCCD_GETXTIME>() },  { 0x9A, Of<CCC_Generic>(), Of<CCCD_RSTACT>() },
        { 0x9B, Of<CCC_Generic>(), Of<CCCD_SETGRPA>() },     { 0x9C, Of<CCC_Generic>(), Of<CCCD_RSTGRPA>() },
        { 0x9D, Of<CCC_Generic>(), Of<CCCD_MLANE>() },       { 0x9E, Of<CCC_Generic>(), Of<CCC_Generic>() },
        { 0xFF, Of<CCC_Generic>(), Of<CCC_Generic>() },
    };
    // Only V1_0 picks the first column; V1_2 is checked against the 1.1 column, since it merges
    // the same two tables.
    for( Version version : { I3cAnalyzerSettings::V1_0, I3cAnalyzerSettings::V1_1, I3cAnalyzerSettings::V1_2 } )
    {
        I3cCCCHandler::updateCCCHandlers( version );
        for( const auto& row : rows )
            EXPECT_TRUE( SameHandlers( I3cCCCHandler::mCCCMap.at( row.code ),
                                       version == I3cAnalyzerSettings::V1_0 ? row.v1_0 : row.v1_1 ) )
                << "version " << version << " code " << int( row.code );
    }
}

TEST( CCCHandlers, SetFunctionsStartsTheDecoderOfKnownCodesOnly )
{
    // setFunctions looks codes up in the shared map, so that map is loaded first.
    I3cCCCHandler::updateCCCHandlers( I3cAnalyzerSettings::V1_1_1 );
    // Never dereferenced: starting a decoder only records where it will work.
    auto* lowLevel = reinterpret_cast<I3cSDRLowLevelStateMachine*>( 0x1000 );
    auto* frame = reinterpret_cast<I3cSDRFrame*>( 0x2000 );
    // Clearing CCCAnalyzer's static context first lets the checks below tell whether a call stored
    // anything.
    CCCAnalyzer::mLowLevelSM = nullptr;
    CCCAnalyzer::mFrame = nullptr;

    I3cCCCHandler handler;
    // Each HDR entry code is refused and stores no line decoder.
    for( unsigned code = 0x20; code <= 0x27; ++code )
        EXPECT_FALSE( handler.setFunctions( U8( code ), lowLevel, frame, I3cAnalyzerSettings::V1_1_1 ) ) << code;
    EXPECT_EQ( CCCAnalyzer::mLowLevelSM, nullptr );

    // 0xE5 has a row, so the call succeeds and stores both pointers in CCCAnalyzer's statics.
    EXPECT_TRUE( handler.setFunctions( 0xE5, lowLevel, frame, I3cAnalyzerSettings::V1_1_1 ) );
    EXPECT_EQ( CCCAnalyzer::mLowLevelSM, lowLevel );
    EXPECT_EQ( CCCAnalyzer::mFrame, frame );

    // A refused code starts nothing: the command in progress keeps its line decoder and frame.
    auto* otherLowLevel = reinterpret_cast<I3cSDRLowLevelStateMachine*>( 0x3000 );
    EXPECT_FALSE( handler.setFunctions( 0x21, otherLowLevel, frame, I3cAnalyzerSettings::V1_1_1 ) );
    EXPECT_EQ( CCCAnalyzer::mLowLevelSM, lowLevel );
    I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent pattern;
    pattern.mType = I3cSDRLowLevelStateMachine::HdrRestartPattern;
    // The handler still holds the decoder started for 0xE5. An HDR restart pattern fed to it comes
    // back as ProtocolError.
    EXPECT_EQ( handler.processEvent( pattern, nullptr, nullptr ), I3cCCCHandler::ProtocolError );
}

// A handler on which setFunctions was never called must answer a plain byte event with
// ProtocolError.
TEST( CCCHandlers, EventWithoutAStartedDecoderIsAnErrorNotACrash )
{
    I3cCCCHandler handler;
    I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent byte;
    byte.mType = I3cSDRLowLevelStateMachine::FullByte;
    EXPECT_EQ( handler.processEvent( byte, nullptr, nullptr ), I3cCCCHandler::ProtocolError );
}
}
