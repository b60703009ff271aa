#pragma once
// Builds bus waveforms for the tests: the levels of SCL, SDA and the extra lanes over time,
// with exact (fractional) time kept so that long waveforms do not drift. The mode builders
// (SDR, HDR-DDR, HDR-BT) add bus elements on top of these primitives.
#include "Capture.h"
#include <AnalyzerTypes.h>
#include <array>
#include <string>
#include <vector>

class BusWaveform
{
  public:
    enum Line
    {
        SCL = 0,
        SDA = 1,
        SDA1 = 2,
        SDA2 = 3,
        SDA3 = 4
    };
    static constexpr int cLineCount = 5;

    // extraLanes: how many of SDA1..SDA3 the capture carries (0 to 3). Both lines idle high.
    BusWaveform( U64 sampleRate, double sclHz, int extraLanes = 0 );

    U64 SampleRate() const { return mSampleRate; }
    double SclHz() const { return mSclHz; }
    // Samples per SCL period (fractional).
    double Period() const { return double( mSampleRate ) / mSclHz; }
    U64 Now() const;
    // Moves time forward; fractions of a sample add up exactly.
    void AdvanceSamples( double samples );
    void AdvancePeriods( double periods ) { AdvanceSamples( periods * Period() ); }
    void AdvanceSeconds( double seconds ) { AdvanceSamples( seconds * double( mSampleRate ) ); }

    BitState Level( Line line ) const { return mLevel[ line ]; }
    // Sets a line at the current sample (no change if it is already at that level).
    void Set( Line line, BitState level );
    void Set( Line line, int level ) { Set( line, level ? BIT_HIGH : BIT_LOW ); }
    // SDA changes `changes` times, `spacing` samples apart (noise on the line); SCL stays.
    void ToggleSda( int changes, double spacing = 1 );

    // The capture: channels "SCL", "SDA" and the extra lanes "SDA1".., ending a little after now.
    Capture ToCapture() const;

  private:
    U64 mSampleRate;
    double mSclHz;
    int mExtraLanes;
    long double mTime = 0;
    std::array<BitState, cLineCount> mLevel;
    std::array<BitState, cLineCount> mInitial;
    std::array<std::vector<U64>, cLineCount> mTransitions;
};
