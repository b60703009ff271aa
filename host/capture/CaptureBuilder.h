#pragma once
// Collects a capture's channels as a reader meets their levels: the level at sample 0, then
// every change. Shared by the file readers and the simulation run.
#include "Capture.h"
#include <string>
#include <vector>

class CaptureBuilder
{
  public:
    explicit CaptureBuilder( const std::vector<std::string>& names );

    size_t ChannelCount() const { return mCapture.channels.size(); }
    BitState Level( size_t channel ) const { return mLevel[ channel ]; }
    // The level at sample 0.
    void SetInitial( size_t channel, BitState level );
    // The level from `sample` on (samples never decrease per channel). Two changes at one
    // sample cancel out, so no channel ever holds two transitions at the same sample.
    void Set( size_t channel, U64 sample, BitState level );
    // The capture, `endSample` raised past its last transition if need be.
    Capture Finish( U64 sampleRate, U64 endSample );

  private:
    Capture mCapture;
    std::vector<BitState> mLevel;
};
