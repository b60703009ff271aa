#pragma once
// Vocabulary of SDR decoding: frame types and their names, ninth-bit roles, the template lists
// of SDR frames, their placeholders and words, and the FrameV2 keys.
#include "../core/I3cDefinitions.h"
#include <AnalyzerTypes.h>
#include <map>
#include <string>

namespace I3cSDR
{
enum FrameType : S32
{
    Start = 0,
    RepeatedStart = 1,
    Stop = 2,
    Data = 3,
    Address = 4,
    CccCommand = 5,
    CccAddress = 6,
    CccData = 7,
    HotJoin = 8,
    BroadcastAddress = 9,
    IbiAddress = 10,
    IbiMandatoryByte = 11,
    IbiData = 12,
    Abort = 13,
    HdrExit = 14,
    HdrRestart = 15,
    TargetReset = 16
};
constexpr U8 cLastFrameType = TargetReset;

// What the ninth bit of an SDR byte means.
enum TBitRole : S32
{
    NoExtraBit = 0,
    UnknownRole = 1, // given by a decoder that cannot tell; a frame cannot store it
    AckNack = 2,
    EndOfData = 3,
    Parity = 4
};

extern const std::map<FrameType, std::string> cTextFrameType;
// The name of a frame type byte; empty for a type without a name.
const std::string& FrameTypeName( U8 type );

extern const I3C::TemplateList cTextStandardAddress;
extern const I3C::TemplateList cTextBCAddress;
extern const I3C::TemplateList cTextHJAddress;
extern const I3C::TemplateList cTextIBIAddress;
extern const I3C::TemplateList cTextIBIMDB;
extern const I3C::TemplateList cTextIBIData;
extern const I3C::TemplateList cTextI3CReadData;
extern const I3C::TemplateList cTextI3CWriteData;
extern const I3C::TemplateList cTextI2CData;
extern const I3C::TemplateList cTextUnknownByte;
extern const I3C::TemplateList cTextTargetReset;

// Placeholders.
extern const std::string cTextValue;
extern const std::string cTextAddr;
extern const std::string cTextBits;
extern const std::string cTextTbit;
extern const std::string cTextRW;
extern const std::string cTextParity;

// Words.
extern const std::string cTextEVEN;
extern const std::string cTextODD;
extern const std::string cTextEOD;
extern const std::string cTextNEOD;
extern const std::string cTextNoExtraBit;
extern const std::string cTextUndersampling;

// FrameV2 keys.
extern const std::string cTextColTBit;
extern const std::string cTextColParity;
extern const std::string cTextColData;
extern const std::string cTextColAddress;
extern const std::string cTextColFreq;
extern const std::string cTextColWR;
extern const std::string cTextColUndersampling;
extern const std::string cTextColInfo;
// The broadcast address 0x7E with either R/W bit, as a header byte (0xFC or 0xFD).
inline bool IsBroadcastAddress( U8 byte )
{
    return ( byte & 0xFE ) == 0xFC;
}
}
