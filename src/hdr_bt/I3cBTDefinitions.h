#pragma once
// The constant vocabulary of HDR-BT frames: frame types and their names, bubble templates,
// placeholder words, FrameV2 keys and the words the frame writes. Built once at load; frames
// keep the address of a template list, never a copy.
#include "../core/I3cDefinitions.h"
#include <AnalyzerTypes.h>
#include <map>
#include <string>

namespace I3cBT
{
enum BTFrameType : U8
{
    BtHeader = 0x40,
    BtData = 0x41,
    BtCrc = 0x42,
    BtHdrExit = 0x43,
    BtHdrRestart = 0x44,
    BtStop = 0x45,
    BtError = 0x46
};

// Flag bits of an HDR-BT frame.
enum BTFlag : U8
{
    FlagHeaderParity = 0x01,
    FlagNack = 0x02,
    FlagTransitionParity = 0x04,
    FlagCrc = 0x08,
    FlagVerify = 0x10,
    FlagTerm = 0x20,
    FlagDelay = 0x40,
    FlagTransition = 0x80
};

extern const std::map<U8, std::string> cTextBTFrameType;

extern const I3C::TemplateList cTextBTHeader;
extern const I3C::TemplateList cTextBTData;
extern const I3C::TemplateList cTextBTCRC;
extern const I3C::TemplateList cTextBTUnknown;

extern const std::string cTextBTIndex;
extern const std::string cTextBTByte;
extern const std::string cTextBTDetail;

extern const std::string cTextBTColBlock;
extern const std::string cTextBTColData;
extern const std::string cTextBTColInfo;
extern const std::string cTextBTColErrStatus;

// Block word per frame type ("BT Block").
extern const std::map<U8, std::string> cTextBTBlock;
// Error words of flag bits 0 to 6, in bit order ("BT Error").
extern const std::string cTextBTErrors[ 7 ];

// Words of the detail texts.
extern const std::string cTextBTAddr;
extern const std::string cTextBTCmd[ 4 ];
extern const std::string cTextBTCtrl;
extern const std::string cTextBTCrc32;
extern const std::string cTextBTCrc16;
extern const std::string cTextBTTrn;
extern const std::string cTextBTLastLen;
extern const std::string cTextBTTerm;
extern const std::string cTextBTDelay;
extern const std::string cTextBTVerify;
extern const std::string cTextBTTransitionIndex;
}
