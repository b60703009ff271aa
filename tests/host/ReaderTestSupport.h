#pragma once
// What the capture readers' tests share: a small capture, and a sink that keeps what is
// streamed and checks the promises of the interface as it comes (order, no change at sample 0,
// Reached rising and honoured).
#include "CaptureReader.h"
#include <gtest/gtest.h>
#include <vector>

// Three channels with changes together and apart, one without any.
inline Capture ThreeChannels( U64 sampleRate )
{
    Capture capture;
    capture.sampleRate = sampleRate;
    capture.endSample = 5000;
    capture.channels = { { "SCL", BIT_HIGH, { 10, 20, 30, 40, 4999 } },
                         { "SDA", BIT_LOW, { 20, 35, 1000 } }, // 20: together with SCL
                         { "SDA1", BIT_HIGH, {} } };
    return capture;
}

class RecordingSink : public TransitionSink
{
  public:
    explicit RecordingSink( size_t slots ) : transitions( slots ) {}

    void Transition( size_t slot, U64 sample ) override
    {
        ASSERT_LT( slot, transitions.size() );
        EXPECT_GT( sample, 0u );
        EXPECT_GE( sample, mLast ) << "samples went back";
        EXPECT_GE( sample, mReached ) << "a change below a sample already reached";
        if( !transitions[ slot ].empty() )
        {
            EXPECT_GT( sample, transitions[ slot ].back() ) << "slot " << slot;
        }
        transitions[ slot ].push_back( sample );
        mLast = sample;
        mSamplesSinceReached.push_back( sample );
    }

    void Reached( U64 sample ) override
    {
        EXPECT_GE( sample, mReached );
        mReached = sample;
        ++reachedCalls;
        // Changes of more than one sample between two calls: the step was not the smallest.
        for( U64 s : mSamplesSinceReached )
            if( s != mSamplesSinceReached.front() )
                ++widerSteps;
        mSamplesSinceReached.clear();
    }

    U64 LastReached() const { return mReached; }

    std::vector<std::vector<U64>> transitions;
    size_t reachedCalls = 0, widerSteps = 0;

  private:
    U64 mLast = 0, mReached = 0;
    std::vector<U64> mSamplesSinceReached;
};
