#pragma once
// CCC traffic on an SDR bus and what each committed frame must show: its type, its bubble
// texts, its FrameV2 fields and its export line, all from one description per frame.
#include "../sdr/SdrDecode.h"
#include "CCCNamedCodes.h"
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace ccctest
{
const U64 cSampleRate = 200000000; // 200 MS/s
const double cScl = 12500000;      // 12.5 MHz push-pull SDR
const char* const cClock = "12.500000";

// START, the broadcast header and a command code.
inline SdrWaveform Command( U8 code )
{
    SdrWaveform wave( cSampleRate, cScl );
    wave.Idle();
    wave.Start();
    wave.Address( 0x7E, false );
    wave.Write( code );
    return wave;
}

// A STOP as a controller makes it: from a clock-low phase, whatever the ninth bit left on SDA.
inline void StopBus( SdrWaveform& wave )
{
    if( wave.Level( BusWaveform::SCL ) == BIT_HIGH )
    {
        wave.Set( BusWaveform::SCL, BIT_LOW );
        wave.AdvancePeriods( 0.5 );
    }
    wave.Stop();
    wave.Idle();
}

inline DecodeResult DecodeAs( const SdrWaveform& wave, Version version = V1_1_1 )
{
    SdrSettings settings;
    settings.version = version;
    return DecodeSdr( wave, settings );
}

// The host's base-two text of a byte.
inline std::string Bits( U8 value )
{
    char text[ 64 ];
    AnalyzerHelpers::GetNumberString( value, Binary, 8, text, sizeof text );
    return text;
}
// "[0x0B]": a byte as the bubbles show it.
inline std::string V( U8 value )
{
    return "[" + Hex( value ) + "]";
}
// "[0x50]": a 7-bit address as the bubbles show it.
inline std::string A7( U8 address )
{
    return "[" + Hex( address, 7 ) + "]";
}

enum class Role
{
    None,
    AckNack,
    EndOfData,
    Parity
};

// One committed frame as it must appear; without export columns only its type is checked.
struct Expected
{
    std::string type;
    std::vector<std::string> bubbles;
    std::vector<std::pair<std::string, std::string>> fields;
    std::string columns; // the export columns after the time
};

// START, R-START and STOP frames carry no texts and no fields.
inline Expected Condition( const std::string& type )
{
    return { type, {}, {}, SdrColumns( "", "", "", "", "" ) };
}
// A frame checked by its type alone (the "CCC CMD" frame, checked with the command texts).
inline Expected TypeOnly( const std::string& type )
{
    return { type, {}, {}, "" };
}

// A byte frame with 7-bit address display: its fields and export columns follow from its type,
// byte, ninth-bit role and ninth bit; Info is the longest bubble.
inline Expected Byte( const std::string& type, U8 byte, Role role, bool tBit, std::vector<std::string> bubbles )
{
    const bool address = type == "ADDRESS" || type == "I3C BC ADDR";
    Expected expected{ type, std::move( bubbles ), {}, "" };
    const std::string info = expected.bubbles.back();
    std::string word, parity;
    switch( role )
    {
    case Role::None:
        break;
    case Role::AckNack:
        word = tBit ? "NACK" : "ACK";
        break;
    case Role::EndOfData:
        word = tBit ? "nEOD" : "EOD";
        break;
    case Role::Parity:
        word = tBit ? "EVEN" : "ODD";
        parity = tBit == bool( SdrWaveform::OddParityBit( byte ) ) ? "OK" : "ERROR";
        expected.fields.emplace_back( "Parity", parity );
        break;
    }
    if( !word.empty() )
        expected.fields.emplace_back( "T-Bit", word );
    expected.fields.emplace_back( "Data", Hex( byte ) );
    const std::string rw = address ? ( byte & 1 ? "R" : "W" ) : "";
    if( address )
        expected.fields.emplace_back( "Address", Hex( byte >> 1 ) );
    expected.fields.emplace_back( "Clock Freq. (MHz)", cClock );
    if( address )
        expected.fields.emplace_back( "W/R", rw );
    expected.fields.emplace_back( "Info", info );
    expected.columns = SdrColumns( word, rw, parity, Hex( address ? byte >> 1 : byte ), info );
    return expected;
}

// The target address of a direct command (or one the SDR machine decodes).
inline Expected Target( U8 address, bool read, bool ack = true )
{
    const std::string a = A7( address ), rw = read ? "R" : "W", word = ack ? "ACK" : "NACK";
    return Byte( "ADDRESS", U8( address << 1 | ( read ? 1 : 0 ) ), Role::AckNack, !ack,
                 { Hex( address, 7 ), "A" + a, "TRG ADDR " + a + " + " + word,
                   "Target Address " + a + " " + rw + " + " + word } );
}

// The broadcast address 0x7E.
inline Expected Broadcast( bool read, bool ack = true )
{
    const std::string a = A7( 0x7E ), rw = read ? "R" : "W", word = ack ? "ACK" : "NACK";
    return Byte( "I3C BC ADDR", U8( 0xFC | ( read ? 1 : 0 ) ), Role::AckNack, !ack,
                 { Hex( 0x7E, 7 ), "I3C" + a, "I3C BC " + a + " + " + word,
                   "I3C Broadcast " + a + " " + rw + " + " + word } );
}

// The frames up to the code of a command sent with the write bit.
inline std::vector<Expected> CommandHeader()
{
    return { Condition( "START" ), Broadcast( false ), TypeOnly( "CCC CMD" ) };
}

// Every frame, in order, against its description; the export line as the export writes it.
inline void ExpectFrames( const DecodeResult& result, const std::vector<Expected>& frames )
{
    std::vector<std::string> types;
    for( const Expected& frame : frames )
        types.push_back( frame.type );
    ASSERT_EQ( TypeNames( result ), types );
    const std::vector<std::string> lines = FrameLines( result );
    ASSERT_EQ( lines.size(), frames.size() );
    for( size_t i = 0; i < frames.size(); ++i )
    {
        const Expected& frame = frames[ i ];
        if( frame.columns.empty() )
            continue;
        SCOPED_TRACE( "frame " + std::to_string( i ) + " " + frame.type );
        EXPECT_EQ( result.bubbles[ i ], frame.bubbles );
        EXPECT_EQ( Fields( result.table[ i ] ), frame.fields );
        const U64 start = U64( result.frames[ i ].mStartingSampleInclusive );
        EXPECT_EQ( lines[ i ], std::to_string( i ) + "," + frame.type + "," + TimeText( start, cSampleRate ) + "," +
                                   frame.columns );
    }
}

// A command that breaks: one X marker at the event passed last, the frames committed so far,
// and the SDR machine decoding the rest from its idle state.
struct BrokenCase
{
    const char* name;
    U8 code;
    std::function<void( SdrWaveform& )> traffic; // after the code, up to the STOP
    std::vector<std::string> typesAfterCode;
    size_t markedFrame; // the frame that starts at the X; 0: the X lies within the traffic
};

inline void ExpectBroken( const BrokenCase& c, Version version = V1_1_1 )
{
    SCOPED_TRACE( c.name );
    SdrWaveform wave = Command( c.code );
    const U64 afterCode = wave.LastSclRise();
    c.traffic( wave );
    const U64 end = wave.LastSclRise();
    StopBus( wave );
    const DecodeResult result = DecodeAs( wave, version );

    std::vector<std::string> types{ "START", "I3C BC ADDR", "CCC CMD" };
    types.insert( types.end(), c.typesAfterCode.begin(), c.typesAfterCode.end() );
    ASSERT_EQ( TypeNames( result ), types );
    const std::vector<U64> errors = MarkerSamples( result, AnalyzerResults::X );
    ASSERT_EQ( errors.size(), 1u );
    if( c.markedFrame )
    {
        EXPECT_EQ( errors[ 0 ], U64( result.frames[ c.markedFrame ].mStartingSampleInclusive ) );
    }
    else
    {
        EXPECT_GT( errors[ 0 ], afterCode );
        EXPECT_LE( errors[ 0 ], end );
    }
}

// A command refused at an SDA pattern that follows `wave`: the frame types of the whole bus
// after `rest`, and one X marker, within the pattern.
inline void ExpectMarkedPattern( SdrWaveform wave, void ( SdrWaveform::*pattern )(),
                                 const std::function<void( SdrWaveform& )>& rest,
                                 const std::vector<std::string>& types )
{
    const U64 before = wave.LastSclRise();
    ( wave.*pattern )();
    const U64 patternEnd = wave.LastSclRise();
    rest( wave );
    StopBus( wave );
    const DecodeResult result = DecodeAs( wave );

    EXPECT_EQ( TypeNames( result ), types );
    const std::vector<U64> errors = MarkerSamples( result, AnalyzerResults::X );
    ASSERT_EQ( errors.size(), 1u );
    EXPECT_GT( errors[ 0 ], before );
    EXPECT_LT( errors[ 0 ], patternEnd );
}

// A frame by its type and its Info field ("" for frames without one).
typedef std::pair<std::string, std::string> Shown;
typedef std::vector<Shown> CommandFrames;

inline Shown ShownOf( const standin::StoredFrameV2& frame )
{
    std::string info;
    for( const auto& field : frame.frame.Fields() )
        if( field.key == "Info" )
            info = field.text;
    return { frame.type, info };
}

// Every command whose long name is in `names`: its "CCC CMD" frame and what follows up to the STOP.
inline std::vector<CommandFrames> CommandsOf( const DecodeResult& result, const std::vector<std::string>& names )
{
    std::vector<CommandFrames> commands;
    for( size_t i = 0; i < result.table.size(); ++i )
    {
        const Shown code = ShownOf( result.table[ i ] );
        if( code.first != "CCC CMD" || std::find( names.begin(), names.end(), code.second ) == names.end() )
            continue;
        CommandFrames command{ code };
        for( size_t j = i + 1; j < result.table.size() && command.back().first != "STOP"; ++j )
            command.push_back( ShownOf( result.table[ j ] ) );
        commands.push_back( command );
    }
    return commands;
}
}
