/*
 * Turns decimal timestamps into sample numbers without floating point. Times are parsed into
 * integer TimeUnits of 10^-cTimeDecimals seconds. They are then placed on a sample grid whose rate
 * is either given or the coarsest whole-hertz rate on which every time falls exactly, capped at 1
 * GHz. Limiting times to 12 whole-second digits keeps products inside TimeUnits. The reverse path
 * turns sample numbers into fixed-point decimal text, with the fewest decimals that show a rate's
 * sample period exactly.
 */
#include "TimeGrid.h"
#include "Capture.h"
#include <algorithm>
#include <cctype>

namespace
{
// Times stay below 10^12 s, so every value in TimeUnits stays below 10^36 (int128 holds 1.7e38).
constexpr int cMaxWholeDigits = 12;

TimeUnits Pow10( int n )
{
    TimeUnits value = 1;
    while( n-- > 0 )
        value *= 10;
    return value;
}

// The first value past the 12-digit bound; ScaledDecimalTime rejects products at or above it.
const TimeUnits cLimit = Pow10( cMaxWholeDigits + cTimeDecimals );

TimeUnits Gcd( TimeUnits a, TimeUnits b )
{
    while( b != 0 )
    {
        const TimeUnits r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// Rounds a / b to the nearest integer, halves up (a >= 0, b > 0).
TimeUnits RoundDiv( TimeUnits a, TimeUnits b )
{
    // Example: 7 / 2 gives (7 + 1) / 2 = 4, and 5 / 3 gives (5 + 1) / 3 = 2.
    return ( a + b / 2 ) / b;
}

U64 ToSample( TimeUnits value )
{
    // Keep well inside U64 so that the host may add to a sample number without overflow.
    if( value >= ( TimeUnits( 1 ) << 62 ) )
        throw CaptureError( "the capture is too long for its sample rate" );
    return static_cast<U64>( value );
}
}

bool ParseDecimalTime( const std::string& text, DecimalTime& time )
{
    size_t i = 0;
    bool negative = false;
    if( i < text.size() && ( text[ i ] == '+' || text[ i ] == '-' ) )
        negative = text[ i++ ] == '-';

    std::string digits; // every digit of the mantissa, leading zeros dropped
    int exponent = 0;   // of the last digit
    bool anyDigit = false, point = false;
    for( ; i < text.size(); ++i )
    {
        const char c = text[ i ];
        if( std::isdigit( static_cast<unsigned char>( c ) ) )
        {
            anyDigit = true;
            // Dropped leading zeros still count as digits, so "0" and "0.000" parse, as zero.
            if( !( digits.empty() && c == '0' ) )
                digits += c;
            // Example: "12.5" gives the digits 125 and the exponent -1.
            if( point )
                --exponent;
        }
        else if( c == '.' && !point )
            point = true;
        else
            break;
    }
    if( !anyDigit )
        return false;
    if( i < text.size() && ( text[ i ] == 'e' || text[ i ] == 'E' ) )
    {
        ++i;
        bool negativeExponent = false;
        if( i < text.size() && ( text[ i ] == '+' || text[ i ] == '-' ) )
            negativeExponent = text[ i++ ] == '-';
        const size_t start = i;
        int value = 0;
        for( ; i < text.size() && std::isdigit( static_cast<unsigned char>( text[ i ] ) ); ++i )
        {
            // More than four exponent digits fails, which keeps value well inside int.
            if( i - start >= 4 )
                return false;
            value = value * 10 + ( text[ i ] - '0' );
        }
        if( i == start )
            return false;
        exponent += negativeExponent ? -value : value;
    }
    // Anything left after the number, a space included, fails the parse.
    if( i != text.size() )
        return false;

    // Trailing zeros say nothing about the resolution's limits; drop them.
    while( !digits.empty() && digits.back() == '0' )
    {
        digits.pop_back();
        ++exponent;
    }
    if( digits.empty() )
    {
        time.units = 0;
        return true;
    }
    // Example: "1.5e3" gives the digits 15 and the exponent 2, four whole digits, so units becomes
    // 15 * 10^(2 + cTimeDecimals).
    if( exponent < -cTimeDecimals || int( digits.size() ) + exponent > cMaxWholeDigits )
        return false;
    TimeUnits units = 0;
    for( char c : digits )
        units = units * 10 + ( c - '0' );
    units *= Pow10( exponent + cTimeDecimals );
    time.units = negative ? -units : units;
    return true;
}

bool ScaledDecimalTime( U64 count, U64 multiplier, int decimals, DecimalTime& time )
{
    if( decimals < 0 || decimals > cTimeDecimals )
        return false;
    const TimeUnits product = TimeUnits( count ) * multiplier; // below 2^64 * 2^64 / 2
    const TimeUnits scale = Pow10( cTimeDecimals - decimals );
    // Comparing with cLimit / scale keeps the multiplication below from overflowing.
    if( product >= cLimit / scale )
        return false;
    time.units = product * scale;
    return true;
}

SampleGrid PlaceOnGrid( const std::vector<DecimalTime>& times, U64 sampleRate )
{
    SampleGrid grid;
    if( times.empty() )
    {
        grid.sampleRate = sampleRate;
        return grid;
    }
    // A negative first time becomes the origin; otherwise time 0 is the origin and the trigger
    // sample is 0.
    const TimeUnits origin = times.front().units < 0 ? times.front().units : 0;
    const TimeUnits perSecond = Pow10( cTimeDecimals );
    grid.samples.reserve( times.size() );

    if( sampleRate == 0 )
    {
        TimeUnits differences = -origin; // time 0 lies on the grid too
        for( const DecimalTime& time : times )
            differences = Gcd( time.units - origin, differences );
        // The largest step dividing every time whose rate is a whole number of hertz.
        const TimeUnits step = Gcd( perSecond, differences );
        // Example: times 0, 0.25 s and 0.5 s share a step of 0.25 s, so the rate is 4 Hz and they
        // land on samples 0, 1 and 2. If every time is 0, the step is one second and the rate 1
        // Hz.
        const TimeUnits rate = perSecond / step;
        if( rate <= 1000000000 )
        {
            grid.sampleRate = static_cast<U64>( rate );
            for( const DecimalTime& time : times )
                grid.samples.push_back( ToSample( ( time.units - origin ) / step ) );
            grid.triggerSample = ToSample( -origin / step );
            return grid;
        }
        // Times needing a finer grid are rounded onto 1 GHz instead.
        sampleRate = 1000000000;
    }

    grid.sampleRate = sampleRate;
    // d * rate can exceed int128; split d into whole seconds and the rest.
    auto place = [ & ]( TimeUnits d ) {
        const TimeUnits whole = d / perSecond, rest = d % perSecond;
        // Example at 3 Hz: 1.5 s gives 1 * 3 plus RoundDiv(0.5 s * 3, 1 s) = 2, so sample 5.
        return ToSample( whole * sampleRate + RoundDiv( rest * sampleRate, perSecond ) );
    };
    for( const DecimalTime& time : times )
        grid.samples.push_back( place( time.units - origin ) );
    grid.triggerSample = place( -origin );
    return grid;
}

int ExactDecimals( U64 sampleRate, int maxDecimals )
{
    // The fewest decimals whose power of ten is a multiple of the rate: 250 Hz gets 3 (a 0.004 s
    // period), while 3 Hz matches none and gets maxDecimals, as does a rate of 0.
    for( int decimals = 0; decimals < maxDecimals; ++decimals )
        if( sampleRate != 0 && Pow10( decimals ) % sampleRate == 0 )
            return decimals;
    return maxDecimals;
}

TimeUnits SampleToSteps( U64 sample, U64 sampleRate, int decimals )
{
    // Example: sample 5 at 250 Hz with 3 decimals gives 5 * 1000 / 250 = 20 steps.
    return RoundDiv( TimeUnits( sample ) * Pow10( decimals ), sampleRate );
}

std::string StepsToText( TimeUnits steps, int decimals )
{
    std::string digits;
    // Digits are built least significant first, then padded so that one digit stands before the
    // point: 20 steps with 3 decimals becomes "0.020".
    do
    {
        digits += char( '0' + int( steps % 10 ) );
        steps /= 10;
    } while( steps != 0 );
    while( int( digits.size() ) <= decimals )
        digits += '0';
    std::reverse( digits.begin(), digits.end() );
    if( decimals > 0 )
        digits.insert( digits.size() - size_t( decimals ), "." );
    return digits;
}
