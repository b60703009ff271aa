/*
 * Turns control bytes into visible escapes for one-line error messages, and checks the rules a
 * capture must keep before a host is given it.
 */
#include "Capture.h"
#include "CaptureFile.h"
#include <cstdio>
#include <limits>

std::string PrintableText( const std::string& text )
{
    std::string shown;
    for( unsigned char c : text )
    {
        // Bytes 0x80 and above pass unchanged, so UTF-8 names stay readable. Only bytes below 0x20
        // and DEL are escaped: a newline becomes \x0a.
        if( c >= 0x20 && c != 0x7F )
            shown += char( c );
        else
        {
            char escaped[ 8 ];
            std::snprintf( escaped, sizeof escaped, c == 0 ? "\\0" : "\\x%02x", c );
            shown += escaped;
        }
    }
    return shown;
}

void CheckCapture( const Capture& capture )
{
    if( capture.sampleRate == 0 || capture.sampleRate > std::numeric_limits<U32>::max() )
        throw CaptureError( "sample rate " + std::to_string( capture.sampleRate ) + " Hz is out of range" );
    if( capture.channels.empty() )
        throw CaptureError( "the capture has no channels" );
    for( const CaptureChannel& channel : capture.channels )
    {
        // Transitions must rise strictly, so two equal samples also throw. So does one at
        // endSample or beyond, under the same message.
        for( size_t i = 0; i < channel.transitions.size(); ++i )
            if( ( i > 0 && channel.transitions[ i ] <= channel.transitions[ i - 1 ] ) ||
                channel.transitions[ i ] >= capture.endSample )
                throw CaptureError( "channel " + channel.name + ": transition at sample " +
                                    std::to_string( channel.transitions[ i ] ) + " is out of order" );
    }
}
