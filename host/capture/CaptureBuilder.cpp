/*
 * Builds a Capture while tracking each channel's current level in mLevel, so that Set stores only
 * real changes. Finish moves the capture out and leaves an empty one behind.
 */
#include "CaptureBuilder.h"

// Every channel starts low until SetInitial says otherwise.
CaptureBuilder::CaptureBuilder( const std::vector<std::string>& names ) : mLevel( names.size(), BIT_LOW )
{
    for( const std::string& name : names )
    {
        CaptureChannel channel;
        channel.name = name;
        channel.initial = BIT_LOW;
        mCapture.channels.push_back( channel );
    }
}

void CaptureBuilder::SetInitial( size_t channel, BitState level )
{
    mCapture.channels[ channel ].initial = level;
    mLevel[ channel ] = level;
}

void CaptureBuilder::Set( size_t channel, U64 sample, BitState level )
{
    if( mLevel[ channel ] == level )
        return;
    mLevel[ channel ] = level;
    CaptureChannel& target = mCapture.channels[ channel ];
    // A change at the same sample as the last transition undoes it: high at 5, then low again at
    // 5, leaves nothing at 5. A change at sample 0 before any transition moves the initial level
    // instead.
    if( !target.transitions.empty() && target.transitions.back() == sample )
        target.transitions.pop_back();
    else if( target.transitions.empty() && sample == 0 )
        target.initial = level;
    else
        target.transitions.push_back( sample );
}

Capture CaptureBuilder::Finish( U64 sampleRate, U64 endSample )
{
    Capture capture = std::move( mCapture );
    capture.sampleRate = sampleRate;
    capture.endSample = endSample;
    // With endSample 100 and a last transition at 120, endSample becomes 121, keeping every
    // transition below it as CheckCapture requires.
    for( const CaptureChannel& channel : capture.channels )
        if( !channel.transitions.empty() && channel.transitions.back() >= capture.endSample )
            capture.endSample = channel.transitions.back() + 1;
    mCapture = Capture();
    return capture;
}
