/*
 * Names and display texts of HDR-BT frames: frame and block names keyed by frame type, bubble
 * templates from shortest to longest, the placeholders they hold, export column titles, error
 * names and the fragments of a frame's detail text. Each template placeholder is $idx, $byte or
 * $detail. Their second characters differ, so AppendFilled rules out all but one of them before
 * any full comparison.
 */
#include "I3cBTDefinitions.h"

namespace I3cBT
{
const std::map<U8, std::string> cTextBTFrameType = {
    { BtHeader, "BT HEADER" },   { BtData, "BT DATA" }, { BtCrc, "BT CRC" },    { BtHdrExit, "BT HDR EXIT" },
    { BtHdrRestart, "BT HDR R-START" }, { BtStop, "BT STOP" }, { BtError, "BT ERROR" } };

// Four templates each, from the byte alone up to the full name with $detail; the unknown list has
// only three and no placeholder.
const I3C::TemplateList cTextBTHeader = { "$byte", "H[$idx]=$byte", "HDR-BT H[$idx]=$byte",
                                          "HDR-BT Header Block [$idx]=$byte$detail" };
const I3C::TemplateList cTextBTData = { "$byte", "D[$idx]=$byte", "HDR-BT D[$idx]=$byte",
                                        "HDR-BT Data Block [$idx]=$byte$detail" };
const I3C::TemplateList cTextBTCRC = { "$byte", "CRC[$idx]=$byte", "HDR-BT CRC[$idx]=$byte",
                                       "HDR-BT CRC Block [$idx]=$byte$detail" };
const I3C::TemplateList cTextBTUnknown = { "U", "Unknown", "Unknown Transaction detected" };

const std::string cTextBTIndex = "$idx";
const std::string cTextBTByte = "$byte";
const std::string cTextBTDetail = "$detail";

const std::string cTextBTColBlock = "BT Block";
const std::string cTextBTColData = "BT Data";
const std::string cTextBTColInfo = "BT Info";
const std::string cTextBTColErrStatus = "BT Error";

const std::map<U8, std::string> cTextBTBlock = { { BtHeader, "HEADER" },        { BtData, "DATA" },
                                                 { BtCrc, "CRC" },              { BtHdrExit, "HDR EXIT" },
                                                 { BtHdrRestart, "HDR R-START" }, { BtStop, "STOP" },
                                                 { BtError, "ERROR" } };
// Seven error names, read by index.
const std::string cTextBTErrors[ 7 ] = { "HDR PAR", "NACK", "TCTRL PAR", "CRC", "VERIFY", "TERM", "DELAY" };

const std::string cTextBTAddr = "Addr=";
// One name for each of the four command slots.
const std::string cTextBTCmd[ 4 ] = { "Cmd0", "Cmd1", "Cmd2", "Cmd3" };
const std::string cTextBTCtrl = "CTRL ";
const std::string cTextBTCrc32 = "CRC32";
const std::string cTextBTCrc16 = "CRC16";
const std::string cTextBTTrn = "TRN ";
const std::string cTextBTLastLen = "LAST LEN=";
const std::string cTextBTTerm = "TERM";
const std::string cTextBTDelay = "DELAY";
const std::string cTextBTVerify = "VERIFY ";
const std::string cTextBTTransitionIndex = "TC";
}
