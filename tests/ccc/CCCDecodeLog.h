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

// A decode of `wave` must leave `line` as the decoders' last line (a refusal's own line, or the
// line before a refusal that writes none).
inline void ExpectLastDecoderLine( const SdrWaveform& wave, const char* version, const std::string& line )
{
    const std::vector<std::string> lines = DecoderLines( DecodeLog( wave, version ) );
    ASSERT_FALSE( lines.empty() );
    EXPECT_EQ( lines.back(), line );
}
}
