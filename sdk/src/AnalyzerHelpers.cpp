/*
 * Formats numbers and sample times as text, records assertion messages, and rescales simulation
 * sample targets between rates. Both formatters build their text in a stack TextBuffer and copy it
 * out through Put, which cuts it to fit the caller's buffer. Assertions go to one process-wide
 * list guarded by one mutex and are optionally echoed to stderr. TakeAssertions drains that list,
 * and EchoAssertions switches the echo on or off.
 */
#include "AnalyzerHelpers.h"
#include "standin/Session.h"
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// Lets AdjustSimulationTargetSample multiply two 64-bit values without losing the high bits;
// __extension__ keeps pedantic GCC and Clang builds quiet about the type.
__extension__ typedef unsigned __int128 U128;

// A number or time text built on the stack; the longest is a 64-digit binary number.
class TextBuffer
{
  public:
    void Append( char c ) { mText[ mLength++ ] = c; }
    void Append( const char* text )
    {
        while( *text != '\0' )
            Append( *text++ );
    }
    // At least `min_digits` digits.
    void AppendDigits( U64 value, unsigned base, unsigned min_digits )
    {
        // Digits come out least significant first, so they are collected here and appended in
        // reverse; 64 slots hold a full 64-bit value in base 2.
        char reversed[ 64 ];
        unsigned count = 0;
        do
        {
            reversed[ count++ ] = "0123456789ABCDEF"[ value % base ];
            value /= base;
        } while( value != 0 );
        // Pads with leading zeros: 5 in base 2 with min_digits 8 gives 00000101.
        for( ; min_digits > count; --min_digits )
            Append( '0' );
        while( count > 0 )
            Append( reversed[ --count ] );
    }
    void AppendHex( U64 value, unsigned bits )
    {
        Append( "0x" );
        // One hex digit per four bits, rounded up: 9 data bits give 0x and 3 digits.
        AppendDigits( value, 16, ( bits + 3 ) / 4 );
    }
    // Copies the text into the caller's buffer: cut to fit, always zero-terminated.
    void Put( char* result_string, U32 result_string_max_length ) const
    {
        if( result_string == nullptr || result_string_max_length == 0 )
            return;
        // Leaves room for the terminator: with a max length of 4, at most 3 characters are copied.
        const size_t length = std::min<size_t>( mLength, result_string_max_length - 1 );
        std::memcpy( result_string, mText, length );
        result_string[ length ] = '\0';
    }

  private:
    char mText[ 96 ];
    size_t mLength = 0;
};

bool Printable( U64 value )
{
    return value >= 0x20 && value <= 0x7E;
}

std::mutex& AssertionMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<std::string>& Assertions()
{
    static std::vector<std::string> assertions;
    return assertions;
}

std::atomic<bool> gEchoAssertions{ true };
}

void AnalyzerHelpers::GetNumberString( U64 number, DisplayBase display_base, U32 num_data_bits, char* result_string,
                                       U32 result_string_max_length )
{
    // Every export line and bubble text asks for numbers: the common bases are written without
    // a string of their own.
    const unsigned bits = ( num_data_bits == 0 || num_data_bits > 64 ) ? 64 : num_data_bits;
    TextBuffer text;
    // bits sets the zero padding, so binary shows at least bits digits and hex shows at least
    // (bits+3)/4.
    switch( display_base )
    {
    case Binary:
        text.Append( "0b" );
        text.AppendDigits( number, 2, bits );
        break;
    case ASCII:
        if( Printable( number ) )
            text.Append( char( number ) );
        else
            text.AppendHex( number, bits );
        break;
    case AsciiHex:
        if( Printable( number ) )
        {
            text.Append( '\'' );
            text.Append( char( number ) );
            text.Append( "' (" );
            text.AppendHex( number, bits );
            text.Append( ')' );
        }
        else
            text.AppendHex( number, bits );
        break;
    case Hexadecimal:
        text.AppendHex( number, bits );
        break;
    case Decimal:
    default:
        text.AppendDigits( number, 10, 1 );
        break;
    }
    text.Put( result_string, result_string_max_length );
}

void AnalyzerHelpers::GetTimeString( U64 sample, U64 trigger_sample, U32 sample_rate_hz, char* result_string,
                                     U32 result_string_max_length )
{
    TextBuffer text;
    if( sample_rate_hz == 0 )
    {
        text.Append( "0.000000000" );
        text.Put( result_string, result_string_max_length );
        return;
    }
    // Integer arithmetic throughout, so large sample numbers stay exact.
    const bool negative = sample < trigger_sample;
    const U64 distance = negative ? trigger_sample - sample : sample - trigger_sample;
    U64 seconds = distance / sample_rate_hz;
    const U64 remainder = distance % sample_rate_hz;
    // Rounds remainder/rate seconds to the nearest nanosecond, halves up. The rate is a U32, so
    // the remainder is below 2^32 and the product fits in U64. Rate 3, distance 2: (4000000000 +
    // 3) / 6 = 666666667.
    U64 nanoseconds = ( 2 * remainder * 1000000000ull + sample_rate_hz ) / ( 2 * U64( sample_rate_hz ) );
    // Rounding can reach a full second: rate 4000000000 with remainder 3999999999 gives
    // 999999999.75 ns, which rounds to 1000000000 and is carried into seconds here.
    if( nanoseconds == 1000000000ull )
    {
        ++seconds;
        nanoseconds = 0;
    }
    // No sign on a time that rounds to zero, so it never prints as -0.000000000.
    if( negative && ( seconds != 0 || nanoseconds != 0 ) )
        text.Append( '-' );
    text.AppendDigits( seconds, 10, 1 );
    text.Append( '.' );
    text.AppendDigits( nanoseconds, 10, 9 );
    text.Put( result_string, result_string_max_length );
}

void AnalyzerHelpers::Assert( const char* message )
{
    const std::string text = message == nullptr ? std::string() : std::string( message );
    if( gEchoAssertions.load() )
        std::fprintf( stderr, "%s\n", text.c_str() );
    // This mutex is shared with TakeAssertions, which empties the same list.
    std::lock_guard<std::mutex> lock( AssertionMutex() );
    Assertions().push_back( text );
}

U64 AnalyzerHelpers::AdjustSimulationTargetSample( U64 target_sample, U32 sample_rate, U32 simulation_sample_rate )
{
    if( sample_rate == 0 || sample_rate == simulation_sample_rate )
        return target_sample;
    // Target 1000 at 1 MHz with a 10 MHz simulation rate gives 10000; a quotient beyond U64 is
    // clamped to its maximum.
    const U128 adjusted = U128( target_sample ) * simulation_sample_rate / sample_rate;
    return adjusted > U128( ~U64( 0 ) ) ? ~U64( 0 ) : U64( adjusted );
}

namespace standin
{
std::vector<std::string> TakeAssertions()
{
    std::lock_guard<std::mutex> lock( AssertionMutex() );
    std::vector<std::string> taken;
    // The swap hands the caller every message recorded since the last take and leaves the list
    // empty.
    taken.swap( Assertions() );
    return taken;
}

void EchoAssertions( bool echo )
{
    gEchoAssertions.store( echo );
}
}
