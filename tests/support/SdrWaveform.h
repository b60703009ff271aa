#pragma once
// SDR bus waveforms for the tests: START, repeated START, STOP, bytes with or without their
// ninth bit and the SCL-low SDA patterns, at a chosen SCL rate and sample rate. SDA changes
// while SCL is low, by default half-way through the low phase.
#include "BusWaveform.h"

class SdrWaveform : public BusWaveform
{
  public:
    // extraLanes: SDA1.. channels the capture carries (for HDR-BT after SDR traffic).
    SdrWaveform( U64 sampleRate, double sclHz, int extraLanes = 0 );

    // Where SDA changes in an SCL-low phase, as a fraction of it; 0 puts the SDA change on
    // the sample of the SCL fall.
    void SetSdaDelay( double fraction ) { mSdaDelay = fraction; }
    // The next SCL-low phase lasts `factor` times as long (a target stretching the clock).
    void StretchNextLow( double factor ) { mStretch = factor; }

    // Both lines high for a while.
    void Idle( double periods = 4 );
    // START from an idle bus; with SCL high after a bit (or low), a repeated START.
    void Start();
    // SDA and SCL fall on one sample from an idle bus: a START whose edges coincide.
    void StartOnOneSample();
    // STOP: SDA rises while SCL is high, after an SCL-low phase that brings SDA low (or
    // straight away after a pattern).
    void Stop();
    // A repeated START without an SCL-low phase: SDA falls while SCL is still high after a
    // byte (what a controller does to break off a read).
    void SdaFallWhileSclHigh();

    // One bit: an SCL-low phase that sets SDA, then SCL high for half a period.
    void Bit( int level );
    // Eight bits, most significant first, and the ninth bit if `ninth` is 0 or 1.
    void Bits( U8 value, int ninth );
    void Byte8( U8 value ) { Bits( value, -1 ); }
    // An address header (7-bit address and R/W) with its ACK (ninth bit 0) or NACK.
    void Address( U8 address, bool read, bool ack = true ) { Bits( U8( ( address << 1 ) | ( read ? 1 : 0 ) ), ack ? 0 : 1 ); }
    // A byte the controller writes, with its odd-parity T-bit (or the wrong one).
    void Write( U8 value, bool goodParity = true );
    static int OddParityBit( U8 value );
    // A byte a target returns: T-bit 1 when more data follows.
    void Read( U8 value, bool more ) { Bits( value, more ? 1 : 0 ); }
    // A legacy I2C byte with ACK (ninth bit 0) or NACK.
    void I2cByte( U8 value, bool ack ) { Bits( value, ack ? 0 : 1 ); }

    // SDA falls `count` times while SCL stays low, then SCL rises with SDA low.
    void SdaPattern( int count );
    void HdrRestartPattern() { SdaPattern( 2 ); }
    void HdrExitPattern() { SdaPattern( 4 ); }
    void TargetResetPattern() { SdaPattern( 7 ); }

    // Capture sample of the latest SCL rising edge, of the first one of the latest byte and
    // of the latest START/STOP edge.
    U64 LastSclRise() const { return mLastSclRise; }
    U64 LastByteStart() const { return mLastByteStart; }
    U64 LastCondition() const { return mLastCondition; }

  private:
    void SclLowPhase( int sdaLevel );
    double LowPhase();

    double mSdaDelay = 0.5;
    double mStretch = 1.0;
    U64 mLastSclRise = 0;
    U64 mLastByteStart = 0;
    bool mAfterPattern = false;
    U64 mLastCondition = 0;
};
