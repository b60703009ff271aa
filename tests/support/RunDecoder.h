#pragma once
// Runs the built plug-in over a capture through the stand-in host, as i3c-decode does.
#include "HostRun.h"
#include <string>
#include <vector>

DecodeOptions TestDecodeOptions();
DecodeResult RunDecoder( const Capture& capture, DecodeOptions options = TestDecodeOptions() );
// The export file's lines, without their newlines (the header first).
std::vector<std::string> ExportLines( const DecodeResult& result );
// A real hardware capture kept in tests/data.
std::string SharedCapturePath( const std::string& fileName );
