/*
 * Draws HDR-DDR elements on a shared BusWaveform, a quarter period at a time. Bits is the core:
 * every word, CRC word and abort goes through it, one bit per SCL toggle. Words record their data
 * in mCrcWords, so CrcWord can send the CRC-5 of everything since the previous CRC word, Restart
 * or Exit; each of those clears the list. ToggleScl keeps the last SCL fall, which SdaToggles uses
 * as a pattern's start.
 */
#include "DdrWaveform.h"

DdrWaveform::DdrWaveform( BusWaveform& bus ) : mBus( bus )
{
}

void DdrWaveform::Enter()
{
    // With SCL already low, nothing is drawn.
    if( mBus.Level( BusWaveform::SCL ) == BIT_HIGH )
    {
        Quarter();
        ToggleScl();
    }
}

void DdrWaveform::ToggleScl()
{
    const bool falling = mBus.Level( BusWaveform::SCL ) == BIT_HIGH;
    mBus.Set( BusWaveform::SCL, falling ? BIT_LOW : BIT_HIGH );
    if( falling )
        mLastFall = mBus.Now();
}

DdrWaveform::Span DdrWaveform::Bits( U32 value, int count )
{
    Span span;
    // Each bit takes half a period, so a 20-bit word spans ten periods; starting with SCL low, the
    // first bit lands on a rising edge.
    for( int i = count - 1; i >= 0; --i )
    {
        // SDA settles a quarter period before the edge that samples it.
        Quarter();
        mBus.Set( BusWaveform::SDA, int( ( value >> i ) & 1 ) );
        Quarter();
        ToggleScl();
        span.edges.push_back( mBus.Now() );
    }
    if( !span.edges.empty() )
    {
        span.start = span.edges.front();
        span.end = span.edges.back();
    }
    return span;
}

U8 DdrWaveform::ParityBits( U16 data )
{
    int odd = 0;
    int even = 0;
    for( int bit = 0; bit < 16; ++bit )
        ( bit % 2 ? odd : even ) += ( data >> bit ) & 1;
    // For 0x0001, the even bits sum to 1 and the odd bits to 0, so P1 = 0 and P0 = 0; 0x0000 gives
    // P0 = 1, that is 0b01.
    return U8( ( ( odd % 2 ) << 1 ) | ( even % 2 == 0 ? 1 : 0 ) );
}

U32 DdrWaveform::WordValue( U16 data, U8 parity, U8 preamble )
{
    // Preamble in bits 19..18, data in 17..2, parity in 1..0.
    return ( U32( preamble & 0x3 ) << 18 ) | ( U32( data ) << 2 ) | ( parity & 0x3 );
}

DdrWaveform::Span DdrWaveform::Word( U16 data, U8 preamble )
{
    return WordWithParity( data, ParityBits( data ), preamble );
}

DdrWaveform::Span DdrWaveform::WordWithParity( U16 data, U8 parity, U8 preamble )
{
    mCrcWords.push_back( data );
    return Bits( WordValue( data, parity, preamble ), 20 );
}

DdrWaveform::Span DdrWaveform::Command( bool read, U8 command, U8 address, U8 preamble )
{
    // For a write of command 0x10 to 0x09: (0x10 << 8) | (0x09 << 1) = 0x1012, with bit 0 left
    // zero.
    const U16 data = U16( ( read ? 0x8000 : 0 ) | ( ( command & 0x7F ) << 8 ) | ( ( address & 0x7F ) << 1 ) );
    return Word( data, preamble );
}

DdrWaveform::Span DdrWaveform::CccCommand( U8 code, U8 definingByte, U8 preamble )
{
    // 0x89 with defining byte v gives 0x89vv, so a direct code's top bit lands in bit 15.
    return Word( U16( ( code << 8 ) | definingByte ), preamble );
}

DdrWaveform::Span DdrWaveform::CrcWord( U8 preamble )
{
    return CrcWord( cCrcToken, PendingCrc(), preamble );
}

DdrWaveform::Span DdrWaveform::CrcWord( U8 token, U8 crc, U8 preamble )
{
    mCrcWords.clear();
    // Twelve bits: preamble 11..10, token 9..6, CRC 5..1 and bit 0 zero.
    const U32 value = ( U32( preamble & 0x3 ) << 10 ) | ( U32( token & 0xF ) << 6 ) | ( U32( crc & 0x1F ) << 1 );
    return Bits( value, 12 );
}

DdrWaveform::Span DdrWaveform::SdaToggles( int toggles )
{
    Span span;
    // The span starts at the last SCL fall, not at the first SDA change.
    span.start = mLastFall;
    for( int i = 0; i < toggles; ++i )
    {
        Quarter();
        mBus.Set( BusWaveform::SDA, mBus.Level( BusWaveform::SDA ) == BIT_HIGH ? BIT_LOW : BIT_HIGH );
    }
    Quarter();
    // The SCL rise closes the pattern.
    mBus.Set( BusWaveform::SCL, BIT_HIGH );
    span.end = mBus.Now();
    return span;
}

DdrWaveform::Span DdrWaveform::Restart()
{
    mCrcWords.clear();
    const Span span = SdaToggles( 4 );
    // Half a period later SCL falls again, so the next element starts with SCL low, as Bits needs.
    mBus.AdvancePeriods( 0.5 );
    ToggleScl();
    return span;
}

DdrWaveform::Span DdrWaveform::Exit()
{
    mCrcWords.clear();
    // Four falls: seven toggles from high, eight from low; SDA ends low.
    return SdaToggles( mBus.Level( BusWaveform::SDA ) == BIT_HIGH ? 7 : 8 );
}

DdrWaveform::Span DdrWaveform::Stop()
{
    Quarter();
    // With SCL low, SDA is pulled low before SCL rises, so its rise comes with SCL high. After
    // Exit, SCL is already high and only SDA rises.
    if( mBus.Level( BusWaveform::SCL ) == BIT_LOW )
    {
        mBus.Set( BusWaveform::SDA, BIT_LOW );
        Quarter();
        mBus.Set( BusWaveform::SCL, BIT_HIGH );
        Quarter();
    }
    mBus.Set( BusWaveform::SDA, BIT_HIGH );
    Span span;
    span.start = span.end = mBus.Now();
    mBus.AdvancePeriods( 2 );
    return span;
}

U8 DdrWaveform::Crc5( const std::vector<U16>& words )
{
    // Polynomial long division: the message bits with the initial value added to the first
    // five of them and five zero bits appended, divided by 100101; the remainder is the CRC.
    if( words.empty() )
        return 0x1F;
    std::vector<int> bits;
    for( U16 word : words )
        for( int i = 15; i >= 0; --i )
            bits.push_back( ( word >> i ) & 1 );
    // XORing the first five bits with 1 adds the all-ones initial value.
    for( size_t i = 0; i < 5 && i < bits.size(); ++i )
        bits[ i ] ^= 1;
    bits.insert( bits.end(), 5, 0 );
    static const int cDivisor[ 6 ] = { 1, 0, 0, 1, 0, 1 };
    // Stops once fewer than six bits remain; the last five are the remainder.
    for( size_t i = 0; i + 5 < bits.size(); ++i )
        if( bits[ i ] )
            for( int k = 0; k < 6; ++k )
                bits[ i + k ] ^= cDivisor[ k ];
    U8 crc = 0;
    for( size_t i = bits.size() - 5; i < bits.size(); ++i )
        crc = U8( crc * 2 + bits[ i ] );
    return crc;
}
