#pragma once
// Wraps a stored host frame in the frame kind of its mode for one bubble request or export
// line; the wrapper is destroyed as its own kind when `use` returns.
#include "I3cDefinitions.h"
#include "I3cGenericFrame.h"
#include "../sdr/I3cSDRFrame.h"
#include "../hdr_ddr/I3cDDRFrame.h"
#include "../hdr_bt/I3cBTFrame.h"
#include <AnalyzerResults.h>

// Frame kind of a mode whose decoder is not built yet: no bubbles, an export line with the
// common columns only.
class I3cUnknownFrame final : public I3cGenericFrame
{
  public:
    explicit I3cUnknownFrame( const Frame& frame ) : I3cGenericFrame( frame ) {}
    U8 GetType() override { return mFrame.mType; }
    std::string ReplaceValueInBubbleString( U8 ) override { return std::string(); }
    void AddFramesAndCommit( I3cAnalyzerResults* ) override {}
    bool CheckIfFrameIsNeeded( U8 ) override { return false; }
    std::string GetLineForCSV( U32 frameIndex, U64, U32 ) override
    {
        return std::to_string( frameIndex ) + ",,,,,,,,,,,,,,,,,\n";
    }
};

template <class Use>
void WithFrameKind( const Frame& stored, Use&& use )
{
    switch( I3C::GetDecodingMode( stored.mType ) )
    {
    case I3C::Sdr: { I3cSDRFrame frame( stored ); use( frame ); break; }
    case I3C::HdrDdr: { I3cDDRFrame frame( stored ); use( frame ); break; }
    case I3C::HdrBt: { I3cBTFrame frame( stored ); use( frame ); break; }
    default:
    {
        I3cUnknownFrame frame( stored );
        use( static_cast<I3cGenericFrame&>( frame ) );
        break;
    }
    }
}
