/*
 * Lookups and checks on a loaded capture. FindChannel resolves a name or index through
 * MatchChannel over the channel names. ColumnList joins the time column and channel names for
 * messages. CheckCapture rejects a capture whose rate is zero or above the 32-bit range, that has
 * no channels, or whose transitions are out of place.
 */
#include "Capture.h"
#include "CaptureFile.h"
#include "ChannelChoice.h"
#include <algorithm>
#include <cctype>
#include <limits>

namespace
{
std::string Lower( std::string text )
{
    std::transform( text.begin(), text.end(), text.begin(),
                    []( unsigned char c ) { return char( std::tolower( c ) ); } );
    return text;
}
}

int Capture::FindChannel( const std::string& nameOrIndex ) const
{
    std::vector<std::string> names;
    for( const CaptureChannel& channel : channels )
        names.push_back( channel.name );
    return MatchChannel( names, nameOrIndex ).index;
}

std::string Capture::ColumnList() const
{
    std::string list = timeColumn;
    for( const CaptureChannel& channel : channels )
        list += ( list.empty() ? "" : ", " ) + channel.name;
    return list;
}

void CheckCapture( const Capture& capture )
{
    if( capture.sampleRate == 0 || capture.sampleRate > std::numeric_limits<U32>::max() )
        throw CaptureError( "sample rate " + std::to_string( capture.sampleRate ) + " Hz is out of range" );
    if( capture.channels.empty() )
        throw CaptureError( "the capture has no channels" );
    for( const CaptureChannel& channel : capture.channels )
    {
        // Transitions must rise strictly and stay below endSample: {3, 3} or a transition at
        // endSample both throw, each reported as "out of order".
        for( size_t i = 0; i < channel.transitions.size(); ++i )
            if( ( i > 0 && channel.transitions[ i ] <= channel.transitions[ i - 1 ] ) ||
                channel.transitions[ i ] >= capture.endSample )
                throw CaptureError( "channel " + channel.name + ": transition at sample " +
                                    std::to_string( channel.transitions[ i ] ) + " is out of order" );
    }
}
