/*
 * Holds the HDR-DDR texts and the field extractors, which read a decoded word value with fixed
 * shifts and masks. The protocol machine and the frame call these extractors on the same value, so
 * moving a field here moves it in the bubbles, the FrameV2 record and the export together. Every
 * extractor masks its result, so bits above a word's width never leak into a field.
 */
#include "I3cDDRDefinitions.h"

namespace I3cDDR
{
// Keyed by the raw frame type byte. FrameTypeName looks types up here, so a type missing from this
// map gets an empty name in FrameV2 and in the export.
const std::map<U8, std::string> cTextDDRFrameType = {
    { DdrCccIndicator, "DDR CCC IND" }, { DdrCccCommand, "DDR CCC CMD" }, { DdrCccSelector, "DDR CCC SEL" },
    { DdrCccData, "DDR CCC DATA" },     { DdrData, "DDR DATA" },          { DdrAbort, "DDR ABORT" },
    { DdrError, "DDR ERROR" },          { DdrHdrExit, "DDR HDR EXIT" },   { DdrHdrRestart, "DDR HDR R-START" },
    { DdrStop, "DDR STOP" },            { DdrCrc, "DDR CRC" },            { DdrCommand, "DDR CMD" } };

// Each list holds three templates, from short to long. The bracketed $ words are filled from the
// frame's fields when the text is built.
const I3C::TemplateList cTextDDRCommand = {
    "DDR [$pre][$fb][$addr][$dpar]",
    "DDR: Pre. [$pre] W/R. [$drw] Cmd. [$fb] Addr. [$addr] Par. [$dpar] $intstat",
    "HDR-DDR Command Word: Preamble [$pre] W/R. [$drw] Command [$fb] Address [$addr] Parity [$dpar] $intstat" };
const I3C::TemplateList cTextDDRData = {
    "DDR [$pre][$fb][$sb][$dpar]", "DDR: Pre. [$pre] DB0 [$fb] DB1 [$sb] Par. [$dpar] $intstat",
    "HDR-DDR Data Word: Preamble [$pre] Data Byte 0 [$fb] Data Byte 1 [$sb] Parity [$dpar] $intstat" };
const I3C::TemplateList cTextDDRCRC = { "DDR [$pre][$tok][$crc]", "DDR: Pre. [$pre] Tok. [$tok] CRC5 [$crc] $intstat",
                                        "HDR-DDR CRC Word: Preamble [$pre] Token [$tok] CRC5 [$crc] $intstat" };
const I3C::TemplateList cTextDDRUnknown = { "U", "Unknown", "Unknown Transaction detected" };
const I3C::TemplateList cTextDDRCCCIndicator = {
    "HDR-DDR CCC Indicator",
    "HDR-DDR CCC Ind.: Pre. [$pre] W/R. [$drw] Cmd. [$fb] Addr. [$addr] Par. [$dpar] $intstat",
    "HDR-DDR CCC Indicator Word: Preamble [$pre] W/R. [$drw] Command [$fb] Address [$addr] Parity [$dpar] $intstat" };
const I3C::TemplateList cTextDDRCCCCommand = {
    "HDR-DDR CCC Command", "HDR-DDR CCC Cmd.: Pre. [$pre] CCC [$fb] Def. Byte [$sb] Par. [$dpar] $intstat",
    "HDR-DDR CCC Command Word: Preamble [$pre] CCC [$fb] Defining Byte [$sb] Parity [$dpar] $intstat" };
const I3C::TemplateList cTextDDRCCCSelector = {
    "HDR-DDR CCC Selector",
    "HDR-DDR CCC Sel.: Pre. [$pre] W/R. [$drw] Cmd. [$fb] Addr. [$addr] Par. [$dpar] $intstat",
    "HDR-DDR CCC Selector Word: Preamble [$pre] W/R. [$drw] Command [$fb] Address [$addr] Parity [$dpar] $intstat" };
const I3C::TemplateList cTextDDRCCCData = {
    "HDR-DDR CCC Data", "HDR-DDR CCC Data: Pre. [$pre] DB0 [$fb] DB1 [$sb] Par. [$dpar] $intstat",
    "HDR-DDR CCC Data World: Preamble [$pre] Data Byte 0 [$fb] Data Byte 1 [$sb] Parity [$dpar] $intstat" };
const I3C::TemplateList cTextDDRAbort = { "Abort", "Aborted Transaction", "Aborted Transaction" };

const std::string cTextDDRValue = "$dval";
const std::string cTextDDRFirstByte = "$fb";
const std::string cTextDDRSecondByte = "$sb";
const std::string cTextDDRCRCData = "$crc";
const std::string cTextDDRRW = "$drw";
const std::string cTextDDRParity = "$dpar";
const std::string cTextDDRPreamble = "$pre";
const std::string cTextDDRIntegrityStatus = "$intstat";
const std::string cTextDDRToken = "$tok";
const std::string cTextDDRAddress = "$addr";

const std::string cTextDDRColPre = "DDR Preamble";
const std::string cTextDDRColCmd = "DDR Command";
const std::string cTextDDRColAddr = "DDR Address";
const std::string cTextDDRColData = "DDR Data";
const std::string cTextDDRColPar = "DDR Parity";
const std::string cTextDDRColWR = "DDR W/R";
const std::string cTextDDRColInfo = "DDR Info";
const std::string cTextDDRColErrStatus = "DDR Error";

// These become the "DDR Error" text. A CRC word with both CRC errors joins its two texts with a
// dash.
const std::string cTextDDRCParityError = "Parity Error";
const std::string cTextDDRCRCError = "CRC Value Error";
const std::string cTextDDRCRCTokenError = "CRC Token Error";

const std::string& FrameTypeName( U8 frameType )
{
    // Static, so the returned reference stays valid after the call for a type outside the map.
    static const std::string cNone;
    const auto entry = cTextDDRFrameType.find( frameType );
    return entry != cTextDDRFrameType.end() ? entry->second : cNone;
}

// Example: an abort value 0b10 gives preamble 2. A CRC word 0x800 gives 2 from bits 11..10. A
// 20-bit word 0x80000 gives 2 from bits 19..18.
U8 getPreamble( U64 value, U8 frameType )
{
    switch( frameType )
    {
    case DdrAbort:
        return U8( value & 0x3 );
    case DdrCrc:
        return U8( ( value >> 10 ) & 0x3 );
    default:
        return U8( ( value >> 18 ) & 0x3 );
    }
}

// Bits 17..2 hold D15..D0 of the word, read as one 16-bit number.
U16 getDataCol( U64 value )
{
    return U16( ( value >> 2 ) & 0xFFFF );
}

// The first data byte, D15..D8, sits in bits 17..10; the second, D7..D0, sits in bits 9..2.
U8 getFirstByteData( U64 value )
{
    return U8( ( value >> 10 ) & 0xFF );
}

U8 getSecondByteData( U64 value )
{
    return U8( ( value >> 2 ) & 0xFF );
}

U8 getParity( U64 value )
{
    return U8( value & 0x3 );
}

// In a command word the address takes bits 9..3, under the first byte, and bit 2 lies outside it.
// Example: 0x3F0 gives 0x7E.
U8 getAddressCol( U64 value )
{
    return U8( ( value >> 3 ) & 0x7F );
}

bool IsBroadcastAddress( U64 value )
{
    return getAddressCol( value ) == 0x7E;
}

// Bit 17 is D15, the first data bit after the preamble. A 1 there reads as a read.
bool isRead( U64 value )
{
    return ( ( value >> 17 ) & 1 ) != 0;
}

bool IsWrite( U64 value )
{
    return !isRead( value );
}

bool IsCCCDirect( U64 value )
{
    return isRead( value ); // bit 7 of the CCC code shares the R/W position
}

U8 getToken( U64 value )
{
    return U8( ( value >> 6 ) & 0xF );
}

U8 getCRC( U64 value )
{
    return U8( ( value >> 1 ) & 0x1F );
}

// Works on D15..D0 from getDataCol: even collects D0, D2, ..., D14 and odd collects D1, D3, ...,
// D15. Example: data 0x0001 gives even 1 and odd 0, so only P1 = 0, P0 = 0 passes. Data 0x0000
// needs P1 = 0, P0 = 1.
bool checkIfParityIsOK( U64 value )
{
    const U16 data = getDataCol( value );
    U8 odd = 0;
    U8 even = 0;
    for( int bit = 0; bit < 16; bit += 2 )
    {
        even ^= ( data >> bit ) & 1;
        odd ^= ( data >> ( bit + 1 ) ) & 1;
    }
    const U8 p1 = ( value >> 1 ) & 1;
    const U8 p0 = value & 1;
    return p1 == odd && p0 == ( even ^ 1 );
}
}
