#include "TimeGrid.h"
#include "Capture.h"
#include <algorithm>

namespace
{
// Times stay below 10^12 s, so every value in TimeUnits stays below 10^36 (int128 holds 1.7e38).
constexpr int cMaxWholeDigits = 12;
constexpr int cMaxDigits = cMaxWholeDigits + cTimeDecimals;

struct Powers
{
    TimeUnits of[ cMaxDigits + 1 ];
    Powers()
    {
        of[ 0 ] = 1;
        for( int n = 1; n <= cMaxDigits; ++n )
            of[ n ] = of[ n - 1 ] * 10;
    }
};
const Powers cPowers;

struct Powers64
{
    U64 of[ 20 ];
    Powers64()
    {
        of[ 0 ] = 1;
        for( int n = 1; n < 20; ++n )
            of[ n ] = of[ n - 1 ] * 10;
    }
};
const Powers64 cPowers64;

TimeUnits Pow10( int n )
{
    return cPowers.of[ n ];
}

const TimeUnits cU64Limit = TimeUnits( 1 ) << 64;

TimeUnits Gcd( TimeUnits a, TimeUnits b )
{
    while( b != 0 )
    {
        // Most values of a capture fit 64 bits, where a division is far cheaper.
        if( a < cU64Limit && b < cU64Limit )
        {
            U64 x = U64( a ), y = U64( b );
            while( y != 0 )
            {
                const U64 r = x % y;
                x = y;
                y = r;
            }
            return x;
        }
        const TimeUnits r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// Rounds a / b to the nearest integer, halves up (a >= 0, b > 0).
TimeUnits RoundDiv( TimeUnits a, TimeUnits b )
{
    return ( a + b / 2 ) / b;
}


bool IsDigit( char c )
{
    return c >= '0' && c <= '9';
}
}

bool ParseDecimalTime( std::string_view text, DecimalTime& time, int unitExponent )
{
    const size_t n = text.size();
    size_t i = 0;
    bool negative = false;
    if( i < n && ( text[ i ] == '+' || text[ i ] == '-' ) )
        negative = text[ i++ ] == '-';

    // The mantissa's digits from the first nonzero one; zeros after the last nonzero digit are
    // only counted, since they say nothing about the resolution's limits. Up to 19 digits the
    // mantissa is gathered in 64 bits, which is much faster.
    U64 narrow = 0;
    TimeUnits wide = 0;
    int digits = 0, heldZeros = 0;
    int exponent = 0; // of the last digit read
    bool anyDigit = false, point = false, tooLong = false;
    for( ; i < n; ++i )
    {
        const char c = text[ i ];
        if( IsDigit( c ) )
        {
            anyDigit = true;
            if( point )
                --exponent;
            if( c == '0' )
            {
                heldZeros += digits > 0;
                continue;
            }
            const int grown = digits + heldZeros + 1;
            if( grown <= 19 )
                narrow = narrow * cPowers64.of[ heldZeros + 1 ] + U64( c - '0' );
            else if( grown <= cMaxDigits )
                // More digits than any time in range can have are refused below all the same.
                wide = ( digits <= 19 ? TimeUnits( narrow ) : wide ) * Pow10( heldZeros + 1 ) + ( c - '0' );
            else
                tooLong = true;
            digits = grown <= cMaxDigits ? grown : digits;
            heldZeros = 0;
        }
        else if( c == '.' && !point )
            point = true;
        else
            break;
    }
    if( !anyDigit )
        return false;
    if( i < n && ( text[ i ] == 'e' || text[ i ] == 'E' ) )
    {
        ++i;
        bool negativeExponent = false;
        if( i < n && ( text[ i ] == '+' || text[ i ] == '-' ) )
            negativeExponent = text[ i++ ] == '-';
        const size_t start = i;
        int value = 0;
        for( ; i < n && IsDigit( text[ i ] ); ++i )
        {
            if( i - start >= 4 )
                return false;
            value = value * 10 + ( text[ i ] - '0' );
        }
        if( i == start )
            return false;
        exponent += negativeExponent ? -value : value;
    }
    if( i != n || tooLong )
        return false;
    time.digit = std::max( exponent + unitExponent, -cTimeDecimals );
    if( digits == 0 )
    {
        time.units = 0;
        return true;
    }
    exponent += heldZeros + unitExponent;
    if( exponent < -cTimeDecimals || digits + exponent > cMaxWholeDigits )
        return false;
    const TimeUnits units = ( digits <= 19 ? TimeUnits( narrow ) : wide ) * Pow10( exponent + cTimeDecimals );
    time.units = negative ? -units : units;
    return true;
}

void GridFinder::Add( TimeUnits time )
{
    if( !mAny )
    {
        mAny = true;
        mOrigin = time < 0 ? time : 0;
        mLast = time;
        SetGcd( time < 0 ? -time : time ); // the first time and time 0 both lie on the grid
        return;
    }
    // Each time's distance from the origin is the last one's plus this difference, so the gcd
    // of the differences is that of the distances.
    Next( time, time - mLast );
}

void GridFinder::Widen( TimeUnits difference )
{
    if( difference != 0 )
        SetGcd( Gcd( mGcd, difference ) );
}

void GridFinder::StartAt( TimeUnits origin, TimeUnits time )
{
    mAny = true;
    mOrigin = origin;
    mLast = time;
    SetGcd( 0 );
}

void GridFinder::Append( const GridFinder& later )
{
    SetGcd( Gcd( mGcd, later.mGcd ) );
    mLast = later.mLast;
}

void GridFinder::SetGcd( TimeUnits gcd )
{
    mGcd = gcd;
    mShift = 0;
    mLowBits = ~U64( 0 );
    if( gcd == 0 || gcd >= cU64Limit )
        return;
    U64 odd = U64( gcd );
    mShift = __builtin_ctzll( odd );
    mLowBits = ( U64( 1 ) << mShift ) - 1;
    odd >>= mShift;
    // The inverse modulo 2^64 by Newton's iteration: each step doubles the correct bits.
    U64 inverse = odd;
    for( int i = 0; i < 5; ++i )
        inverse *= 2 - odd * inverse;
    mInverse = inverse;
    mLargest = ~U64( 0 ) / odd;
}

TimeUnits GridFinder::Step() const
{
    return Gcd( cPerSecond, mGcd );
}

GridPlacer GridPlacer::Coarsest( const GridFinder& finder )
{
    const TimeUnits step = finder.Step();
    const TimeUnits rate = cPerSecond / step;
    if( rate > 1000000000 )
        return AtRate( finder.Origin(), 1000000000 );
    GridPlacer grid;
    grid.mOrigin = finder.Origin();
    grid.mRate = U64( rate );
    grid.mStep = step;
    grid.mStep64 = step < cU64Limit ? U64( step ) : 0;
    return grid;
}

GridPlacer GridPlacer::AtRate( TimeUnits origin, U64 rate )
{
    GridPlacer grid;
    grid.mOrigin = origin;
    grid.mRate = rate;
    return grid;
}

U64 GridPlacer::TooLong()
{
    throw CaptureError( "the capture is too long for its sample rate" );
}

U64 GridPlacer::PlaceAnew( TimeUnits time )
{
    // No sample holds a time before the origin: refused, rather than wrapped to a huge one.
    if( time < mOrigin )
        throw CaptureError( "a time before the first sample" );
    const auto toSample = []( TimeUnits value ) { return value < TimeUnits( cSampleLimit ) ? U64( value ) : TooLong(); };
    U64 sample;
    if( mStep != 0 )
        sample = toSample( ( time - mOrigin ) / mStep );
    else
    {
        // d * rate can exceed int128: then split d into whole seconds and the rest, which gives
        // the same sample with a division more.
        const TimeUnits d = time - mOrigin;
        if( mRate < ( U64( 1 ) << 33 ) && d < ( TimeUnits( 1 ) << 94 ) ) // d below 5 hours
            sample = toSample( RoundDiv( d * mRate, cPerSecond ) );
        else
        {
            const TimeUnits whole = d / cPerSecond, rest = d % cPerSecond;
            sample = toSample( whole * mRate + RoundDiv( rest * mRate, cPerSecond ) );
        }
    }
    mAny = true;
    mLastTime = time;
    mLastSample = sample;
    return sample;
}

bool GridPlacer::Near( TimeUnits time, U64 sample, TimeUnits tolerance ) const
{
    const TimeUnits d = time - mOrigin;
    if( d < 0 || d >= ( TimeUnits( 1 ) << 94 ) ) // beyond 5 hours: not told
        return false;
    const TimeUnits off = d * mRate - TimeUnits( sample ) * cPerSecond;
    return ( off < 0 ? -off : off ) <= tolerance * mRate;
}

TimeUnits HalfDigit( int digit )
{
    return Pow10( std::min( std::max( digit + cTimeDecimals, 0 ), cMaxDigits ) ) / 2;
}

TimeUnits ScaledTime( U64 value, int exponent )
{
    return TimeUnits( value ) * Pow10( exponent + cTimeDecimals );
}

DecimalUnit::DecimalUnit( U64 multiplier, int decimals )
    : mMultiplier( multiplier ), mDecimals( decimals ), mUnits( TimeUnits( multiplier ) * Pow10( cTimeDecimals - decimals ) )
{
    // Below 10^12 s: count * multiplier * 10^-decimals < 10^12, every count up to the largest
    // U64 where that holds for it.
    const TimeUnits most = ( Pow10( cMaxWholeDigits + decimals ) - 1 ) / TimeUnits( multiplier );
    mMostCount = most < cU64Limit ? U64( most ) : ~U64( 0 );
}

int ExactDecimals( U64 sampleRate, int maxDecimals )
{
    for( int decimals = 0; decimals < maxDecimals; ++decimals )
        if( sampleRate != 0 && Pow10( decimals ) % sampleRate == 0 )
            return decimals;
    return maxDecimals;
}

TimeUnits SampleToSteps( U64 sample, U64 sampleRate, int decimals )
{
    return RoundDiv( TimeUnits( sample ) * Pow10( decimals ), sampleRate );
}

std::string StepsToText( TimeUnits steps, int decimals )
{
    std::string digits;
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
