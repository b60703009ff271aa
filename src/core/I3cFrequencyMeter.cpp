#include "I3cFrequencyMeter.h"
#include <algorithm>

I3cFrequencyMeter::I3cFrequencyMeter( U32 sampleRate ) : mSampleRate( sampleRate )
{
}

void I3cFrequencyMeter::startFrequencyMeter( U64 sample )
{
    mPreviousSample = sample;
    mValues.clear();
    mResult = 0;
    mRunning = true;
}

void I3cFrequencyMeter::feedFrequencyMeter( U64 sample )
{
    // Edges come at rising sample numbers; a zero period would only come from a misuse.
    if( mRunning && sample > mPreviousSample )
        mValues.push_back( static_cast<U32>( U64( mSampleRate ) / ( sample - mPreviousSample ) ) );
    mPreviousSample = sample;
}

void I3cFrequencyMeter::stopFrequencyMeter()
{
    std::sort( mValues.begin(), mValues.end() );
    const size_t n = mValues.size();
    if( n < 3 )
    {
        mResult = 0;
    }
    else
    {
        // 64 bits: eight rates near a high sample rate overflow a 32-bit sum.
        U64 sum = 0;
        for( size_t i = 1; i + 1 < n; ++i )
            sum += mValues[ i ];
        mResult = static_cast<U32>( sum / ( n - 2 ) );
    }
    mValues.clear();
    mRunning = false;
}

U32 I3cFrequencyMeter::getFrequencyMeasurement()
{
    const U32 result = mResult;
    mResult = 0;
    mPreviousSample = 0;
    return result;
}
