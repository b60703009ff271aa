/*
 * Writes a VCD trace with SCL and SDA at top level and, optionally, extra one-bit wires in a
 * "wide" scope, all through a TextFile. Each Change writes a timestamp in samples (10 ns each).
 * The first Change dumps every wire's initial value, and each later one writes the lines that
 * changed plus a toggle of one extra wire, taken in turn. Finish adds a final bare timestamp and
 * closes the file, and a write failure throws there.
 */
#include "CaptureStream.h"
#include "TextFile.h"
#include <vector>

namespace
{
static_assert( cSampleRate == 100000000, "the timescale below is 10 ns" );

class VcdStream : public CaptureStream
{
  public:
    VcdStream( const std::string& path, uint64_t extraWires )
        : mFile( path ), mWires( extraWires ), mWireLevels( extraWires, 0 )
    {
        // SCL and SDA outside any scope, so that their names are SCL and SDA themselves, not
        // paths below one.
        mFile.Put( "$timescale 10 ns $end\n$var wire 1 ! SCL $end\n$var wire 1 \" SDA $end\n" );
        if( mWires != 0 )
        {
            mFile.Put( "$scope module wide $end\n" );
            for( uint64_t w = 0; w < mWires; ++w )
            {
                mFile.Put( "$var wire 1 " );
                // SCL and SDA hold identifiers 0 and 1, so extra wire w uses w + 2.
                Identifier( w + 2 );
                mFile.Put( " w" );
                mFile.Put( w );
                mFile.Put( " $end\n" );
            }
            mFile.Put( "$upscope $end\n" );
        }
        mFile.Put( "$enddefinitions $end\n" );
    }

    void Change( uint64_t sample, unsigned levels ) override
    {
        mFile.Put( '#' );
        mFile.Put( sample );
        mFile.Put( '\n' );
        // The timestamp is written even when no level differs from the previous change.
        if( !mStarted )
        {
            mFile.Put( "$dumpvars\n" );
            Level( levels & 1, 0 );
            Level( levels >> 1 & 1, 1 );
            // Extra wires start at 0, matching mWireLevels.
            for( uint64_t w = 0; w < mWires; ++w )
                Level( 0, w + 2 );
            mFile.Put( "$end\n" );
            mStarted = true;
        }
        else
        {
            // XOR with the previous levels keeps only the bits that changed.
            if( ( levels ^ mLevels ) & 1 )
                Level( levels & 1, 0 );
            if( ( levels ^ mLevels ) & 2 )
                Level( levels >> 1 & 1, 1 );
            if( mWires != 0 )
            {
                // With 3 extra wires, successive changes flip w0, w1, w2, w0 and so on.
                mWireLevels[ mNext ] ^= 1;
                Level( mWireLevels[ mNext ], mNext + 2 );
                mNext = ( mNext + 1 ) % mWires;
            }
        }
        mLevels = levels;
    }

    void Finish( uint64_t endSample ) override
    {
        // A time with no change marks the last sample.
        mFile.Put( '#' );
        mFile.Put( endSample - 1 );
        mFile.Put( '\n' );
        mFile.Close();
    }

  private:
    void Level( unsigned level, uint64_t index )
    {
        mFile.Put( level != 0 ? '1' : '0' );
        Identifier( index );
        mFile.Put( '\n' );
    }

    // Wire `index`'s short name, in base 94 from '!', lowest digit first: SCL is "!", SDA "\"".
    void Identifier( uint64_t index )
    {
        do
        {
            // Index 2 gives "#" and index 95 gives "\"\"" (digit 1, then digit 1).
            mFile.Put( char( '!' + index % 94 ) );
            index /= 94;
        } while( index != 0 );
    }

    TextFile mFile;
    uint64_t mWires, mNext = 0; // mNext: the extra wire toggled at the next change
    std::vector<unsigned char> mWireLevels;
    unsigned mLevels = 0;
    bool mStarted = false;
};
}

std::unique_ptr<CaptureStream> OpenVcdStream( const std::string& path, uint64_t extraWires )
{
    return std::make_unique<VcdStream>( path, extraWires );
}
