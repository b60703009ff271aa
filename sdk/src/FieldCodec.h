#pragma once
// Byte encodings shared by FrameV2's own buffer and the result store: LEB128 varints, zigzag
// for signed deltas, and one FrameV2 field value. Writers are given room for the worst case.
#include "AnalyzerResults.h"
#include "ShortBytes.h"
#include <cstring>
#include <string_view>

namespace standin
{
// Bytes a varint of a U64 may take.
constexpr size_t cMaxVarint = 10;
// Bytes a field value other than a string's text may take.
constexpr size_t cMaxValue = cMaxVarint + sizeof( double );

inline char* WriteVarint( char* out, U64 value )
{
    while( value >= 0x80 )
    {
        *out++ = char( value | 0x80 );
        value >>= 7;
    }
    *out++ = char( value );
    return out;
}

inline const char* ReadVarint( const char* in, U64& value )
{
    // Most are one byte: lengths, ids, small deltas.
    if( U8( *in ) < 0x80 )
    {
        value = U8( *in );
        return in + 1;
    }
    U64 result = 0;
    unsigned shift = 0;
    U8 byte;
    do
    {
        byte = U8( *in++ );
        result |= U64( byte & 0x7F ) << shift;
        shift += 7;
    } while( ( byte & 0x80 ) != 0 && shift < 64 );
    value = result;
    return in;
}

inline U64 Zigzag( S64 value )
{
    return ( U64( value ) << 1 ) ^ U64( value >> 63 );
}

inline S64 Unzigzag( U64 value )
{
    return S64( value >> 1 ) ^ -S64( value & 1 );
}

// The value of a field; its kind and key are written by the caller.
inline char* WriteValue( char* out, FrameV2::Field::Kind kind, std::string_view text, S64 integer, double real )
{
    switch( kind )
    {
    case FrameV2::Field::String:
        out = WriteVarint( out, text.size() );
        text::Copy( out, text.data(), text.size() );
        return out + text.size();
    case FrameV2::Field::Byte:
    case FrameV2::Field::Boolean:
        *out = char( integer );
        return out + 1;
    case FrameV2::Field::Double:
        std::memcpy( out, &real, sizeof real );
        return out + sizeof real;
    default:
        return WriteVarint( out, Zigzag( integer ) );
    }
}

inline const char* ReadValue( const char* in, FieldView& field )
{
    field.text = std::string_view();
    field.integer = 0;
    field.real = 0.0;
    switch( field.kind )
    {
    case FrameV2::Field::String:
    {
        U64 size;
        in = ReadVarint( in, size );
        field.text = std::string_view( in, size_t( size ) );
        return in + size;
    }
    case FrameV2::Field::Byte:
        field.integer = U8( *in );
        return in + 1;
    case FrameV2::Field::Boolean:
        field.integer = *in != 0 ? 1 : 0;
        return in + 1;
    case FrameV2::Field::Double:
        std::memcpy( &field.real, in, sizeof field.real );
        return in + sizeof field.real;
    default:
    {
        U64 zigzag;
        in = ReadVarint( in, zigzag );
        field.integer = Unzigzag( zigzag );
        return in;
    }
    }
}

// One field as FrameV2 holds it: kind, key length, key, value.
inline const char* ReadFrameField( const char* in, FieldView& field )
{
    field.kind = FrameV2::Field::Kind( U8( *in++ ) );
    U64 keySize;
    in = ReadVarint( in, keySize );
    field.key = std::string_view( in, size_t( keySize ) );
    return ReadValue( in + keySize, field );
}

// The key of the field at `in`, past its value without decoding it: for walks that look at keys only.
inline const char* ReadFrameKey( const char* in, std::string_view& key )
{
    const auto kind = FrameV2::Field::Kind( U8( *in++ ) );
    U64 size;
    in = ReadVarint( in, size );
    key = std::string_view( in, size_t( size ) );
    in += size;
    switch( kind )
    {
    case FrameV2::Field::String:
        in = ReadVarint( in, size );
        return in + size;
    case FrameV2::Field::Byte:
    case FrameV2::Field::Boolean:
        return in + 1;
    case FrameV2::Field::Double:
        return in + sizeof( double );
    default:
        return ReadVarint( in, size );
    }
}
}
