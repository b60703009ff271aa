#pragma once
// HDR-DDR bus elements on a BusWaveform: one bit per SCL edge (rising edge first, MSB first),
// words with their parity bits, CRC words with the token and the CRC-5 of the words sent
// since the previous CRC word, aborts, the HDR Restart and HDR Exit patterns and the STOP.
// The parity and CRC are computed here on their own, not with the decoder's code.
#include "BusWaveform.h"
#include <AnalyzerTypes.h>
#include <vector>

class DdrWaveform
{
  public:
    // Where an element lies on the bus.
    struct Span
    {
        U64 start = 0;
        U64 end = 0;
        std::vector<U64> edges; // the SCL edge of every bit, in bus order
    };

    static const U8 cCommandPreamble = 0x1; // command and CRC words
    static const U8 cDataPreamble = 0x3;    // data words that continue the message
    static const U8 cCrcToken = 0xC;

    // Every element starts and ends with SCL low (Enter brings it there).
    explicit DdrWaveform( BusWaveform& bus );

    // Starts HDR-DDR: SCL falls if it is high, as at the end of ENTHDR0's T-bit.
    void Enter();

    // `count` bits of `value`, most significant first; not counted into the CRC.
    Span Bits( U32 value, int count );
    // A 20-bit word with correct parity; its data bits are counted into the CRC.
    Span Word( U16 data, U8 preamble = cDataPreamble );
    // A 20-bit word with the given parity bits P1 P0; its data bits are counted into the CRC.
    Span WordWithParity( U16 data, U8 parity, U8 preamble = cDataPreamble );
    // Command word (or CCC indicator with address 0x7E): R/W, 7-bit command, 7-bit address.
    Span Command( bool read, U8 command, U8 address, U8 preamble = cCommandPreamble );
    // CCC command word: the code (bit 7 set for a direct CCC) and the defining byte.
    Span CccCommand( U8 code, U8 definingByte, U8 preamble = cDataPreamble );
    // CRC word with the token 0xC and the CRC-5 of the words since the previous CRC word.
    Span CrcWord( U8 preamble = cCommandPreamble );
    // CRC word with any token and CRC value.
    Span CrcWord( U8 token, U8 crc, U8 preamble = cCommandPreamble );
    // An aborted word: its two preamble bits only; a pattern must follow.
    Span Abort( U8 preamble ) { return Bits( preamble, 2 ); }
    // HDR Restart: four SDA toggles while SCL is low, closed by an SCL rise; SCL then falls.
    // Span: the last SCL fall before it to the closing rise.
    Span Restart();
    // HDR Exit: four SDA falls while SCL is low, closed by an SCL rise with SDA low.
    Span Exit();
    // SDA rises while SCL is high.
    Span Stop();
    // Any number of SDA changes while SCL is low, then the SCL rise (not a bit on its own).
    Span SdaToggles( int toggles );
    void Idle( double periods ) { mBus.AdvancePeriods( periods ); }

    // CRC-5 (x^5 + x^2 + 1, initial 0x1F) of the data words since the last CRC word.
    U8 PendingCrc() const { return Crc5( mCrcWords ); }
    static U8 Crc5( const std::vector<U16>& words );
    // P1 P0 of the data bits: P1 the XOR of the odd bits, P0 the inverted XOR of the even bits.
    static U8 ParityBits( U16 data );
    // The 20-bit value a word leaves in the decoder.
    static U32 WordValue( U16 data, U8 parity, U8 preamble );

    BusWaveform& Bus() { return mBus; }

  private:
    void Quarter() { mBus.AdvancePeriods( 0.25 ); }
    void ToggleScl();

    BusWaveform& mBus;
    std::vector<U16> mCrcWords;
    U64 mLastFall = 0;
};
