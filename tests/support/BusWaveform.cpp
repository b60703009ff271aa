/*
 * Keeps each line's level and change list against a fractional clock; Set records changes at the
 * rounded current sample, and ToCapture turns the lists into channels.
 */
#include "BusWaveform.h"
#include <cmath>

BusWaveform::BusWaveform( U64 sampleRate, double sclHz, int extraLanes )
    : mSampleRate( sampleRate ), mSclHz( sclHz ), mExtraLanes( extraLanes )
{
    mLevel.fill( BIT_HIGH );
    mInitial.fill( BIT_HIGH );
}

U64 BusWaveform::Now() const
{
    // Rounds half up: a time of 7.5 gives sample 8, and 7.49 gives sample 7.
    return static_cast<U64>( std::floor( mTime + 0.5L ) );
}

void BusWaveform::AdvanceSamples( double samples )
{
    mTime += samples;
}

void BusWaveform::Set( Line line, BitState level )
{
    if( mLevel[ line ] == level )
        return;
    mLevel[ line ] = level;
    auto& list = mTransitions[ line ];
    // A first change at sample 0 rewrites the initial level instead of recording a transition at
    // 0.
    const U64 now = Now();
    // Two changes on one sample cancel out.
    if( !list.empty() && list.back() == now )
        list.pop_back();
    else if( list.empty() && now == 0 )
        mInitial[ line ] = level;
    else
        list.push_back( now );
}

void BusWaveform::ToggleSda( int changes, double spacing )
{
    for( int i = 0; i < changes; ++i )
    {
        AdvanceSamples( spacing );
        Set( SDA, mLevel[ SDA ] == BIT_HIGH ? BIT_LOW : BIT_HIGH );
    }
}

Capture BusWaveform::ToCapture() const
{
    static const char* const cNames[ cLineCount ] = { "SCL", "SDA", "SDA1", "SDA2", "SDA3" };
    Capture capture;
    capture.sampleRate = mSampleRate;
    // One past now, raised to one past the last transition if a transition lies later.
    capture.endSample = Now() + 1;
    // Only 2 + mExtraLanes channels are emitted, capped at the five named lines.
    for( int line = 0; line < 2 + mExtraLanes && line < cLineCount; ++line )
    {
        CaptureChannel channel;
        channel.name = cNames[ line ];
        channel.initial = mInitial[ line ];
        channel.transitions = mTransitions[ line ];
        if( !channel.transitions.empty() && channel.transitions.back() >= capture.endSample )
            capture.endSample = channel.transitions.back() + 1;
        capture.channels.push_back( channel );
    }
    return capture;
}
