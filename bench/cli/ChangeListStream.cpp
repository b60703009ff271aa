#include "CaptureStream.h"
#include "TextFile.h"

namespace
{
static_assert( cSampleRate == 100000000, "the times below are written with 8 decimals" );

class ChangeListStream : public CaptureStream
{
  public:
    ChangeListStream( const std::string& path, bool toggling ) : mFile( path ), mToggling( toggling )
    {
        mFile.Put( toggling ? "Time [s],SCL,SDA,other\n" : "Time [s],SCL,SDA\n" );
    }

    void Change( uint64_t sample, unsigned levels ) override
    {
        // With the toggling column every sample has a row; those before this change hold the
        // levels before it.
        for( ; mToggling && mSample < sample; ++mSample )
            Row( mSample );
        mLevels = levels;
        if( !mToggling )
            Row( sample );
    }

    void Finish( uint64_t endSample ) override
    {
        if( mToggling )
            Change( endSample, mLevels );
        else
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
        mFile.Put( ( mLevels & 2 ) != 0 ? ",1" : ",0" );
        if( mToggling )
            mFile.Put( sample % 2 != 0 ? ",1" : ",0" );
        mFile.Put( '\n' );
    }

    TextFile mFile;
    bool mToggling;
    uint64_t mSample = 0; // the next sample without a row, when toggling
    unsigned mLevels = 0;
};
}

std::unique_ptr<CaptureStream> OpenChangeListStream( const std::string& path, bool toggling )
{
    return std::make_unique<ChangeListStream>( path, toggling );
}
