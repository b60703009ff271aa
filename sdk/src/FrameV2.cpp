// FrameV2 keeps its fields as one encoded run of bytes: kind, key length, key, value.
#include "AnalyzerResults.h"
#include "FieldCodec.h"
#include "ShortBytes.h"
#include <algorithm>
#include <cstring>

namespace
{
std::string_view TextOf( const char* text )
{
    return text == nullptr ? std::string_view() : std::string_view( text );
}
}

// The bytes are copied from whichever buffer holds them: mSpill copies itself, and the inline
// bytes are copied only when nothing has spilled. Source pointers exist only for the first
// cSourcedFields fields, two per field.
FrameV2::FrameV2( const FrameV2& other ) : mSize( other.mSize ), mCount( other.mCount ), mSpill( other.mSpill )
{
    if( mSpill.empty() && mSize > 0 )
        std::memcpy( mInline, other.mInline, mSize );
    std::copy( other.mSources, other.mSources + 2 * std::min( mCount, cSourcedFields ), mSources );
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
        std::copy( other.mSources, other.mSources + 2 * std::min( mCount, cSourcedFields ), mSources );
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
    // Worst case for one field is the kind byte, a key-length varint, the key, a value varint or
    // double, and the text. Example: key "id" with an integer needs 1 + 10 + 2 + 18 = 31 bytes.
    const size_t most = 1 + standin::cMaxVarint + key.size() + standin::cMaxValue + text.size();
    // After the first spill every later field goes to mSpill too, so the encoded fields always
    // form one contiguous run.
    char* out = mSpill.empty() && mSize + most <= cInlineBytes ? mInline + mSize : Spill( most );
    char* const begin = out;
    *out++ = char( kind );
    out = standin::WriteVarint( out, key.size() );
    standin::text::Copy( out, key.data(), key.size() );
    out = standin::WriteValue( out + key.size(), kind, text, integer, real );
    // Records the addresses of the caller's key and text for the first fields. ItemStore uses them
    // as keys for its name cache, and a null text is recorded as 0.
    if( mCount < cSourcedFields )
    {
        mSources[ 2 * mCount ] = std::uintptr_t( key.data() );
        mSources[ 2 * mCount + 1 ] = std::uintptr_t( text.data() );
    }
    // mSize grows by the bytes actually written, not by the worst case that was reserved.
    mSize += size_t( out - begin );
    ++mCount;
}

// Room past the inline buffer: every field moves to the heap, the earlier ones too.
char* FrameV2::Spill( size_t most )
{
    // The first spill copies the inline bytes written so far; after that, mInline is no longer the
    // storage.
    if( mSpill.empty() )
        mSpill.assign( mInline, mInline + mSize );
    mSpill.resize( mSize + most );
    return mSpill.data() + mSize;
}

// Decodes mCount fields in order from the start of the run, copying each key and text into owned
// strings.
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
