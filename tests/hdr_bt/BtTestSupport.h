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
DecodeResult RunBt( const BusWaveform& bus, int mlCoding = 0, double startingMode = 2, double i3cVersion = 2 );

// What a message decodes to on one lane, alone in a capture that starts in HDR-BT.
std::vector<std::string> Reference( const BtMessage& message );

// SDR traffic around HDR-BT: START, the broadcast header and a CCC code; a STOP from a
// clock-low phase, whatever the ninth bit left on SDA.
void BroadcastCommand( BtWaveform& bus, U8 code );
void StopBus( BtWaveform& bus );
// The FrameV2 type names, in commit order.
std::vector<std::string> Types( const DecodeResult& result );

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

// Every line the plug-in's debug log holds so far. The test program points HOME at a folder
// of its own before the first test, so that the log lands there and not in the user's home.
std::vector<std::string> DebugLogLines();

// Appends `more` to `rows`.
void Append( std::vector<std::string>& rows, const std::vector<std::string>& more );
}
