/*
 * Formats decode results as text: bubble lines of tab-separated cells, one JSON object per FrameV2
 * record, and marker lines of sample, kind and channel. Each Append function writes straight onto
 * the caller's buffer, and BubbleText, TableText and MarkerText build whole files by calling the
 * line functions once per item, in order. Cells have tabs and line breaks turned into spaces; JSON
 * strings escape quotes, backslashes and control characters.
 */
#include "ResultText.h"
#include <charconv>
#include <cmath>
#include <cstdio>

namespace
{
// Tabs and line breaks inside a text would break the line format. Appended whole, then
// mended in place: a loop the compiler vectorises, where appending a character at a time cost
// a call per character.
void AppendOneCell( std::string& out, std::string_view text )
{
    const size_t from = out.size();
    out.append( text );
    // Taken after the append, since the append may reallocate the buffer; only the newly appended
    // bytes are mended.
    char* const cell = &out[ from ];
    for( size_t i = 0; i < text.size(); ++i )
        if( cell[ i ] == '\t' || cell[ i ] == '\n' || cell[ i ] == '\r' )
            cell[ i ] = ' ';
}

bool NeedsEscape( unsigned char c )
{
    return c == '"' || c == '\\' || c < 0x20;
}

// Runs of characters that need no escape are appended whole.
void AppendJsonString( std::string& out, std::string_view text )
{
    out += '"';
    size_t done = 0;
    for( size_t i = 0; i < text.size(); ++i )
    {
        const unsigned char c = static_cast<unsigned char>( text[ i ] );
        if( !NeedsEscape( c ) )
            continue;
        // Flushes the run of plain characters before the escaped one, and `done` then points past
        // it. For the text a"b this appends a, then a backslash and the quote, and the final
        // append adds b.
        out.append( text, done, i - done );
        done = i + 1;
        if( c == '"' || c == '\\' )
            out += { '\\', char( c ) };
        else
        {
            char escaped[ 8 ];
            std::snprintf( escaped, sizeof escaped, "\\u%04x", c );
            out += escaped;
        }
    }
    out.append( text, done, std::string_view::npos );
    out += '"';
}

template <typename Integer>
void AppendNumber( std::string& out, Integer value )
{
    // 24 bytes hold any 64-bit integer with its sign (at most 20 characters), so to_chars cannot
    // run out of room here.
    char digits[ 24 ];
    const std::to_chars_result end = std::to_chars( digits, digits + sizeof digits, value );
    out.append( digits, end.ptr );
}
}

void AppendBubbleIndex( std::string& out, U64 index )
{
    AppendNumber( out, index );
}

void AppendBubble( std::string& out, std::string_view text )
{
    out += '\t';
    AppendOneCell( out, text );
}

void AppendBubbleLine( std::string& out, U64 index, const std::vector<std::string>& bubbles )
{
    AppendBubbleIndex( out, index );
    for( const std::string& bubble : bubbles )
        AppendBubble( out, bubble );
    out += '\n';
}

void AppendTableHead( std::string& out, std::string_view type, U64 start, U64 end )
{
    out += "{\"type\":";
    AppendJsonString( out, type );
    out += ",\"start\":";
    AppendNumber( out, start );
    out += ",\"end\":";
    AppendNumber( out, end );
    out += ",\"fields\":{";
}

void AppendTableField( std::string& out, bool first, FrameV2::Field::Kind kind, std::string_view key,
                       std::string_view text, S64 integer, double real )
{
    if( !first )
        out += ',';
    AppendJsonString( out, key );
    out += ':';
    switch( kind )
    {
    case FrameV2::Field::String:
        AppendJsonString( out, text );
        break;
    case FrameV2::Field::Boolean:
        // A Boolean arrives in `integer`; any nonzero value is true.
        out += integer != 0 ? "true" : "false";
        break;
    case FrameV2::Field::Double:
    {
        // JSON has no NaN or infinity, so these are written as null.
        if( !std::isfinite( real ) )
        {
            out += "null";
            break;
        }
        char number[ 32 ];
        // %.17g gives a double enough significant digits to read back as the same value.
        std::snprintf( number, sizeof number, "%.17g", real );
        out += number;
        break;
    }
    default:
        // Every other kind, integers included, is written from `integer`.
        AppendNumber( out, integer );
    }
}

void AppendTableTail( std::string& out )
{
    out += "}}\n";
}

void AppendMarkerLine( std::string& out, const standin::StoredMarker& marker, const std::vector<std::string>& names )
{
    AppendNumber( out, marker.sample );
    out += '\t';
    out += standin::MarkerTypeName( marker.kind );
    out += '\t';
    const U32 index = marker.channel.mChannelIndex;
    // Names cover only host device 0, by index; a channel out of range or on another device is
    // written as "channel N".
    if( marker.channel.mDeviceId == 0 && index < names.size() )
        AppendOneCell( out, names[ index ] );
    else
    {
        out += "channel ";
        AppendNumber( out, index );
    }
    out += '\n';
}

std::string BubbleText( const DecodeResult& result )
{
    std::string text;
    // The index written is the frame's position in `bubbles`, starting at 0.
    for( size_t i = 0; i < result.bubbles.size(); ++i )
        AppendBubbleLine( text, i, result.bubbles[ i ] );
    return text;
}

std::string TableText( const DecodeResult& result )
{
    std::string text;
    for( const standin::StoredFrameV2& record : result.table )
    {
        AppendTableHead( text, record.type, record.start, record.end );
        // Tells AppendTableField to leave out the comma before the first field.
        bool first = true;
        for( const FrameV2::Field& field : record.frame.Fields() )
        {
            AppendTableField( text, first, field.kind, field.key, field.text, field.integer, field.real );
            first = false;
        }
        AppendTableTail( text );
    }
    return text;
}

std::string MarkerText( const DecodeResult& result )
{
    std::string text;
    for( const standin::StoredMarker& marker : result.markers )
        AppendMarkerLine( text, marker, result.channelNames );
    return text;
}
