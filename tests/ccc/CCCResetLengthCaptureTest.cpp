// Real captures from hardware (250 MS/s): the bring-up's broadcast RSTACT, GETMRL and GETMWL
// decode by their own classes. The target returns zero lengths; after the read-length LSB it
// offers its IBI payload size, which the controller breaks off.
#include "CCCExpect.h"

namespace
{
using namespace ccctest;

const Shown cStop{ "STOP", "" };
const Shown cRestart{ "R-START", "" };
const Shown cTarget{ "ADDRESS", "Target Address [0x72] R + ACK" };

const CommandFrames cRstact{ { "CCC CMD", "Broadcast RSTACT [0x2A]" }, { "DATA", "Defining Byte:[0x02]" }, cStop };
const CommandFrames cGetmrl{ { "CCC CMD", "Direct GETMRL [0x8C]" },
                             cRestart,
                             cTarget,
                             { "DATA", "Get Max Read Length MSB:[0x00] + nEOD" },
                             { "DATA", "Get Max Read Length LSB:[0x00] + nEOD" },
                             { "ABORT", "" },
                             cStop };
const CommandFrames cGetmwl{ { "CCC CMD", "Direct GETMWL [0x8B]" },
                             cRestart,
                             cTarget,
                             { "DATA", "Get Max Write Length MSB:[0x00] + nEOD" },
                             { "DATA", "Get Max Write Length LSB:[0x00] + EOD" },
                             cStop };

void ExpectCommands( const std::string& fileName )
{
    const std::string path = SharedCapturePath( fileName );
    const DecodeResult result = RunDecoder( ReadCapture( path ) );
    const std::vector<CommandFrames> expected{ cRstact, cGetmrl, cGetmwl };
    EXPECT_EQ( CommandsOf( result, { "Broadcast RSTACT [0x2A]", "Direct GETMRL [0x8C]", "Direct GETMWL [0x8B]" } ),
               expected );
    EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
}

TEST( CCCResetLengthCapture, BringUpWithoutIbi )
{
    ExpectCommands( "sdr-no-ibi.csv" );
}

TEST( CCCResetLengthCapture, BringUpWithIbi )
{
    ExpectCommands( "sdr-with-ibi.csv" );
}
}
