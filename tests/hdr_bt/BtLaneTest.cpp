// Bytes over two and four lanes from the start of a capture in HDR-BT, lane counts the line
// decoder accepts, and lanes that the capture lacks.
#include "BtTestSupport.h"
#include "hdr_bt/I3cBTLowLevelStateMachine.h"
#include <gtest/gtest.h>

using namespace bttest;

namespace
{
BtMessage Sample( U8 address )
{
    std::vector<U8> payload;
    for( int i = 0; i < 40; ++i )
        payload.push_back( static_cast<U8>( 0x96 ^ ( 37 * i ) ) );
    return BtWaveform::Message( address, false, true, payload );
}
}

TEST( BtLanes, OnlyOneTwoAndFourLanesExist )
{
    I3cBTLowLevelStateMachine lowLevel( nullptr, nullptr, nullptr, {}, nullptr );
    lowLevel.SetLanePhase( I3cBTLowLevelStateMachine::MultiPhase );
    const std::pair<U8, U8> cases[] = { { 0, 1 }, { 1, 1 }, { 2, 2 }, { 3, 1 }, { 4, 4 }, { 5, 1 }, { 8, 1 }, { 255, 1 } };
    for( const auto& c : cases )
    {
        lowLevel.SetLaneCount( c.first );
        EXPECT_EQ( lowLevel.ActiveLaneCount(), c.second ) << int( c.first );
    }
    lowLevel.SetLaneCount( 4 );
    lowLevel.SetLanePhase( I3cBTLowLevelStateMachine::SinglePhase );
    EXPECT_EQ( lowLevel.ActiveLaneCount(), 1 );
}

TEST( BtLanes, MessagesOnTheirLanesDecodeAsOnOneLane )
{
    // Setting 1 (dual) or 2 (quad); the broadcast address keeps its message on SDA.
    struct
    {
        int setting;
        int lanes;
        U8 address;
        int sentLanes;
    } cases[] = { { 1, 2, 0x50, 2 }, { 2, 4, 0x50, 4 }, { 2, 4, 0x7E, 1 }, { 0, 3, 0x50, 1 } };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( "setting " + std::to_string( c.setting ) + ", address " + std::to_string( c.address ) );
        BtWaveform bus( cSampleRate, cSclHz, c.lanes - 1 );
        bus.Send( Sample( c.address ), c.sentLanes );
        const DecodeResult result = RunBt( bus, c.setting );
        EXPECT_EQ( Rendered( result ), Reference( Sample( c.address ) ) );
    }
}

TEST( BtLanes, SwizzledBytesReadAsOnOneLane )
{
    // Bytes whose swizzled bits differ on the bus: transitions that open a block, LAST, TERM
    // and DELAY ones, CRC-control bytes with bit 4 (quad) or bit 2 (dual) set, a NACK verdict.
    struct
    {
        const char* what;
        bool read;
        bool crc32;
        std::vector<U8> delays; // DELAY transitions before the data
        bool term;              // TERM ends the data instead of a LAST block
        U8 control;             // 0: the right one for the CRC kind
        U8 verdict;
    } cases[] = {
        { "CRC-16 write, NACK verdict", false, false, {}, false, 0, 0x02 },
        { "CRC-32 read with a delay", true, true, { BtWaveform::TransitionDelay() }, false, 0, 0x00 },
        { "CRC-16 write ended by TERM", false, false, {}, true, 0, 0x00 },
        { "CRC-16 control with bit 4", false, false, {}, false, 0x10, 0x00 },
        { "CRC control with bit 2", false, false, {}, false, 0x04, 0x00 },
    };
    for( const auto& c : cases )
    {
        BtMessage message = BtWaveform::Message( 0x50, c.read, c.crc32, std::vector<U8>( 36, 0x6C ) );
        for( U8 delay : c.delays )
            message.blocks.insert( message.blocks.begin(), BtMessage::Block{ delay, {} } );
        if( c.term )
        {
            message.blocks.back().transition = BtWaveform::TransitionMore();
            message.blocks.push_back( BtMessage::Block{ BtWaveform::TransitionTerm(), {} } );
        }
        if( c.control )
            message.crcBlock[ 0 ] = c.control;
        message.crcBlock[ 5 ] = c.verdict;
        message.SealCrc();
        const std::vector<std::string> reference = Reference( message );
        for( int lanes : { 2, 4 } )
        {
            SCOPED_TRACE( std::string( c.what ) + ", " + std::to_string( lanes ) + " lanes" );
            BtWaveform bus( cSampleRate, cSclHz, lanes - 1 );
            bus.Send( message, lanes );
            EXPECT_EQ( Rendered( RunBt( bus, lanes == 2 ? 1 : 2 ) ), reference );
        }
    }
}

TEST( BtLanes, QuadByteTakesOneClockCycle )
{
    BtWaveform bus( cSampleRate, cSclHz, 3 );
    const BtMessage message = Sample( 0x50 );
    bus.Send( message, 4 );
    const Capture capture = bus.ToCapture();
    const DecodeResult result = RunBt( bus, 2 );
    ASSERT_EQ( result.frames.size(), 7u + 2 * 33 + 6 );
    // SCL edges: 8 per header byte, then 2 per byte: the first data byte is frame 8.
    const std::vector<U64>& scl = capture.channels[ 0 ].transitions;
    const size_t firstDataEdge = 7 * 8 + 2;
    EXPECT_EQ( U64( result.frames[ 8 ].mStartingSampleInclusive ), scl[ firstDataEdge ] );
    EXPECT_EQ( U64( result.frames[ 8 ].mEndingSampleInclusive ), scl[ firstDataEdge + 1 ] );
    EXPECT_EQ( result.frames[ 8 ].mData1, U64( message.blocks[ 0 ].data[ 0 ] ) );
}

TEST( BtLanes, LanesTheCaptureLacksReadLow )
{
    // Quad coding, but only SDA1 assigned: bits 2, 3, 6 and 7 of every byte read as 0.
    BtWaveform bus( cSampleRate, cSclHz, 1 );
    BtMessage message = Sample( 0x50 );
    bus.Send( message, 4 );
    const DecodeResult result = RunBt( bus, 2 );
    ASSERT_GE( result.frames.size(), 8u + 32 );
    for( size_t i = 0; i < 32; ++i )
        EXPECT_EQ( result.frames[ 8 + i ].mData1 & 0xFF, U64( message.blocks[ 0 ].data[ i ] & 0x33 ) ) << i;
}
