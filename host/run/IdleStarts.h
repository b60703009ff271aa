#pragma once
// Counts, from the edges fed to the plug-in, the STARTs whose SDA fall shares its sample with SCL's
// fall on an idle bus: the plug-in's SDR decoder reads such a START without a frame of its own, and
// the bytes after it outside a transfer.
#include <AnalyzerTypes.h>

class IdleStarts
{
  public:
    // The lines' levels at sample 0: the bus is idle there when both are high.
    void Begin( BitState scl, BitState sda );
    // Each line's edges, samples never decreasing across the two.
    void Scl( U64 sample )
    {
        Now( sample );
        mSclHigh = !mSclHigh;
        if( !mSclHigh && mSdaSample == sample && !mSdaHigh && mIdleBefore )
            ++mCount;
        mIdle = false;
        mSclSample = sample;
    }
    void Sda( U64 sample )
    {
        Now( sample );
        mSdaHigh = !mSdaHigh;
        if( mSclSample == sample && !mSclHigh && !mSdaHigh && mIdleBefore )
            ++mCount;
        // Under an SCL high since an earlier sample: a STOP leaves the bus idle, a START does not.
        else if( mSclHigh && mSclSample != sample )
            mIdle = mSdaHigh;
        mSdaSample = sample;
    }
    U64 Count() const { return mCount; }

  private:
    void Now( U64 sample )
    {
        if( sample != mNow )
        {
            mNow = sample;
            mIdleBefore = mIdle;
        }
    }
    bool mSclHigh = true, mSdaHigh = true;
    bool mIdle = true, mIdleBefore = true; // now, and before the current sample's edges
    // The latest edges' samples (no edge lies at sample 0).
    U64 mSclSample = 0, mSdaSample = 0, mNow = 0;
    U64 mCount = 0;
};
