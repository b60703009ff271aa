#pragma once
// Decoding SDR waveforms through the stand-in host, and reading back what the plug-in made.
#include "RunDecoder.h"
#include "SdrWaveform.h"
#include <AnalyzerHelpers.h>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

struct SdrSettings
{
    double readHeader = 0; // 0 presume IBI, 1 presume I2C read, 2 presume I3C read
    double addressDisplay = 0;
    double version = 2;
};

inline DecodeResult DecodeSdr( const SdrWaveform& wave, const SdrSettings& settings = SdrSettings() )
{
    DecodeOptions options = TestDecodeOptions();
    options.readHeader = settings.readHeader;
    options.addressDisplay = settings.addressDisplay;
    options.i3cVersion = settings.version;
    return RunDecoder( wave.ToCapture(), options );
}

// An idle bus at 12.5 MHz SCL sampled at 100 MHz, then 0x7E/W, a repeated START and a read
// header: a private read opened as I3C requires it, whatever the S+Addr/R handling.
inline SdrWaveform OpenPrivateRead( U8 address )
{
    SdrWaveform wave( 100000000, 12.5e6 );
    wave.Idle();
    wave.Start();
    wave.Address( 0x7E, false );
    wave.Start();
    wave.Address( address, true );
    return wave;
}

// The FrameV2 type names, in commit order.
inline std::vector<std::string> TypeNames( const DecodeResult& result )
{
    std::vector<std::string> names;
    for( const auto& frame : result.table )
        names.push_back( frame.type );
    return names;
}

// A FrameV2 record's fields as key and text; bytes as the host's hexadecimal text.
inline std::vector<std::pair<std::string, std::string>> Fields( const standin::StoredFrameV2& frame )
{
    std::vector<std::pair<std::string, std::string>> fields;
    for( const auto& field : frame.frame.Fields() )
    {
        if( field.kind == FrameV2::Field::Byte )
        {
            char text[ 64 ];
            AnalyzerHelpers::GetNumberString( U64( field.integer ), Hexadecimal, 8, text, sizeof text );
            fields.emplace_back( field.key, text );
        }
        else
            fields.emplace_back( field.key, field.text );
    }
    return fields;
}

// The host's texts of numbers and times, as the plug-in is to write them.
inline std::string Hex( U64 value, U32 bits = 8 )
{
    char text[ 64 ];
    AnalyzerHelpers::GetNumberString( value, Hexadecimal, bits, text, sizeof text );
    return text;
}
inline std::string TimeText( U64 sample, U64 sampleRate )
{
    char text[ 64 ];
    AnalyzerHelpers::GetTimeString( sample, 0, U32( sampleRate ), text, sizeof text );
    return text;
}

// Markers of one kind, in order, as their samples.
inline std::vector<U64> MarkerSamples( const DecodeResult& result, int kind )
{
    std::vector<U64> samples;
    for( const auto& marker : result.markers )
        if( marker.kind == kind )
            samples.push_back( marker.sample );
    return samples;
}

// Every marker sits on its line: the bit arrows and the undersampling X on SCL, START, STOP,
// the CCC error X and the abort square on SDA.
inline void ExpectMarkersOnTheirLines( const DecodeResult& result )
{
    for( const auto& marker : result.markers )
    {
        const U32 index = marker.channel.mChannelIndex;
        ASSERT_LT( index, result.channelNames.size() );
        const bool onScl = marker.kind == AnalyzerResults::UpArrow || marker.kind == AnalyzerResults::ErrorX;
        EXPECT_EQ( result.channelNames[ index ], onScl ? "SCL" : "SDA" ) << "kind " << marker.kind << " at " << marker.sample;
    }
}

// Export lines without the header.
inline std::vector<std::string> FrameLines( const DecodeResult& result )
{
    std::vector<std::string> lines = ExportLines( result );
    if( !lines.empty() )
        lines.erase( lines.begin() );
    return lines;
}

// The tail of an export line after the common columns of one frame index, type and time.
inline std::string SdrColumns( const std::string& tBit, const std::string& rw, const std::string& parity,
                               const std::string& data, const std::string& info )
{
    return tBit + "," + rw + "," + parity + "," + data + "," + info + ",,,,,,,,,,";
}
