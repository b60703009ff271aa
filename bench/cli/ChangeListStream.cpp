#include "CaptureStream.h"
#include "TextFile.h"

namespace
{
static_assert( cSampleRate == 100000000, "the times below are written with 8 decimals" );

class ChangeListStream : public CaptureStream
{
  public:
    explicit ChangeListStream( const std::string& path ) : mFile( path ) { mFile.Put( "Time [s],SCL,SDA\n" ); }

    void Change( uint64_t sample, unsigned levels ) override
    {
        mLevels = levels;
        Row( sample );
    }

    void Finish( uint64_t endSample ) override
    {
        Row( endSample - 1 );
        mFile.Close();
    }

  private:
    // Exact decimal seconds, so that the reader finds the 10 ns grid.
    void Row( uint64_t sample )
    {
        mFile.Put( sample / cSampleRate );
        mFile.Put( '.' );
        mFile.Put( sample % cSampleRate, 8 );
        mFile.Put( ( mLevels & 1 ) != 0 ? ",1" : ",0" );
        mFile.Put( ( mLevels & 2 ) != 0 ? ",1\n" : ",0\n" );
    }

    TextFile mFile;
    unsigned mLevels = 0;
};
}

std::unique_ptr<CaptureStream> OpenChangeListCsv( const std::string& path )
{
    return std::make_unique<ChangeListStream>( path );
}
