#pragma once
// Basic types shared by the analyzer SDK stand-in and the plug-in.
#include <cstdint>

typedef int8_t S8;
typedef int16_t S16;
typedef int32_t S32;
typedef int64_t S64;
typedef uint8_t U8;
typedef uint16_t U16;
typedef uint32_t U32;
typedef uint64_t U64;

enum BitState { BIT_LOW = 0, BIT_HIGH = 1 };

enum DisplayBase { Binary = 0, Decimal = 1, Hexadecimal = 2, ASCII = 3, AsciiHex = 4 };

enum ChannelDataType { ANALOG_CHANNEL = 0, DIGITAL_CHANNEL = 1 };

namespace AnalyzerEnums
{
enum ShiftOrder { MsbFirst = 0, LsbFirst = 1 };
}

// A logic channel of a capture device.
class Channel
{
  public:
    Channel();
    Channel( U64 device_id, U32 channel_index, ChannelDataType data_type = DIGITAL_CHANNEL );

    bool operator==( const Channel& other ) const;
    bool operator!=( const Channel& other ) const;

    U64 mDeviceId;
    U32 mChannelIndex;
    ChannelDataType mDataType;
};

// The channel that stands for "nothing assigned".
const Channel& UndefinedChannel();
