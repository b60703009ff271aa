// The HDR-BT section of the bundled example session: ENTHDR3 with two messages on one lane,
// a direct MLANE giving target 0x0B dual-lane coding, ENTHDR3 with a message to it on SDA and
// SDA1, each session closed by the exit, and SDR traffic after them.
#include "BtTestSupport.h"
#include <algorithm>
#include <gtest/gtest.h>

namespace
{
const std::string cEnthdr3 = "CCC CMD: Broadcast ENTHDR3 [0x23]";

std::string Field( const standin::StoredFrameV2& record, const std::string& key )
{
    for( const auto& field : record.frame.Fields() )
        if( field.key == key )
            return field.text;
    return "";
}

DecodeResult DecodeExample()
{
    return RunDecoder( ReadCapture( std::string( I3C_SOURCE_DIR ) + "/examples/bus-session.csv" ) );
}

// The frames from two before the first ENTHDR3 command on: SDR frames as "TYPE: Info", each run
// of one HDR-BT type as "TYPE xCOUNT".
std::vector<std::string> Outline( const DecodeResult& result )
{
    std::vector<std::string> rows;
    std::string runType;
    int run = 0;
    for( const auto& record : result.table )
    {
        if( record.type.rfind( "BT ", 0 ) == 0 )
        {
            if( record.type != runType )
            {
                rows.emplace_back();
                runType = record.type;
                run = 0;
            }
            rows.back() = runType + " x" + std::to_string( ++run );
            continue;
        }
        runType.clear();
        const std::string info = Field( record, "Info" );
        rows.push_back( info.empty() ? record.type : record.type + ": " + info );
    }
    const auto enter = std::find( rows.begin(), rows.end(), cEnthdr3 );
    if( enter - rows.begin() < 2 )
        return {};
    return std::vector<std::string>( enter - 2, rows.end() );
}

// What a message shows of its key values.
struct MessageSeen
{
    std::string address, control, transition, verdict; // the long texts of those bytes
    std::vector<std::string> data;                     // the data bytes, in order
};

std::vector<MessageSeen> Messages( const DecodeResult& result )
{
    std::vector<MessageSeen> messages;
    for( const auto& record : result.table )
    {
        const std::string info = Field( record, "BT Info" );
        const auto has = [ & ]( const char* text ) { return info.find( text ) != std::string::npos; };
        if( record.type == "BT HEADER" && has( "[0]=" ) )
            messages.push_back( { info, "", "", "", {} } );
        if( messages.empty() )
            continue;
        MessageSeen& message = messages.back();
        if( record.type == "BT HEADER" && has( "[5]=" ) )
            message.control = info;
        else if( record.type == "BT DATA" && has( "[TC]=" ) )
            message.transition = info;
        else if( record.type == "BT DATA" )
            message.data.push_back( Field( record, "BT Data" ) );
        else if( record.type == "BT CRC" && has( "[5]=" ) )
            message.verdict = info;
    }
    return messages;
}

TEST( BtExample, SessionsFollowInOrderAndReturnToSdr )
{
    const std::vector<std::string> sdrStart = { "START", "I3C BC ADDR: I3C Broadcast [0x7E] W + ACK" };
    const std::vector<std::string> message = { "BT HEADER x7", "BT DATA x33", "BT CRC x6" }; // one data block
    const std::vector<std::string> exit = { "BT HDR EXIT x1", "BT STOP x1" };
    std::vector<std::string> expected;
    for( const auto& part : std::vector<std::vector<std::string>>{
             sdrStart, { cEnthdr3 }, message, { "BT HDR R-START x1" }, message, exit,
             // Direct MLANE: dual-lane coding (1) for HDR-BT (defining byte 0x23) for target 0x0B.
             sdrStart,
             { "CCC CMD: Direct MLANE [0x9D]", "DATA: Defining Byte:[0x23]", "R-START",
               "ADDRESS: Target Address [0x0B] W + ACK", "DATA: Data:[0x01]", "STOP" },
             sdrStart, { cEnthdr3 }, message, exit,
             // Back in SDR: a private read from the dual-lane target ends the session.
             sdrStart,
             { "R-START", "ADDRESS: Target Address [0x0B] R + ACK", "DATA: DATA [0x5A] - T-bit: nEOD",
               "DATA: DATA [0xA5] - T-bit: EOD", "STOP" } } )
        expected.insert( expected.end(), part.begin(), part.end() );
    EXPECT_EQ( Outline( DecodeExample() ), expected );
}

TEST( BtExample, MessagesShowTheirTargetsDataAndGoodCrc )
{
    struct Expected
    {
        const char* what;
        const char* address;
        const char* control;
        const char* transition;
        std::vector<U8> payload; // the valid bytes of the data block
    };
    const Expected expected[] = {
        { "write, one lane, CRC-16", "HDR-BT Header Block [0]=0x12 Addr=0x09 W", "HDR-BT Header Block [5]=0x00 CTRL W CRC16",
          "HDR-BT Data Block [TC]=0x1F LAST LEN=4", { 0x10, 0x11, 0x12, 0x13 } },
        { "read, one lane, CRC-32", "HDR-BT Header Block [0]=0x13 Addr=0x09 R", "HDR-BT Header Block [5]=0xC3 CTRL R CRC32",
          "HDR-BT Data Block [TC]=0x2F LAST LEN=6", { 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5 } },
        { "write, two lanes, CRC-32", "HDR-BT Header Block [0]=0x16 Addr=0x0B W",
          "HDR-BT Header Block [5]=0xC2 CTRL W CRC32", "HDR-BT Data Block [TC]=0x4F LAST LEN=10",
          { 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99 } },
    };
    const std::vector<MessageSeen> seen = Messages( DecodeExample() );
    ASSERT_EQ( seen.size(), std::size( expected ) );
    for( size_t i = 0; i < seen.size(); ++i )
    {
        const Expected& e = expected[ i ];
        SCOPED_TRACE( e.what );
        EXPECT_EQ( seen[ i ].address, e.address );
        EXPECT_EQ( seen[ i ].control, e.control );
        EXPECT_EQ( seen[ i ].transition, e.transition );
        std::vector<std::string> payload;
        for( const U8 byte : e.payload )
            payload.push_back( bttest::Hex( byte ) );
        ASSERT_GE( seen[ i ].data.size(), payload.size() );
        EXPECT_EQ( std::vector<std::string>( seen[ i ].data.begin(), seen[ i ].data.begin() + long( payload.size() ) ),
                   payload );
        // The target's ACK agrees with the CRC the decoder worked out.
        EXPECT_EQ( seen[ i ].verdict, "HDR-BT CRC Block [5]=0x00 VERIFY ACK OK" );
    }
}
}
