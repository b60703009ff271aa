// The per-version handler tables, their merge and the dispatcher's two calls.
#include "ccc/CCCAnalyzer.h"
#include "ccc/CCCHandlers.h"
#include <gtest/gtest.h>

namespace
{
typedef I3cAnalyzerSettings::I3cVersion Version;
typedef I3cCCCHandler::HandlerMap HandlerMap;

bool SameHandlers( const I3cCCCHandler::HandlerPointers& a, const I3cCCCHandler::HandlerPointers& b )
{
    return a.InitializeAnalyzer == b.InitializeAnalyzer && a.CheckEvent == b.CheckEvent;
}

// Every merged row must be the newest table's row for its code.
void ExpectMergedFrom( const std::vector<const HandlerMap*>& tables )
{
    for( unsigned code = 0; code < 256; ++code )
    {
        const I3cCCCHandler::HandlerPointers* newest = nullptr;
        for( const HandlerMap* table : tables )
            if( table->count( U8( code ) ) )
                newest = &table->at( U8( code ) );
        if( newest == nullptr )
            continue;
        ASSERT_TRUE( I3cCCCHandler::mCCCMap.count( U8( code ) ) ) << code;
        EXPECT_TRUE( SameHandlers( I3cCCCHandler::mCCCMap.at( U8( code ) ), *newest ) ) << code;
    }
}

TEST( CCCHandlers, TablesCoverEveryCodeButTheHdrEntries )
{
    EXPECT_EQ( I3cCCCHandler::mCCCMapV1_0.size(), 248u );
    EXPECT_EQ( I3cCCCHandler::mCCCMapV1_1.size(), 14u );
    for( const auto& row : I3cCCCHandler::mCCCMapV1_1 )
        EXPECT_EQ( I3cCCCHandler::mCCCMapV1_0.count( row.first ), 1u ) << "1.1 replaces a 1.0 row";
    for( const HandlerMap* table : { &I3cCCCHandler::mCCCMapV1_0, &I3cCCCHandler::mCCCMapV1_1 } )
        for( const auto& row : *table )
        {
            EXPECT_FALSE( row.first >= 0x20 && row.first <= 0x27 ) << int( row.first );
            EXPECT_NE( row.second.InitializeAnalyzer, nullptr );
            EXPECT_NE( row.second.CheckEvent, nullptr );
        }
}

TEST( CCCHandlers, EachVersionMergesItsTablesInOrder )
{
    const std::vector<const HandlerMap*> v1_0{ &I3cCCCHandler::mCCCMapV1_0 };
    const std::vector<const HandlerMap*> v1_1{ &I3cCCCHandler::mCCCMapV1_0, &I3cCCCHandler::mCCCMapV1_1 };
    // 1.0 after a newer version restores every 1.0 decoder.
    const std::pair<Version, const std::vector<const HandlerMap*>*> order[] = {
        { I3cAnalyzerSettings::V1_2, &v1_1 },   { I3cAnalyzerSettings::V1_0, &v1_0 },
        { I3cAnalyzerSettings::V1_1, &v1_1 },   { I3cAnalyzerSettings::V1_0, &v1_0 },
        { I3cAnalyzerSettings::V1_1_1, &v1_1 }, { Version( 7 ), &v1_1 }, // unknown: as 1.1.1
        { I3cAnalyzerSettings::V1_0, &v1_0 },   { Version( -1 ), &v1_1 },
    };
    for( const auto& step : order )
    {
        I3cCCCHandler::updateCCCHandlers( step.first );
        SCOPED_TRACE( int( step.first ) );
        ExpectMergedFrom( *step.second );
        EXPECT_EQ( I3cCCCHandler::mCCCMap.size(), 248u );
    }
}

TEST( CCCHandlers, SetFunctionsStartsTheDecoderOfKnownCodesOnly )
{
    I3cCCCHandler::updateCCCHandlers( I3cAnalyzerSettings::V1_1_1 );
    // Never dereferenced: starting a decoder only records where it will work.
    auto* lowLevel = reinterpret_cast<I3cSDRLowLevelStateMachine*>( 0x1000 );
    auto* frame = reinterpret_cast<I3cSDRFrame*>( 0x2000 );
    CCCAnalyzer::mLowLevelSM = nullptr;
    CCCAnalyzer::mFrame = nullptr;

    I3cCCCHandler handler;
    for( unsigned code = 0x20; code <= 0x27; ++code )
        EXPECT_FALSE( handler.setFunctions( U8( code ), lowLevel, frame, I3cAnalyzerSettings::V1_1_1 ) ) << code;
    EXPECT_EQ( CCCAnalyzer::mLowLevelSM, nullptr );

    EXPECT_TRUE( handler.setFunctions( 0xE5, lowLevel, frame, I3cAnalyzerSettings::V1_1_1 ) );
    EXPECT_EQ( CCCAnalyzer::mLowLevelSM, lowLevel );
    EXPECT_EQ( CCCAnalyzer::mFrame, frame );

    // A refused code starts nothing: the command in progress keeps its line decoder and frame.
    auto* otherLowLevel = reinterpret_cast<I3cSDRLowLevelStateMachine*>( 0x3000 );
    EXPECT_FALSE( handler.setFunctions( 0x21, otherLowLevel, frame, I3cAnalyzerSettings::V1_1_1 ) );
    EXPECT_EQ( CCCAnalyzer::mLowLevelSM, lowLevel );
    I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent pattern;
    pattern.mType = I3cSDRLowLevelStateMachine::HdrRestartPattern;
    EXPECT_EQ( handler.processEvent( pattern, nullptr, nullptr ), I3cCCCHandler::ProtocolError );
}

TEST( CCCHandlers, EventWithoutAStartedDecoderIsAnErrorNotACrash )
{
    I3cCCCHandler handler;
    I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent byte;
    byte.mType = I3cSDRLowLevelStateMachine::FullByte;
    EXPECT_EQ( handler.processEvent( byte, nullptr, nullptr ), I3cCCCHandler::ProtocolError );
}
}
