#pragma once
// What the HDR-DDR line decoder, protocol machine and frame share: the layout of the word
// values, the field functions, the parity rule, the frame types and every HDR-DDR text.
//
// A value is built bit by bit, first bit on the bus highest. A 20-bit word holds the
// preamble (19..18), 16 data bits D15..D0 (17..2) and the parity bits P1 (1) and P0 (0);
// a 12-bit CRC word holds the preamble (11..10), the token (9..6), the CRC-5 (5..1) and one
// uninterpreted bit; an aborted transfer leaves only its two preamble bits.
#include "../core/I3cDefinitions.h"
#include <map>
#include <string>

namespace I3cDDR
{
enum DDRFrameType : U8
{
    DdrCccIndicator = 0x20,
    DdrCccCommand = 0x21,
    DdrCccSelector = 0x22,
    DdrCccData = 0x23,
    DdrData = 0x24,
    DdrAbort = 0x25,
    DdrError = 0x26,
    DdrHdrExit = 0x27,
    DdrHdrRestart = 0x28,
    DdrStop = 0x29,
    DdrCrc = 0x2A,
    DdrCommand = 0x2B
};

extern const std::map<U8, std::string> cTextDDRFrameType;

// Template lists, shortest first.
extern const I3C::TemplateList cTextDDRCommand;
extern const I3C::TemplateList cTextDDRData;
extern const I3C::TemplateList cTextDDRCRC;
extern const I3C::TemplateList cTextDDRUnknown;
extern const I3C::TemplateList cTextDDRCCCIndicator;
extern const I3C::TemplateList cTextDDRCCCCommand;
extern const I3C::TemplateList cTextDDRCCCSelector;
extern const I3C::TemplateList cTextDDRCCCData;
extern const I3C::TemplateList cTextDDRAbort;

// Placeholder words of the templates.
extern const std::string cTextDDRValue;
extern const std::string cTextDDRFirstByte;
extern const std::string cTextDDRSecondByte;
extern const std::string cTextDDRCRCData;
extern const std::string cTextDDRRW;
extern const std::string cTextDDRParity;
extern const std::string cTextDDRPreamble;
extern const std::string cTextDDRIntegrityStatus;
extern const std::string cTextDDRToken;
extern const std::string cTextDDRAddress;

// FrameV2 keys.
extern const std::string cTextDDRColPre;
extern const std::string cTextDDRColCmd;
extern const std::string cTextDDRColAddr;
extern const std::string cTextDDRColData;
extern const std::string cTextDDRColPar;
extern const std::string cTextDDRColWR;
extern const std::string cTextDDRColInfo;
extern const std::string cTextDDRColErrStatus;

// Error words of the "DDR Error" field and export column.
extern const std::string cTextDDRCParityError;
extern const std::string cTextDDRCRCError;
extern const std::string cTextDDRCRCTokenError;

// The name of a frame type; empty for a type outside HDR-DDR.
const std::string& FrameTypeName( U8 frameType );

// The preamble sits at a different place in an abort, a CRC word and a 20-bit word.
U8 getPreamble( U64 value, U8 frameType );
U16 getDataCol( U64 value );
U8 getFirstByteData( U64 value );
U8 getSecondByteData( U64 value );
U8 getParity( U64 value );
U8 getAddressCol( U64 value );
bool IsBroadcastAddress( U64 value );
bool isRead( U64 value );
bool IsWrite( U64 value );
bool IsCCCDirect( U64 value );
U8 getToken( U64 value );
U8 getCRC( U64 value );
// P1 must equal the XOR of the odd data bits, P0 the inverted XOR of the even ones.
bool checkIfParityIsOK( U64 value );
}
