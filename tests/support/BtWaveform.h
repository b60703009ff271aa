#pragma once
// Builds HDR-BT bus waveforms for the tests: bytes over one, two or four lanes with bits on
// both SCL edges, whole messages (header with parity, transition bytes, 32-byte data blocks,
// CRC block with a CRC-16 or CRC-32), the HDR restart and exit patterns and the STOP.
// Everything here is worked out from the bus rules, independently of the decoder.
#include "SdrWaveform.h"
#include <array>
#include <cstdint>
#include <vector>

// One message as the decoder is to read it: the transition and CRC-control bytes in their
// unswizzled form; Send swizzles them for two and four lanes.
struct BtMessage
{
    struct Block
    {
        U8 transition = 0;
        std::vector<U8> data; // 32 bytes, or none after a TERM or DELAY transition
    };

    std::array<U8, 7> header{};
    std::vector<Block> blocks;
    std::array<U8, 6> crcBlock{};

    bool ReadTransfer() const { return header[ 5 ] & 0x01; }
    bool Crc32() const { return header[ 5 ] & 0x02; }
    // The bytes the CRC covers, in bus order.
    std::vector<U8> CoveredBytes() const;
    // Writes the CRC of the covered bytes into CRC-block bytes 1 to 4 (least significant first).
    void SealCrc();
};

// SDR traffic (the ENTHDR3 CCC, MLANE, what follows the exit) comes from the SDR builder.
class BtWaveform : public SdrWaveform
{
  public:
    enum Opening
    {
        MidStream, // the capture starts inside HDR-BT: SCL low, SDA high
        IdleBus    // both lines high, SDR traffic first
    };
    BtWaveform( U64 sampleRate, double sclHz, int extraLanes = 0, Opening opening = MidStream );

    // After the ENTHDR3 CCC's T-bit (SCL high): SCL falls, where HDR-BT decoding begins.
    void EnterHdr();

    // ---- Bytes of a message ----
    // The seven header bytes with both parity bits of the control byte set right.
    static std::array<U8, 7> Header( U8 address, bool readBit, std::array<U8, 4> commands, bool readTransfer,
                                     bool crc32, bool nack = false );
    // Transition bytes with a good parity: more data, the last block (2 to 32 valid bytes),
    // TERM (CRC block next) and DELAY (read transfers).
    static U8 TransitionMore();
    static U8 TransitionLast( int validLength );
    static U8 TransitionTerm();
    static U8 TransitionDelay();
    // Sets bit 3 so that bits 7..2 have odd parity.
    static U8 WithTransitionParity( U8 byte );
    static U8 CrcControl( bool crc32 );
    // The raw bus form of a transition or CRC-control byte on 1, 2 or 4 lanes.
    static U8 Swizzle( U8 byte, int lanes );

    static U16 Crc16( const std::vector<U8>& bytes );
    static U32 Crc32( const std::vector<U8>& bytes );

    // A message with good parities and CRC: `payload` split into 32-byte blocks, the last one
    // announced by a LAST transition with its valid length (even, 2 to 32).
    static BtMessage Message( U8 address, bool readTransfer, bool crc32, const std::vector<U8>& payload,
                              std::array<U8, 4> commands = { { 0x01, 0x02, 0x03, 0x04 } } );

    // ---- Bus elements ----
    // One byte, bit 0 first, over `lanes` lanes (SDA gives the lowest bit of each edge).
    void Byte( U8 value, int lanes = 1 );
    // The message's bytes in bus order; with `byteLimit`, only that many of them (a message
    // cut short by a pattern).
    void Send( const BtMessage& message, int lanes = 1, size_t byteLimit = SIZE_MAX );
    // SDA toggles while SCL is low: four or five changes, ending high; then an SCL pulse.
    void Restart();
    // Four SDA falls while SCL is low, SCL rises, then SDA rises: the STOP.
    void ExitAndStop();

    double HalfPeriod() const { return Period() / 2; }

  private:
    void SetLanes( int lanes, U8 bits );
};
