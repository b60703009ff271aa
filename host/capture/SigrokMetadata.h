#pragma once
// A sigrok session's metadata: an INI-style text whose "[device N]" section names the probes,
// the sample rate and the sample width.
#include <AnalyzerTypes.h>
#include <map>
#include <string>

// The first "[device N]" section of the metadata, key -> value.
std::map<std::string, std::string> DeviceSection( const std::string& metadata );
// "250 MHz", "1 kHz", "1.5 MHz", "500000": whole hertz, 0 if not understood.
U64 ParseSampleRate( const std::string& text );
// A small count under `key` (at most six digits); `fallback` when the key is missing, 0 when
// the value is not such a count.
U64 ParseCount( const std::map<std::string, std::string>& keys, const std::string& key, U64 fallback );
