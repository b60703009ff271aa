/*
 * Builds SDR waveforms on BusWaveform's timeline, where each bit is an SCL-low phase with SDA
 * changing at mSdaDelay of it, then half a period of SCL high. Start and Stop read the current
 * line levels and mAfterPattern to choose their edges. The edge samples they record are what tests
 * use to find bits and conditions.
 */
#include "SdrWaveform.h"

SdrWaveform::SdrWaveform( U64 sampleRate, double sclHz, int extraLanes )
    : BusWaveform( sampleRate, sclHz, extraLanes )
{
}

double SdrWaveform::LowPhase()
{
    // A stretch applies to one low phase only; resetting it puts the next phase back to half a
    // period.
    const double low = Period() / 2 * mStretch;
    mStretch = 1.0;
    return low;
}

int SdrWaveform::OddParityBit( U8 value )
{
    int ones = 0;
    for( int bit = 0; bit < 8; ++bit )
        ones += ( value >> bit ) & 1;
    // The bit that makes the ones odd, counting itself: 0x03 has two ones, so it returns 1.
    return ( ones % 2 == 0 ) ? 1 : 0;
}

void SdrWaveform::Idle( double periods )
{
    Set( SCL, BIT_HIGH );
    Set( SDA, BIT_HIGH );
    AdvancePeriods( periods );
}

void SdrWaveform::SclLowPhase( int sdaLevel )
{
    // Any later bit ends the pattern's state, so Stop must again bring SDA low itself.
    mAfterPattern = false;
    Set( SCL, BIT_LOW );
    const double low = LowPhase();
    // With the default delay 0.5 and a 10-sample low phase, SDA changes 5 samples after the SCL
    // fall; sdaLevel -1 leaves SDA as it is.
    AdvanceSamples( low * mSdaDelay );
    if( sdaLevel >= 0 )
        Set( SDA, sdaLevel );
    AdvanceSamples( low * ( 1 - mSdaDelay ) );
    Set( SCL, BIT_HIGH );
    mLastSclRise = Now();
}

void SdrWaveform::Bit( int level )
{
    SclLowPhase( level );
    AdvancePeriods( 0.5 );
}

void SdrWaveform::Start()
{
    // Both lines high is an idle bus, so no SCL-low phase is needed before SDA falls.
    if( Level( SCL ) == BIT_HIGH && Level( SDA ) == BIT_HIGH )
        AdvancePeriods( 0.25 );
    else
    {
        // Repeated START: release SDA during an SCL-low phase, then pull it low under SCL high.
        SclLowPhase( 1 );
        AdvancePeriods( 0.25 );
    }
    Set( SDA, BIT_LOW );
    mLastCondition = Now();
    AdvancePeriods( 0.25 );
}

void SdrWaveform::StartOnOneSample()
{
    // The first bit's SCL-low phase begins right here.
    Set( SDA, BIT_LOW );
    Set( SCL, BIT_LOW );
    mLastCondition = Now();
}

void SdrWaveform::Stop()
{
    // Right after a pattern SCL is high and SDA low: the STOP is the SDA rise alone.
    // Otherwise SDA goes low during an SCL-low phase first.
    if( !mAfterPattern )
    {
        // SCL high after a bit takes a low phase to drive SDA low; with SCL already low, SDA falls
        // and SCL rises a quarter period later.
        if( Level( SCL ) == BIT_HIGH )
            SclLowPhase( 0 );
        else
        {
            Set( SDA, BIT_LOW );
            AdvancePeriods( 0.25 );
            Set( SCL, BIT_HIGH );
        }
    }
    mAfterPattern = false;
    AdvancePeriods( 0.25 );
    Set( SDA, BIT_HIGH );
    mLastCondition = Now();
    AdvancePeriods( 0.5 );
}

void SdrWaveform::SdaFallWhileSclHigh()
{
    AdvancePeriods( 0.25 );
    Set( SDA, BIT_LOW );
    mLastCondition = Now();
    AdvancePeriods( 0.25 );
}

void SdrWaveform::Bits( U8 value, int ninth )
{
    for( int bit = 7; bit >= 0; --bit )
    {
        Bit( ( value >> bit ) & 1 );
        // The most significant bit's rise is the byte's first, kept for LastByteStart.
        if( bit == 7 )
            mLastByteStart = mLastSclRise;
    }
    if( ninth >= 0 )
        Bit( ninth );
}

void SdrWaveform::Write( U8 value, bool goodParity )
{
    const int parity = OddParityBit( value );
    Bits( value, goodParity ? parity : 1 - parity );
}

void SdrWaveform::SdaPattern( int count )
{
    const double quarter = Period() / 4;
    Set( SCL, BIT_LOW );
    AdvanceSamples( quarter );
    Set( SDA, BIT_HIGH );
    // With count 2, SDA rises, falls, rises and falls a quarter period apart; the last fall gets
    // no rise, so SCL rises with SDA low.
    for( int fall = 0; fall < count; ++fall )
    {
        AdvanceSamples( quarter );
        Set( SDA, BIT_LOW );
        if( fall + 1 < count )
        {
            AdvanceSamples( quarter );
            Set( SDA, BIT_HIGH );
        }
    }
    AdvanceSamples( quarter );
    Set( SCL, BIT_HIGH );
    mLastSclRise = Now();
    AdvanceSamples( quarter );
    // Lets Stop make the STOP from the SDA rise alone.
    mAfterPattern = true;
}
