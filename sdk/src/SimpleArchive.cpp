/*
 * Writes typed values as self-delimiting text entries appended in order, and reads them back in
 * the same order with their types checked. Each entry carries its payload length, so payloads may
 * hold any bytes, ';' and ':' among them. Once a read fails, every later read fails too, until
 * SetString loads a new text and resets the read position.
 */
#include "SimpleArchive.h"
#include "Texts.h"
#include <cstdint>
#include <cstring>

// Entry form: <type letter><payload length in decimal>:<payload>;
// Letters: U U64, u U32, S S64, s S32, d double (its 64 bits in hex), b bool, t text,
// c channel (device,index,type).
namespace
{
constexpr char cU64 = 'U', cU32 = 'u', cS64 = 'S', cS32 = 's', cDouble = 'd', cBool = 'b', cText = 't',
               cChannel = 'c';

std::string SignedDigits( S64 value )
{
    // Negates in unsigned arithmetic, so the lowest S64 becomes 9223372036854775808 without a
    // signed overflow.
    return value < 0 ? "-" + standin::Digits( 0 - U64( value ) ) : standin::Digits( U64( value ) );
}

// Strict: digits only, no sign, no overflow.
bool ParseUnsigned( const std::string& text, U64& value )
{
    if( text.empty() )
        return false;
    U64 result = 0;
    for( char c : text )
    {
        if( c < '0' || c > '9' )
            return false;
        const U64 digit = U64( c - '0' );
        // Rejects a digit that would pass the U64 maximum: with result 1844674407370955161, a
        // digit of 5 gives the maximum 18446744073709551615, while 6 fails, as (max - 6) / 10 is
        // 1844674407370955160.
        if( result > ( ~U64( 0 ) - digit ) / 10 )
            return false;
        result = result * 10 + digit;
    }
    value = result;
    return true;
}

bool ParseSigned( const std::string& text, S64& value )
{
    // Only a leading '-' is taken: "-" alone, "--1" and "+1" all fail in ParseUnsigned.
    const bool negative = !text.empty() && text[ 0 ] == '-';
    U64 magnitude = 0;
    if( !ParseUnsigned( negative ? text.substr( 1 ) : text, magnitude ) )
        return false;
    // A negative magnitude may reach 2^63, the lowest S64; a positive one stops at 2^63 - 1.
    if( negative ? magnitude > U64( 1 ) << 63 : magnitude > ( U64( 1 ) << 63 ) - 1 )
        return false;
    value = negative ? S64( 0 - magnitude ) : S64( magnitude );
    return true;
}

std::string Hex64( U64 value )
{
    // Always 16 lowercase digits, most significant first, which is the only form ParseHex64
    // accepts.
    std::string text( 16, '0' );
    for( int i = 15; i >= 0; --i, value >>= 4 )
        text[ size_t( i ) ] = "0123456789abcdef"[ value & 0xF ];
    return text;
}

bool ParseHex64( const std::string& text, U64& value )
{
    if( text.size() != 16 )
        return false;
    U64 result = 0;
    for( char c : text )
    {
        unsigned digit;
        if( c >= '0' && c <= '9' )
            digit = unsigned( c - '0' );
        else if( c >= 'a' && c <= 'f' )
            digit = unsigned( c - 'a' + 10 );
        else
            return false;
        result = result << 4 | digit;
    }
    value = result;
    return true;
}

bool ParseChannel( const std::string& text, Channel& channel )
{
    const size_t first = text.find( ',' );
    // Needs two commas; a third leaves a comma in the last field, which then fails to parse.
    const size_t second = first == std::string::npos ? first : text.find( ',', first + 1 );
    if( second == std::string::npos )
        return false;
    U64 device = 0, index = 0, type = 0;
    if( !ParseUnsigned( text.substr( 0, first ), device ) ||
        !ParseUnsigned( text.substr( first + 1, second - first - 1 ), index ) ||
        !ParseUnsigned( text.substr( second + 1 ), type ) || index > 0xFFFFFFFFu || type > DIGITAL_CHANNEL )
        return false;
    channel = Channel( device, U32( index ), ChannelDataType( type ) );
    return true;
}
}

SimpleArchive::SimpleArchive() = default;

SimpleArchive::~SimpleArchive() = default;

void SimpleArchive::SetString( const char* archive_string )
{
    // A null string reads as an empty archive.
    std::string text = archive_string == nullptr ? std::string() : std::string( archive_string );
    mText.swap( text );
    mReadPos = 0;
    mFailed = false;
    mLastText.clear();
}

const char* SimpleArchive::GetString()
{
    return mText.c_str();
}

bool SimpleArchive::Fail()
{
    mFailed = true;
    return false;
}

