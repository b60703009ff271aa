#pragma once
// Checks of what the decoders wrote: the same outputs from each capture format, the frames
// in an export and the I2C annotations of sigrok-cli.
#include <cstdint>
#include <map>
#include <string>

// True when both files hold the same bytes.
bool SameFile( const std::string& a, const std::string& b );

struct ExportSummary
{
    std::map<std::string, uint64_t> frameTypes; // "Frame Type" column -> rows
    uint64_t frames = 0;
    uint64_t errorRows = 0; // rows that mention an error in any case
};
// Reads an i3c-decode export (a header row, then one row per frame, the type second).
ExportSummary SummarizeExport( const std::string& path );

struct AnnotationSummary
{
    uint64_t lines = 0;
    uint64_t addresses = 0; // "Address read/write" annotations
    uint64_t data = 0;      // "Data read/write" annotations
};
AnnotationSummary SummarizeI2cAnnotations( const std::string& path );
