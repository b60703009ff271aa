// Real captures from hardware (250 MS/s): the bring-up's DISEC, SETDASA, GETBCR, GETDCR and
// ENEC commands (and, with IBIs, direct ENEC and DISEC) decode by their own classes.
#include "CCCExpect.h"

namespace
{
using namespace ccctest;

// A frame is compared by its type and Info text only; START, R-START and STOP frames have no Info
// field, so ShownOf gives them an empty text.
const Shown cStop{ "STOP", "" };
const Shown cRestart{ "R-START", "" };

// Each CommandFrames lists the "CCC CMD" frame and every frame after it up to and including the
// first STOP, as CommandsOf collects them. Broadcast commands carry their byte right after the
// code, while direct ones first send an R-START and the target address.
const CommandFrames cDisec{ { "CCC CMD", "Broadcast DISEC [0x01]" },
                      { "DATA", "Disable Target Event Bits:0b00001011 + Parity ODD" },
                      cStop };
// The second ADDRESS frame is the new dynamic address with its parity, not another target address.
const CommandFrames cSetdasa{ { "CCC CMD", "Direct SETDASA [0x87]" },
                        cRestart,
                        { "ADDRESS", "Target Address [0x72] W + ACK" },
                        { "ADDRESS", "New Dynamic Address:[0x72] + Parity EVEN" },
                        cStop };
// GETBCR and GETDCR are direct reads, so the target's byte ends with an EOD T-bit instead of
// parity.
const CommandFrames cGetbcr{ { "CCC CMD", "Direct GETBCR [0x8E]" },
                       cRestart,
                       { "ADDRESS", "Target Address [0x72] R + ACK" },
                       { "DATA", "Get Bus Characteristics Register Bits::0b00000011 + EOD" },
                       cStop };
const CommandFrames cGetdcr{ { "CCC CMD", "Direct GETDCR [0x8F]" },
                       cRestart,
                       { "ADDRESS", "Target Address [0x72] R + ACK" },
                       { "DATA", "Get Bus Characteristics Register Bits:0b01100011 + EOD" },
                       cStop };
const CommandFrames cEnec{ { "CCC CMD", "Broadcast ENEC [0x00]" },
                     { "DATA", "Enable Target Events Byte:0b00001000 + Parity ODD" },
                     cStop };
const CommandFrames cDirectEnec{ { "CCC CMD", "Direct ENEC [0x80]" },
                           cRestart,
                           { "ADDRESS", "Target Address [0x72] W + ACK" },
                           { "DATA", "Enable Target Events Bits:0b00000001 + Parity ODD" },
                           cStop };
const CommandFrames cDirectDisec{ { "CCC CMD", "Direct DISEC [0x81]" },
                            cRestart,
                            { "ADDRESS", "Target Address [0x72] W + ACK" },
                            { "DATA", "Disable Target Events Bits:0b00000001 + Parity ODD" },
                            cStop };

// CommandsOf collects only commands whose long name is listed here, so any other command in a
// capture is neither collected nor compared.
const std::vector<std::string> cNames{ "Broadcast DISEC [0x01]", "Direct SETDASA [0x87]", "Direct GETBCR [0x8E]",
                                       "Direct GETDCR [0x8F]",   "Broadcast ENEC [0x00]", "Direct ENEC [0x80]",
                                       "Direct DISEC [0x81]" };

// Decodes a shared capture end to end, then requires the listed commands in table order and no X
// marker anywhere in the capture.
void ExpectCommands( const std::string& fileName, const std::vector<CommandFrames>& expected )
{
    const std::string path = SharedCapturePath( fileName );
    const DecodeResult result = RunDecoder( ReadCapture( path ) );
    // Order and count both matter here: a missing command or an extra occurrence of a listed
    // command fails the comparison.
    EXPECT_EQ( CommandsOf( result, cNames ), expected );
    EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
}

TEST( CCCCapture, BringUpWithoutIbi )
{
    ExpectCommands( "sdr-no-ibi.csv", { cDisec, cSetdasa, cGetbcr, cGetdcr, cEnec } );
}

TEST( CCCCapture, BringUpWithIbi )
{
    // With IBIs, direct ENEC appears twice, before and after direct DISEC, and each occurrence is
    // its own entry.
    ExpectCommands( "sdr-with-ibi.csv",
                    { cDisec, cSetdasa, cGetbcr, cGetdcr, cEnec, cDirectEnec, cDirectDisec, cDirectEnec } );
}
}
