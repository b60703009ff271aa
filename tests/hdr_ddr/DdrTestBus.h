#pragma once
// An HDR-DDR capture at realistic rates, decoded through the stand-in host, and readable views
// of what came back: frame-type names, FrameV2 fields and export lines.
#include "DdrWaveform.h"
#include "RunDecoder.h"
#include "SdrWaveform.h"
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// A capture that begins inside HDR-DDR (starting mode HDR-DDR) with SCL low; SDR traffic
// may follow the HDR Exit on the same bus.
struct DdrTestBus
{
    explicit DdrTestBus( U64 sampleRate = 250000000, double sclHz = 12.5e6 ) : bus( sampleRate, sclHz ), ddr( bus )
    {
        bus.Set( BusWaveform::SCL, BIT_LOW );
        bus.AdvancePeriods( 2 );
    }

    DecodeResult Decode( U64 chunkSamples = 0 )
    {
        bus.AdvancePeriods( 4 );
        DecodeOptions options = TestDecodeOptions();
        options.startingMode = 1;
        options.chunkSamples = chunkSamples;
        return RunDecoder( bus.ToCapture(), options );
    }

    SdrWaveform bus;
    DdrWaveform ddr;
};

// The frame-type names of the decoded frames, in order.
inline std::vector<std::string> FrameTypes( const DecodeResult& result )
{
    std::vector<std::string> types;
    for( const auto& frame : result.table )
        types.push_back( frame.type );
    return types;
}

// A FrameV2 record as "key=value" items; bytes in decimal, texts quoted.
inline std::vector<std::string> FieldTexts( const standin::StoredFrameV2& frame )
{
    std::vector<std::string> fields;
    for( const auto& field : frame.frame.Fields() )
        fields.push_back( field.key + "=" +
                          ( field.kind == FrameV2::Field::Byte ? std::to_string( field.integer )
                                                               : "\"" + field.text + "\"" ) );
    return fields;
}

// Two decodings of one capture agree in every frame, record, bubble text and marker.
inline void ExpectSameDecode( const DecodeResult& a, const DecodeResult& b )
{
    EXPECT_EQ( a.exportText, b.exportText );
    EXPECT_EQ( a.bubbles, b.bubbles );
    ASSERT_EQ( a.table.size(), b.table.size() );
    for( size_t i = 0; i < a.table.size(); ++i )
    {
        EXPECT_EQ( a.table[ i ].type, b.table[ i ].type ) << i;
        EXPECT_EQ( a.table[ i ].start, b.table[ i ].start ) << i;
        EXPECT_EQ( a.table[ i ].end, b.table[ i ].end ) << i;
        EXPECT_EQ( FieldTexts( a.table[ i ] ), FieldTexts( b.table[ i ] ) ) << i;
    }
    ASSERT_EQ( a.markers.size(), b.markers.size() );
    for( size_t i = 0; i < a.markers.size(); ++i )
    {
        EXPECT_EQ( a.markers[ i ].sample, b.markers[ i ].sample ) << i;
        EXPECT_EQ( a.markers[ i ].kind, b.markers[ i ].kind ) << i;
        EXPECT_TRUE( a.markers[ i ].channel == b.markers[ i ].channel ) << i;
    }
}

// The export's time column for a sample (trigger at sample 0).
inline std::string ExportTime( U64 sample, U64 sampleRate )
{
    char text[ 64 ];
    const unsigned long long ns = ( sample % sampleRate ) * 1000000000ull / sampleRate;
    std::snprintf( text, sizeof text, "%llu.%09llu", (unsigned long long)( sample / sampleRate ), ns );
    return text;
}

// An export line: index, name, time, the SDR columns empty, then the six HDR-DDR columns and
// the HDR-BT columns empty.
inline std::string DdrLine( size_t index, const std::string& name, U64 sample, U64 sampleRate,
                            const std::string& preamble, const std::string& data, const std::string& parity,
                            const std::string& rw, const std::string& info, const std::string& error )
{
    return std::to_string( index ) + "," + name + "," + ExportTime( sample, sampleRate ) + ",,,,,," + preamble + "," +
           data + "," + parity + "," + rw + "," + info + "," + error + ",,,,";
}
