// FrameV2 keeps its fields as one encoded run of bytes: kind, key length, key, value.
#include "AnalyzerResults.h"
#include "FieldCodec.h"
#include <cstring>

namespace
{
std::string_view TextOf( const char* text )
{
    return text == nullptr ? std::string_view() : std::string_view( text );
}
}

FrameV2::FrameV2( const FrameV2& other ) : mSize( other.mSize ), mCount( other.mCount ), mSpill( other.mSpill )
{
    if( mSpill.empty() && mSize > 0 )
        std::memcpy( mInline, other.mInline, mSize );
}

FrameV2& FrameV2::operator=( const FrameV2& other )
{
    if( this != &other )
    {
        mSize = other.mSize;
        mCount = other.mCount;
        mSpill = other.mSpill;
        if( mSpill.empty() && mSize > 0 )
            std::memcpy( mInline, other.mInline, mSize );
    }
    return *this;
}

void FrameV2::AddString( const char* key, const char* value )
{
    Append( Field::String, TextOf( key ), TextOf( value ), 0, 0.0 );
}

void FrameV2::AddByte( const char* key, U8 value )
{
    Append( Field::Byte, TextOf( key ), std::string_view(), value, 0.0 );
}

void FrameV2::AddInteger( const char* key, S64 value )
{
    Append( Field::Integer, TextOf( key ), std::string_view(), value, 0.0 );
}

void FrameV2::AddBoolean( const char* key, bool value )
{
    Append( Field::Boolean, TextOf( key ), std::string_view(), value ? 1 : 0, 0.0 );
}

void FrameV2::AddDouble( const char* key, double value )
{
    Append( Field::Double, TextOf( key ), std::string_view(), 0, value );
}

void FrameV2::Append( Field::Kind kind, std::string_view key, std::string_view text, S64 integer, double real )
{
    const size_t most = 1 + standin::cMaxVarint + key.size() + standin::cMaxValue + text.size();
    char* out;
    if( mSpill.empty() && mSize + most <= cInlineBytes )
        out = mInline + mSize;
    else
    {
        if( mSpill.empty() )
            mSpill.assign( mInline, mInline + mSize );
        mSpill.resize( mSize + most );
        out = mSpill.data() + mSize;
    }
    char* const begin = out;
    *out++ = char( kind );
    out = standin::WriteVarint( out, key.size() );
    if( !key.empty() )
        std::memcpy( out, key.data(), key.size() );
    out = standin::WriteValue( out + key.size(), kind, text, integer, real );
    mSize += size_t( out - begin );
    ++mCount;
}

std::vector<FrameV2::Field> FrameV2::Fields() const
{
    std::vector<Field> fields;
    fields.reserve( mCount );
    const char* in = Bytes();
    for( size_t i = 0; i < mCount; ++i )
    {
        standin::FieldView view;
        in = standin::ReadFrameField( in, view );
        fields.push_back( Field{ view.kind, std::string( view.key ), std::string( view.text ), view.integer, view.real } );
    }
    return fields;
}
