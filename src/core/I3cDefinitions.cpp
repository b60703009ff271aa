/*
 * Maps a stored frame's type byte to its decoding mode and defines the texts shared by the
 * decoders.
 */
#include "I3cDefinitions.h"

namespace I3C
{
I3CDataMode GetDecodingMode( U8 frameType )
{
    // Only the high nibble counts: 0x25 gives HdrDdr, 0x41 HdrBt, and 0x10 falls to Sdr.
    switch( frameType >> 4 )
    {
    case 0x2:
        return HdrDdr;
    case 0x4:
        return HdrBt;
    default:
        return Sdr;
    }
}

const TemplateList cTextHDRExit = { "HDREXIT", "HDR Exit", "HDR Exit Pattern" };
const TemplateList cTextHDRRestart = { "HDRRES", "HDR Restart", "HDR Restart Pattern" };
const std::string cTextACK = "ACK";
const std::string cTextNACK = "NACK";
const std::string cTextWrite = "W";
const std::string cTextRead = "R";
const std::string cTextOK = "OK";
const std::string cTextErr = "ERROR";
}
