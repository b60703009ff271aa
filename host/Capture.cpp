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

bool EndsWith( const std::string& text, const std::string& suffix )
{
    return text.size() >= suffix.size() && Lower( text.substr( text.size() - suffix.size() ) ) == suffix;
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
        for( size_t i = 0; i < channel.transitions.size(); ++i )
            if( ( i > 0 && channel.transitions[ i ] <= channel.transitions[ i - 1 ] ) ||
                channel.transitions[ i ] >= capture.endSample )
                throw CaptureError( "channel " + channel.name + ": transition at sample " +
                                    std::to_string( channel.transitions[ i ] ) + " is out of order" );
    }
}

Capture ReadCapture( const std::string& path, U64 sampleRate )
{
    std::string head( 64, '\0' );
    {
        std::ifstream in = OpenCaptureFile( path );
        in.read( &head[ 0 ], std::streamsize( head.size() ) );
        head.resize( size_t( in.gcount() ) );
    }
    if( head.compare( 0, 4, "PK\x03\x04" ) == 0 || EndsWith( path, ".sr" ) )
        return ReadSigrokSession( path );
    const size_t first = head.find_first_not_of( " \t\r\n" );
    if( EndsWith( path, ".vcd" ) || ( first != std::string::npos && head[ first ] == '$' ) )
        return ReadVcd( path, sampleRate );
    return ReadChangeListCsv( path, sampleRate );
}
