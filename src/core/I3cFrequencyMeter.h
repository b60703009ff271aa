#pragma once
// SCL clock-rate estimate of one SDR byte from the samples of its rising edges.
#include <AnalyzerTypes.h>
#include <vector>

class I3cFrequencyMeter
{
  public:
    explicit I3cFrequencyMeter( U32 sampleRate );

    void startFrequencyMeter( U64 sample );
    void feedFrequencyMeter( U64 sample );
    void stopFrequencyMeter();
    // Answers the result once, then clears it.
    U32 getFrequencyMeasurement();

  private:
    U32 mResult = 0;
    std::vector<U32> mValues;
    U64 mPreviousSample = 0;
    U32 mSampleRate;
    bool mRunning = false;
};
