/*
 * Turns fuzzer bytes into a capture with decode options, and a capture with seed settings back
 * into such bytes. Four header bytes set the options, the sample rate, the quarter period, the
 * initial levels, the trigger and the delivery size. Each following step byte advances time by a
 * spacing chosen by its top three bits, then toggles the lines its low five bits mark.
 * EncodeFuzzInput groups transitions by sample and writes each gap in the first form that fits,
 * trying the one-byte form, then two bytes, then five.
 */
#include "FuzzInput.h"
#include "CaptureBuilder.h"
#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>

namespace
{
// Indexed by choices / 9 % 8; EncodeFuzzInput accepts only these rates.
const U64 cSampleRates[ 8 ] = { 100000000, 50000000, 25000000, 10000000, 500000000, 1000000000, 2000000, 200000000 };
// Deliveries per capture, picked by the timing byte's top two bits.
const U64 cPieces[ 4 ] = { 1, 2, 7, 64 };
const int cLineCount = 5; // SCL, SDA, SDA1..SDA3
// Spacing kinds in a step byte's top three bits: 0 to 3 advance 1 to 4 quarters, 4 advances a
// following byte of quarters, 5 a byte of samples, 6 nothing, and 7 a 24-bit value shifted left by
// a fifth byte modulo 21.
const int cSpacingNone = 6, cSpacingQuarters = 4, cSpacingSamples = 5, cSpacingWild = 7;
const int cWildShiftLimit = 21;
// Idle time after the last step, in quarter periods, so that what it ends is decoded.
const U64 cTailQuarters = 16;

// Reads the input front to back; past its end every byte reads as 0.
class Reader
{
  public:
    Reader( const uint8_t* data, size_t size ) : mData( data ), mSize( size ) {}
    bool AtEnd() const { return mAt >= mSize; }
    // Missing bytes read as 0, so a truncated header or step argument decodes as zeros instead of
    // failing.
    uint8_t Next() { return mAt < mSize ? mData[ mAt++ ] : 0; }

  private:
    const uint8_t* mData;
    size_t mSize;
    size_t mAt = 0;
};

std::vector<std::string> LineNames( int extraLanes )
{
    std::vector<std::string> names = { "SCL", "SDA" };
    for( int k = 1; k <= extraLanes; ++k )
        names.push_back( "SDA" + std::to_string( k ) );
    return names;
}

U64 Spacing( int kind, U64 quarter, Reader& in )
{
    if( kind < cSpacingQuarters )
        return quarter * U64( kind + 1 );
    if( kind == cSpacingQuarters )
        return quarter * in.Next();
    if( kind == cSpacingSamples )
        return in.Next();
    if( kind == cSpacingNone )
        return 0;
    U64 value = in.Next();
    value |= U64( in.Next() ) << 8;
    value |= U64( in.Next() ) << 16;
    return value << ( in.Next() % cWildShiftLimit );
}
}

FuzzCase DecodeFuzzInput( const uint8_t* data, size_t size )
{
    Reader in( data, size );
    FuzzCase fuzz;
    const uint8_t modes = in.Next(), choices = in.Next(), timing = in.Next(), initial = in.Next();
    DecodeOptions& options = fuzz.options;
    options.i3cVersion = modes & 3;
    // A value of 3 folds to 0, so only three starting modes occur.
    options.startingMode = ( ( modes >> 2 ) & 3 ) % 3;
    options.addressDisplay = ( modes >> 4 ) & 1;
    const int extraLanes = ( modes >> 5 ) & 3;
    options.readHeader = choices % 3;
    options.mlCoding = choices / 3 % 3;
    const U64 sampleRate = cSampleRates[ choices / 9 % 8 ];
    // One to 64 samples. The encoder stores quarterPeriod - 1 here, which leaves the top two bits
    // 0, so an encoded seed decodes as one delivery.
    const U64 quarter = 1 + ( timing & 0x3F );

    const int lines = 2 + extraLanes;
    CaptureBuilder builder( LineNames( extraLanes ) );
    for( int line = 0; line < lines; ++line )
        builder.SetInitial( size_t( line ), ( initial >> line ) & 1 ? BIT_HIGH : BIT_LOW );
    U64 now = 0;
    while( !in.AtEnd() )
    {
        const uint8_t step = in.Next();
        now += Spacing( step >> 5, quarter, in );
        // Mask bits for lines the capture lacks are ignored.
        for( int line = 0; line < lines; ++line )
            if( ( step >> line ) & 1 )
                builder.Set( size_t( line ), now,
                             builder.Level( size_t( line ) ) == BIT_HIGH ? BIT_LOW : BIT_HIGH );
    }
    // The end lies 16 quarters plus one sample past the last step; with quarter 10 and a last step
    // at 500 it is 661.
    fuzz.capture = builder.Finish( sampleRate, now + cTailQuarters * quarter + 1 );
    // The top three bits of initial pick 0 to 7 quarters of the end; an encoded seed leaves them
    // 0.
    fuzz.capture.triggerSample = fuzz.capture.endSample / 4 * ( initial >> 5 );
    // Whole deliveries only: a piece of a few samples would make a wild capture take for ever to feed.
    fuzz.options.chunkSamples = std::max<U64>( fuzz.capture.endSample / cPieces[ timing >> 6 ], 1 );
    return fuzz;
}

