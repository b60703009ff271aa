// The CCC section of the bundled example session: ENTDAA for two devices, then direct SETNEWDA,
// DISEC and GETDCR, up to the HDR sections.
#include "CCCExpect.h"

namespace
{
using namespace ccctest;

// Compared like the capture test's frames: type plus Info text, empty for conditions.
const Shown cStop{ "STOP", "" };
const Shown cRestart{ "R-START", "" };

// Builds one ENTDAA turn: R-START, a broadcast read with ACK, then eight identity bytes (id[0..5]
// the PID bytes, id[6] BCR, id[7] DCR), then the assigned address with its parity and ACK.
CommandFrames Identity( std::vector<U8> id, const std::string& address, const std::string& parity )
{
    CommandFrames frames{ cRestart, { "I3C BC ADDR", "I3C Broadcast [0x7E] R + ACK" } };
    // The label counts down while the index counts up: i = 0 gives "I3CxPID5" and i = 5 gives
    // "I3CxPID0".
    for( int i = 0; i < 6; ++i )
        frames.push_back( { "DATA", "I3CxPID" + std::to_string( 5 - i ) + ": " + V( id[ i ] ) } );
    frames.push_back( { "DATA", "I3CxBCR:" + Bits( id[ 6 ] ) } );
    frames.push_back( { "DATA", "I3CxDCR:" + Bits( id[ 7 ] ) } );
    frames.push_back( { "ADDRESS", "Dynamic Address [" + address + "] + Parity " + parity + " + ACK" } );
    return frames;
}

TEST( CCCExample, BundledSessionAssignsAddressesAndSendsDirectCommands )
{
    const DecodeResult result = RunDecoder( ReadCapture( std::string( I3C_SOURCE_DIR ) + "/examples/bus-session.csv" ) );

    CommandFrames entdaa{ { "CCC CMD", "Broadcast ENTDAA [0x07]" } };
    // Two devices answer in turn and receive 0x09 and then 0x0A.
    for( const CommandFrames& turn : { Identity( { 0x04, 0x6A, 0x00, 0x00, 0x10, 0x21, 0x27, 0x63 }, "0x09", "EVEN" ),
                                       Identity( { 0x07, 0x70, 0x12, 0x34, 0x56, 0x78, 0x06, 0xC6 }, "0x0A", "EVEN" ) } )
        entdaa.insert( entdaa.end(), turn.begin(), turn.end() );
    // A third broadcast read is NACKed because no device is left, and the STOP ends ENTDAA.
    entdaa.insert( entdaa.end(), { cRestart, { "I3C BC ADDR", "I3C Broadcast [0x7E] R + NACK" }, cStop } );
    // SETNEWDA moves the second device from 0x0A to 0x0B, which is why DISEC below addresses 0x0B.
    const CommandFrames setnewda{ { "CCC CMD", "Direct SETNEWDA [0x88]" },
                                  cRestart,
                                  { "ADDRESS", "Target Address [0x0A] W + ACK" },
                                  { "ADDRESS", "New Address: [0x0B] + Parity ODD" },
                                  cStop };
    // One DISEC reaches two targets: each gets its own R-START, address and byte, and a single
    // STOP ends both.
    const CommandFrames disec{ { "CCC CMD", "Direct DISEC [0x81]" },
                               cRestart,
                               { "ADDRESS", "Target Address [0x09] W + ACK" },
                               { "DATA", "Disable Target Events Bits:0b00000001 + Parity ODD" },
                               cRestart,
                               { "ADDRESS", "Target Address [0x0B] W + ACK" },
                               { "DATA", "Disable Target Events Bits:0b00000001 + Parity ODD" },
                               cStop };
    const CommandFrames getdcr{ { "CCC CMD", "Direct GETDCR [0x8F]" },
                                cRestart,
                                { "ADDRESS", "Target Address [0x09] R + ACK" },
                                { "DATA", "Get Bus Characteristics Register Bits:0b01100011 + EOD" },
                                cStop };
    const std::vector<CommandFrames> expected{ entdaa, setnewda, disec, getdcr };
    EXPECT_EQ( CommandsOf( result, { "Broadcast ENTDAA [0x07]", "Direct SETNEWDA [0x88]", "Direct DISEC [0x81]",
                                     "Direct GETDCR [0x8F]" } ),
               expected );
    // The CCC section ends where the HDR-DDR section begins: ENTHDR0 follows GETDCR's STOP.
    size_t getdcrAt = 0;
    // If GETDCR's code frame is never found, getdcrAt ends at the table size and the ASSERT_LT
    // below stops the test before any out-of-range read.
    while( getdcrAt < result.table.size() && ShownOf( result.table[ getdcrAt ] ) != getdcr.front() )
        ++getdcrAt;
    // A command's frames are contiguous in the table, so this is the first frame after GETDCR's
    // STOP; next + 1 is the broadcast address, which is left unchecked.
    const size_t next = getdcrAt + getdcr.size();
    ASSERT_LT( next + 2, result.table.size() );
    EXPECT_EQ( result.table[ next ].type, "START" );
    EXPECT_EQ( ShownOf( result.table[ next + 2 ] ), Shown( "CCC CMD", "Broadcast ENTHDR0 [0x20]" ) );
    EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
}
}
