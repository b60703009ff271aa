#include "Capture.h"
#include "CaptureFile.h"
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
    const std::string wanted = Lower( nameOrIndex );
    for( size_t i = 0; i < channels.size(); ++i )
        if( Lower( channels[ i ].name ) == wanted )
            return int( i );

    if( nameOrIndex.empty() || nameOrIndex.size() > 9 ||
        !std::all_of( nameOrIndex.begin(), nameOrIndex.end(), []( unsigned char c ) { return std::isdigit( c ); } ) )
        return -1;
    // A change-list's column 0 is its time, so its channels start at column 1.
    const long column = std::stol( nameOrIndex ) - ( timeColumn.empty() ? 0 : 1 );
    return column >= 0 && column < long( channels.size() ) ? int( column ) : -1;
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
        for( size_t i = 0; i < channel.transitions.size(); ++i )
            if( ( i > 0 && channel.transitions[ i ] <= channel.transitions[ i - 1 ] ) ||
                channel.transitions[ i ] >= capture.endSample )
                throw CaptureError( "channel " + channel.name + ": transition at sample " +
                                    std::to_string( channel.transitions[ i ] ) + " is out of order" );
    }
}
