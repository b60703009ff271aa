#pragma once
// The CCC decoders' debug-log lines of one decode under a chosen I3C version.
#include "CCCExpect.h"
#include "DecodeLog.h"

namespace ccctest
{
inline std::vector<std::string> DecodeLog( const SdrWaveform& wave, const char* version )
{
    return ::DecodeLog( wave.ToCapture(), std::string( "--i3c-version " ) + version );
}

// The lines of the decoders' two entry points only.
inline std::vector<std::string> DecoderLines( const std::vector<std::string>& log )
{
    std::vector<std::string> lines;
    for( const std::string& line : log )
        if( line.rfind( "[InitializeAnalyzer] ", 0 ) == 0 || line.rfind( "[CheckEvent] ", 0 ) == 0 )
            lines.push_back( line );
    return lines;
}
}