std::vector<uint8_t> EncodeFuzzInput( const Capture& capture, const SeedSettings& settings )
{
    const int extraLanes = int( capture.channels.size() ) - 2;
    const U64* rate = std::find( std::begin( cSampleRates ), std::end( cSampleRates ), settings.sampleRate );
    if( extraLanes < 0 || extraLanes > 3 || rate == std::end( cSampleRates ) || settings.quarterPeriod < 1 ||
        settings.quarterPeriod > 64 )
        throw std::invalid_argument( "a seed the fuzz input format cannot express" );
    std::vector<uint8_t> out;
    out.push_back( uint8_t( settings.i3cVersion | settings.startingMode << 2 | settings.addressDisplay << 4 |
                            extraLanes << 5 ) );
    out.push_back( uint8_t( settings.readHeader + 3 * settings.mlCoding + 9 * ( rate - cSampleRates ) ) );
    out.push_back( uint8_t( settings.quarterPeriod - 1 ) );

    // The lines that change at each sample, in capture order.
    std::map<U64, uint8_t> changes;
    uint8_t initial = 0;
    for( int line = 0; line < cLineCount && line < int( capture.channels.size() ); ++line )
    {
        const CaptureChannel& channel = capture.channels[ size_t( line ) ];
        initial |= uint8_t( ( channel.initial == BIT_HIGH ) << line );
        for( U64 sample : channel.transitions )
            changes[ sample ] |= uint8_t( 1 << line );
    }
    out.push_back( initial );

    const U64 quarter = settings.quarterPeriod;
    U64 now = 0;
    // Map keys are distinct and ascending, so only a change at sample 0 gives a gap of 0.
    for( const auto& [ sample, mask ] : changes )
    {
        U64 gap = sample - now;
        // Long gaps first pass as wild jumps that toggle nothing.
        while( gap > 0xFFFFFF )
        {
            // Each jump is 0xFFFFFF with shift byte 0 and mask 0, which leaves at most 0xFFFFFF
            // for the step below.
            const U64 jump = std::min<U64>( gap, 0xFFFFFF );
            out.insert( out.end(), { uint8_t( cSpacingWild << 5 ), uint8_t( jump ), uint8_t( jump >> 8 ),
                                     uint8_t( jump >> 16 ), 0 } );
            gap -= jump;
        }
        // With quarter 10, a gap of 30 is kind 2 in one byte, 1000 is kind 4 with byte 100, 37 is
        // kind 5 with byte 37, and 3001 takes the five-byte wild form.
        if( gap == 0 )
            out.push_back( uint8_t( cSpacingNone << 5 | mask ) );
        else if( gap % quarter == 0 && gap / quarter <= cSpacingQuarters )
            out.push_back( uint8_t( ( gap / quarter - 1 ) << 5 | mask ) );
        else if( gap % quarter == 0 && gap / quarter <= 0xFF )
            out.insert( out.end(), { uint8_t( cSpacingQuarters << 5 | mask ), uint8_t( gap / quarter ) } );
        else if( gap <= 0xFF )
            out.insert( out.end(), { uint8_t( cSpacingSamples << 5 | mask ), uint8_t( gap ) } );
        else
            out.insert( out.end(), { uint8_t( cSpacingWild << 5 | mask ), uint8_t( gap ), uint8_t( gap >> 8 ),
                                     uint8_t( gap >> 16 ), 0 } );
        now = sample;
    }
    return out;
}
