#pragma once
// Helpers of the HDR-BT tests: runs a waveform through the stand-in host and renders what
// came back (FrameV2 records, export lines) as texts to compare whole.
#include "BtWaveform.h"
#include "RunDecoder.h"
#include <string>
#include <vector>

namespace bttest
{
// 100 MHz sampling of a 10 MHz SCL: ten samples per clock period, bits every five.
constexpr U64 cSampleRate = 100000000;
constexpr double cSclHz = 10000000;

// Starting mode HDR-BT; mlCoding is the "Default ML Coding (HDR-BT)" list value (0, 1, 2).
DecodeResult RunBt( const BusWaveform& bus, int mlCoding = 0, double startingMode = 2 );

// A FrameV2 record as "TYPE{key=value;...}", fields in the order they were added.
std::string Render( const standin::StoredFrameV2& record );
std::vector<std::string> Rendered( const DecodeResult& result );
// The record of a byte frame with the four HDR-BT fields.
std::string ByteRow( const std::string& type, const std::string& block, U8 byte, const std::string& info,
                     const std::string& error = "" );
std::string Hex( U64 value, U32 bits = 8 );

// The 32 rows of a data block, "D[i]" with the bytes given.
std::vector<std::string> DataRows( const std::vector<U8>& data );

// The export line a frame of the run must have, from its start sample and its four BT columns.
std::string ExportLine( const DecodeResult& result, size_t index, const std::string& type, const std::string& block,
                        const std::string& data, const std::string& info, const std::string& error );

// Appends `more` to `rows`.
void Append( std::vector<std::string>& rows, const std::vector<std::string>& more );
}
