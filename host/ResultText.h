#pragma once
// The decode results as the text files the program writes next to the export.
#include "HostRun.h"
#include <string>

// One line per frame: its index, then each bubble text, tab-separated.
std::string BubbleText( const DecodeResult& result );
// One JSON object per FrameV2 record: {"type":..,"start":..,"end":..,"fields":{..}}, fields in order.
std::string TableText( const DecodeResult& result );
// One line per marker: sample, kind (the host's marker number) and channel name, tab-separated.
std::string MarkerText( const DecodeResult& result );
