/*
 * Turns a DecodeResult into three line-based texts: the bubble texts of each frame, the FrameV2
 * table as one JSON object per line, and the markers with channel names. Tabs and line breaks
 * inside a text become spaces, so that each record stays on one line and its cells stay apart.
 */
#include "ResultText.h"
#include <cmath>
#include <cstdio>

namespace
{
// Tabs and line breaks inside a text would break the line format.
std::string OneCell( std::string text )
{
    for( char& c : text )
        if( c == '\t' || c == '\n' || c == '\r' )
            c = ' ';
    return text;
}

std::string JsonString( const std::string& text )
{
    std::string out = "\"";
    for( unsigned char c : text )
    {
        if( c == '"' || c == '\\' )
            out += { '\\', char( c ) };
        else if( c < 0x20 )
        {
            char escaped[ 8 ];
            std::snprintf( escaped, sizeof escaped, "\\u%04x", c );
            out += escaped;
        }
        else
            out += char( c );
    }
    return out + "\"";
}

std::string JsonValue( const FrameV2::Field& field )
{
    switch( field.kind )
    {
    case FrameV2::Field::String:
        return JsonString( field.text );
    case FrameV2::Field::Boolean:
        return field.integer != 0 ? "true" : "false";
    case FrameV2::Field::Double:
    {
        // JSON has no NaN or infinity, so those become null; 17 significant digits read back as
        // the same double.
        if( !std::isfinite( field.real ) )
            return "null";
        char number[ 32 ];
        std::snprintf( number, sizeof number, "%.17g", field.real );
        return number;
    }
    default:
        // Every other kind, integers included, is printed from field.integer.
        return std::to_string( field.integer );
    }
}
}

std::string BubbleText( const DecodeResult& result )
{
    std::string text;
    for( size_t i = 0; i < result.bubbles.size(); ++i )
    {
        text += std::to_string( i );
        for( const std::string& bubble : result.bubbles[ i ] )
            text += "\t" + OneCell( bubble );
        text += "\n";
    }
    return text;
}

std::string TableText( const DecodeResult& result )
{
    std::string text;
    for( const standin::StoredFrameV2& record : result.table )
    {
        text += "{\"type\":" + JsonString( record.type ) + ",\"start\":" + std::to_string( record.start ) +
                ",\"end\":" + std::to_string( record.end ) + ",\"fields\":{";
        bool first = true;
        for( const FrameV2::Field& field : record.frame.Fields() )
        {
            text += ( first ? "" : "," ) + JsonString( field.key ) + ":" + JsonValue( field );
            first = false;
        }
        text += "}}\n";
    }
    return text;
}

std::string MarkerText( const DecodeResult& result )
{
    std::string text;
    for( const standin::StoredMarker& marker : result.markers )
    {
        const U32 index = marker.channel.mChannelIndex;
        // Only channels of device 0 that fall inside the capture's list get their name, matching
        // HostChannel. Any other channel falls back to "channel N".
        const std::string channel = marker.channel.mDeviceId == 0 && index < result.channelNames.size()
                                        ? result.channelNames[ index ]
                                        : "channel " + std::to_string( index );
        text += std::to_string( marker.sample ) + "\t" + std::to_string( marker.kind ) + "\t" + OneCell( channel ) + "\n";
    }
    return text;
}
