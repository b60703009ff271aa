#pragma once
// What the decoders, the dispatcher, the results side and the simulation share.
#include <AnalyzerTypes.h>
#include <map>
#include <string>
#include <vector>

namespace I3C
{
// An ordered list of text templates, shortest first. Frames keep its address, so a list
// never moves or changes once built.
typedef std::vector<std::string> TemplateList;

enum I3CDataMode : S32
{
    Sdr = 0,
    HdrDdr = 1,
    HdrBt = 2
};

// The mode of a stored frame, from the high nibble of its type byte.
I3CDataMode GetDecodingMode( U8 frameType );

enum MlCoding : U8
{
    SingleLane = 0,
    DualLaneCompatible = 1,
    QuadLaneCompatible = 3
};

struct MultiLaneConfig
{
    MlCoding defaultCoding = SingleLane;
    std::map<U8, MlCoding> targetCoding;
};

enum Direction
{
    Read = 0,
    Write = 1
};

enum I2cResponse
{
    Ack = 0,
    Nack = 1
};

extern const TemplateList cTextHDRExit;
extern const TemplateList cTextHDRRestart;
extern const std::string cTextACK;
extern const std::string cTextNACK;
extern const std::string cTextWrite;
extern const std::string cTextRead;
extern const std::string cTextOK;
extern const std::string cTextErr;
}
