#include "CaptureStream.h"
#include "TextFile.h"

namespace
{
static_assert( cSampleRate == 100000000, "the timescale below is 10 ns" );

class VcdStream : public CaptureStream
{
  public:
    explicit VcdStream( const std::string& path ) : mFile( path )
    {
        // No scope, so that the wires' names are SCL and SDA themselves, not paths below one.
        mFile.Put( "$timescale 10 ns $end\n$var wire 1 ! SCL $end\n$var wire 1 \" SDA $end\n$enddefinitions $end\n" );
    }

    void Change( uint64_t sample, unsigned levels ) override
    {
        if( !mStarted )
        {
            mFile.Put( "#0\n$dumpvars\n" );
            Level( levels, 1, '!' );
            Level( levels, 2, '"' );
            mFile.Put( "$end\n" );
            mStarted = true;
        }
        else
        {
            mFile.Put( '#' );
            mFile.Put( sample );
            mFile.Put( '\n' );
            if( ( levels ^ mLevels ) & 1 )
                Level( levels, 1, '!' );
            if( ( levels ^ mLevels ) & 2 )
                Level( levels, 2, '"' );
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
    void Level( unsigned levels, unsigned bit, char id )
    {
        mFile.Put( ( levels & bit ) != 0 ? '1' : '0' );
        mFile.Put( id );
        mFile.Put( '\n' );
    }

    TextFile mFile;
    unsigned mLevels = 0;
    bool mStarted = false;
};
}

std::unique_ptr<CaptureStream> OpenVcd( const std::string& path )
{
    return std::make_unique<VcdStream>( path );
}
