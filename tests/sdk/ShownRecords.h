#pragma once
// FrameV2 records as comparable lines, for the results' tests.
#include "TestAnalyzer.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// A field in one comparable line; doubles by their bits, so NaN and -0.0 compare too.
inline std::string Shown( FrameV2::Field::Kind kind, std::string_view key, std::string_view text, S64 integer, double real )
{
    U64 bits;
    std::memcpy( &bits, &real, sizeof bits );
    return std::to_string( int( kind ) ) + ":" + std::string( key ) + "=" + std::string( text ) + "/" +
           std::to_string( integer ) + "/" + std::to_string( bits ) + ";";
}

inline std::string Shown( const std::string& type, U64 start, U64 end, const FrameV2& frame )
{
    std::string text = type + "|" + std::to_string( start ) + "|" + std::to_string( end ) + "|";
    for( const FrameV2::Field& field : frame.Fields() )
        text += Shown( field.kind, field.key, field.text, field.integer, field.real );
    return text;
}

inline std::string Shown( const standin::FrameV2View& record )
{
    std::string text =
        std::string( record.type ) + "|" + std::to_string( record.start ) + "|" + std::to_string( record.end ) + "|";
    for( size_t i = 0; i < record.FieldCount(); ++i )
    {
        const standin::FieldView& field = record.FieldAt( i );
        text += Shown( field.kind, field.key, field.text, field.integer, field.real );
    }
    return text;
}

// Every committed record read back is the expected one at its index.
inline void ExpectRecords( PlainResults& results, const std::vector<std::string>& expected )
{
    std::vector<std::string> read;
    results.HostVisitFramesV2( 0, results.HostFrameV2Count(),
                               [ & ]( const standin::FrameV2View& record ) { read.push_back( Shown( record ) ); } );
    ASSERT_EQ( read.size(), expected.size() );
    for( size_t i = 0; i < read.size(); ++i )
        ASSERT_EQ( read[ i ], expected[ i ] ) << "record " << i;
}
