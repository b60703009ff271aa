#pragma once
// The decode results as the text files the program writes next to the export, one line per
// item, appended to a buffer that the caller writes out.
#include "HostTypes.h"
#include <string>
#include <string_view>

// One line per frame: its index, then each bubble text, tab-separated. A line is appended as
// its index, each text, then a newline.
void AppendBubbleIndex( std::string& out, U64 index );
void AppendBubble( std::string& out, std::string_view text );
void AppendBubbleLine( std::string& out, U64 index, const std::vector<std::string>& bubbles );

// One JSON object per FrameV2 record: {"type":..,"start":..,"end":..,"fields":{..}}, fields in
// order. A record is appended as its head, each field, then its tail.
void AppendTableHead( std::string& out, std::string_view type, U64 start, U64 end );
void AppendTableField( std::string& out, bool first, FrameV2::Field::Kind kind, std::string_view key,
                       std::string_view text, S64 integer, double real );
void AppendTableTail( std::string& out );

// One line per marker: sample, kind (its name among the host's marker types) and channel
// name, tab-separated. `names` holds the capture's channel names by host channel index.
void AppendMarkerLine( std::string& out, const standin::StoredMarker& marker, const std::vector<std::string>& names );

// The whole files for a result held in memory.
std::string BubbleText( const DecodeResult& result );
std::string TableText( const DecodeResult& result );
std::string MarkerText( const DecodeResult& result );