// For example the U64 42 becomes "U2:42;".
bool SimpleArchive::Put( char type, const std::string& payload )
{
    mText += type;
    mText += standin::Digits( payload.size() );
    mText += ':';
    mText += payload;
    mText += ';';
    return true;
}

bool SimpleArchive::Take( char type, std::string& payload )
{
    if( mFailed )
        return false;
    size_t pos = mReadPos;
    const size_t size = mText.size();
    if( pos >= size || mText[ pos ] != type )
        return Fail();
    ++pos;
    const size_t digits = pos;
    // At most 19 length digits are read; a longer length leaves a digit where ':' must be, and the
    // entry fails.
    while( pos < size && mText[ pos ] >= '0' && mText[ pos ] <= '9' && pos - digits < 19 )
        ++pos;
    U64 length = 0;
    if( !ParseUnsigned( mText.substr( digits, pos - digits ), length ) || pos >= size || mText[ pos ] != ':' )
        return Fail();
    ++pos;
    // Here pos is at most size, so size - pos cannot wrap; the test keeps pos + length inside the
    // text for the ';' check.
    if( length >= size - pos || mText[ pos + length ] != ';' )
        return Fail();
    payload = mText.substr( pos, length );
    // Only a whole, well-formed entry moves the read position; a failure leaves it in place and
    // sets the failure flag.
    mReadPos = pos + length + 1;
    return true;
}

bool SimpleArchive::operator<<( U64 data )
{
    return Put( cU64, standin::Digits( data ) );
}

bool SimpleArchive::operator<<( U32 data )
{
    return Put( cU32, standin::Digits( data ) );
}

bool SimpleArchive::operator<<( S64 data )
{
    return Put( cS64, SignedDigits( data ) );
}

bool SimpleArchive::operator<<( S32 data )
{
    return Put( cS32, SignedDigits( data ) );
}

bool SimpleArchive::operator<<( double data )
{
    U64 bits = 0;
    std::memcpy( &bits, &data, sizeof bits );
    return Put( cDouble, Hex64( bits ) );
}

bool SimpleArchive::operator<<( bool data )
{
    return Put( cBool, data ? "1" : "0" );
}

bool SimpleArchive::operator<<( const char* data )
{
    return Put( cText, data == nullptr ? std::string() : std::string( data ) );
}

bool SimpleArchive::operator<<( const Channel& data )
{
    return Put( cChannel, standin::Digits( data.mDeviceId ) + "," + standin::Digits( data.mChannelIndex ) + "," +
                              standin::Digits( U64( data.mDataType ) ) );
}

template <typename Accept>
bool SimpleArchive::Read( char type, Accept accept )
{
    std::string payload;
    if( !Take( type, payload ) )
        return false;
    // A payload its type rejects also fails the archive, although Take has already moved past that
    // entry.
    return accept( payload ) || Fail();
}

bool SimpleArchive::operator>>( U64& data )
{
    return Read( cU64, [ & ]( const std::string& payload ) { return ParseUnsigned( payload, data ); } );
}

bool SimpleArchive::operator>>( U32& data )
{
    return Read( cU32, [ & ]( const std::string& payload ) {
        U64 value = 0;
        // Values above 4294967295 fail rather than wrap.
        if( !ParseUnsigned( payload, value ) || value > 0xFFFFFFFFu )
            return false;
        data = U32( value );
        return true;
    } );
}

bool SimpleArchive::operator>>( S64& data )
{
    return Read( cS64, [ & ]( const std::string& payload ) { return ParseSigned( payload, data ); } );
}

bool SimpleArchive::operator>>( S32& data )
{
    return Read( cS32, [ & ]( const std::string& payload ) {
        S64 value = 0;
        if( !ParseSigned( payload, value ) || value < INT32_MIN || value > INT32_MAX )
            return false;
        data = S32( value );
        return true;
    } );
}

bool SimpleArchive::operator>>( double& data )
{
    return Read( cDouble, [ & ]( const std::string& payload ) {
        U64 bits = 0;
        if( !ParseHex64( payload, bits ) )
            return false;
        std::memcpy( &data, &bits, sizeof data );
        return true;
    } );
}

bool SimpleArchive::operator>>( bool& data )
{
    return Read( cBool, [ & ]( const std::string& payload ) {
        // Only "0" and "1" are accepted.
        if( payload != "0" && payload != "1" )
            return false;
        data = payload == "1";
        return true;
    } );
}

bool SimpleArchive::operator>>( char const*& data )
{
    return Read( cText, [ & ]( std::string& payload ) {
        // The returned pointer is into mLastText, so its text holds only until the next text read
        // or SetString.
        mLastText.swap( payload );
        data = mLastText.c_str();
        return true;
    } );
}

bool SimpleArchive::operator>>( Channel& data )
{
    return Read( cChannel, [ & ]( const std::string& payload ) { return ParseChannel( payload, data ); } );
}
