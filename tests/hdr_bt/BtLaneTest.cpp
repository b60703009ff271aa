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
