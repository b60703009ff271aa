#include "AnalyzerHelpers.h"
#include "Texts.h"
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
__extension__ typedef unsigned __int128 U128;

// Copies the text into the caller's buffer: cut to fit, always zero-terminated.
void Put( const std::string& text, char* result_string, U32 result_string_max_length )
{
    if( result_string == nullptr || result_string_max_length == 0 )
        return;
    const size_t length = std::min<size_t>( text.size(), result_string_max_length - 1 );
    std::memcpy( result_string, text.data(), length );
    result_string[ length ] = '\0';
}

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
    const unsigned bits = ( num_data_bits == 0 || num_data_bits > 64 ) ? 64 : num_data_bits;
    const std::string hex = "0x" + standin::Digits( number, 16, ( bits + 3 ) / 4 );
    std::string text;
    switch( display_base )
    {
    case Binary:
        text = "0b" + standin::Digits( number, 2, bits );
        break;
    case Hexadecimal:
        text = hex;
        break;
    case ASCII:
        text = Printable( number ) ? std::string( 1, char( number ) ) : hex;
        break;
    case AsciiHex:
        text = Printable( number ) ? "'" + std::string( 1, char( number ) ) + "' (" + hex + ")" : hex;
        break;
    case Decimal:
    default:
        text = standin::Digits( number, 10, 1 );
        break;
    }
    Put( text, result_string, result_string_max_length );
}

void AnalyzerHelpers::GetTimeString( U64 sample, U64 trigger_sample, U32 sample_rate_hz, char* result_string,
                                     U32 result_string_max_length )
{
    if( sample_rate_hz == 0 )
    {
        Put( "0.000000000", result_string, result_string_max_length );
        return;
    }
    // Integer arithmetic throughout, so large sample numbers stay exact.
    const bool negative = sample < trigger_sample;
    const U64 distance = negative ? trigger_sample - sample : sample - trigger_sample;
    U64 seconds = distance / sample_rate_hz;
    const U64 remainder = distance % sample_rate_hz;
    U64 nanoseconds = ( 2 * remainder * 1000000000ull + sample_rate_hz ) / ( 2 * U64( sample_rate_hz ) );
    if( nanoseconds == 1000000000ull )
    {
        ++seconds;
        nanoseconds = 0;
    }
    const bool showSign = negative && ( seconds != 0 || nanoseconds != 0 );
    Put( ( showSign ? "-" : "" ) + standin::Digits( seconds, 10, 1 ) + "." + standin::Digits( nanoseconds, 10, 9 ), result_string,
         result_string_max_length );
}

void AnalyzerHelpers::Assert( const char* message )
{
    const std::string text = message == nullptr ? std::string() : std::string( message );
    if( gEchoAssertions.load() )
        std::fprintf( stderr, "%s\n", text.c_str() );
    std::lock_guard<std::mutex> lock( AssertionMutex() );
    Assertions().push_back( text );
}

U64 AnalyzerHelpers::AdjustSimulationTargetSample( U64 target_sample, U32 sample_rate, U32 simulation_sample_rate )
{
    if( sample_rate == 0 || sample_rate == simulation_sample_rate )
        return target_sample;
    const U128 adjusted = U128( target_sample ) * simulation_sample_rate / sample_rate;
    return adjusted > U128( ~U64( 0 ) ) ? ~U64( 0 ) : U64( adjusted );
}

namespace standin
{
std::vector<std::string> TakeAssertions()
{
    std::lock_guard<std::mutex> lock( AssertionMutex() );
    std::vector<std::string> taken;
    taken.swap( Assertions() );
    return taken;
}

void EchoAssertions( bool echo )
{
    gEchoAssertions.store( echo );
}
}
