// A byte where a command expects none: after the field that ends a direct command's target
// (or precedes its repeated START) the decoders read the next byte with eight bits only, so
// that byte's ninth clock starts the byte after it; elsewhere the ninth bit stays on. Only the
// sample where the next frame starts tells the two apart, so that is what is checked.
#include "CCCPayloadExpect.h"

namespace
{
using namespace ccctest;

struct StrayCase
{
    const char* name;
    U8 code;
    std::function<void( SdrWaveform& )> traffic; // after the code, up to the stray byte
    bool eightBits;
};

void ToTarget( SdrWaveform& w, bool read )
{
    w.Start();
    w.Address( 0x30, read );
}

TEST( CCCStrayByte, ReadWithEightBitsOnlyWhereTheDecoderSwitchedTheNinthBitOff )
{
    const StrayCase cases[] = {
        { "D ENDXFER, after the defining byte", 0x92, []( SdrWaveform& w ) { w.Write( 0xAA ); }, true },
        { "D ENDXFER, after a target's data byte", 0x92,
          []( SdrWaveform& w ) {
              w.Write( 0xAA );
              ToTarget( w, false );
              w.Write( 0x01 );
          },
          true },
        { "D RSTACT, after the defining byte", 0x9A, []( SdrWaveform& w ) { w.Write( 0x81 ); }, true },
        { "D RSTACT, after the returned byte", 0x9A,
          []( SdrWaveform& w ) {
              w.Write( 0x81 );
              ToTarget( w, true );
              w.Read( 0x11, false );
          },
          true },
        { "D SETMWL, after the LSB", 0x89,
          []( SdrWaveform& w ) {
              ToTarget( w, false );
              w.Write( 0x01 );
              w.Write( 0x00 );
          },
          true },
        { "D GETMWL, after the LSB", 0x8B,
          []( SdrWaveform& w ) {
              ToTarget( w, true );
              w.Read( 0x01, true );
              w.Read( 0x00, false );
          },
          true },
        // The IBI payload size ends the target; the byte after it is left to the SDR machine.
        { "D SETMRL, after the IBI payload size", 0x8A,
          []( SdrWaveform& w ) {
              ToTarget( w, false );
              for( U8 value : { 0x01, 0x00, 0x08 } )
                  w.Write( value );
          },
          true },
        { "D GETMRL, after the IBI payload size", 0x8C,
          []( SdrWaveform& w ) {
              ToTarget( w, true );
              for( U8 value : { 0x01, 0x00, 0x08 } )
                  w.Read( value, value != 0x08 );
          },
          true },
        { "GETXTIME, after the fourth byte", 0x99,
          []( SdrWaveform& w ) {
              ToTarget( w, true );
              for( U8 value : { 0x0F, 0x81, 0x3C, 0x05 } )
                  w.Read( value, value != 0x05 );
          },
          true },
        // The ninth bit stays on: a second data byte of a direct SETXTIME, and whatever follows
        // a broadcast command, which is the SDR machine's.
        { "D SETXTIME, a second data byte", 0x98,
          []( SdrWaveform& w ) {
              ToTarget( w, false );
              w.Write( 0xDF );
              w.Write( 0x01 );
          },
          false },
        { "B SETMWL, after the LSB", 0x09,
          []( SdrWaveform& w ) {
              w.Write( 0x01 );
              w.Write( 0x00 );
          },
          false },
        { "B SETMRL, after the IBI payload size", 0x0A,
          []( SdrWaveform& w ) {
              for( U8 value : { 0x01, 0x00, 0x08 } )
                  w.Write( value );
          },
          false },
    };
    for( const StrayCase& c : cases )
    {
        SCOPED_TRACE( c.name );
        SdrWaveform wave = Command( c.code );
        c.traffic( wave );
        wave.Write( 0x22 );
        const U64 strayNinthClock = wave.LastSclRise();
        wave.Write( 0x44 );
        const U64 nextByte = wave.LastByteStart();
        StopBus( wave );
        const DecodeResult result = DecodeAs( wave, V1_1 );

        std::vector<U64> starts;
        for( const auto& frame : result.frames )
            starts.push_back( U64( frame.mStartingSampleInclusive ) );
        const auto startsAt = [&starts]( U64 sample ) {
            return std::find( starts.begin(), starts.end(), sample ) != starts.end();
        };
        EXPECT_EQ( startsAt( strayNinthClock ), c.eightBits );
        EXPECT_EQ( startsAt( nextByte ), !c.eightBits );
    }
}
}
