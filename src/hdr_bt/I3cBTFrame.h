#pragma once
// The HDR-BT frame kind: the machine fills and commits one again and again; the results side
// wraps a copy of a stored frame in one for its bubble texts and export line.
#include "../core/I3cGenericFrame.h"
#include "I3cBTDefinitions.h"
#include "I3cBTLowLevelStateMachine.h"
#include <string>

class I3cBTFrame final : public I3cGenericFrame
{
  public:
    I3cBTFrame() = default;
    explicit I3cBTFrame( const Frame& frame ) : I3cGenericFrame( frame ) {}

    void SetEventData( const I3cBTLowLevelStateMachine::BTLowLevelCommunicationEvent& event );
    void SetupFrame( I3cBT::BTFrameType type, const I3cBTLowLevelStateMachine::BTLowLevelCommunicationEvent& event,
                     U64 templateList );
    void SetupFrame( I3cBT::BTFrameType type, const I3cBTLowLevelStateMachine::BTLowLevelCommunicationEvent& event );
    void SetFlag( U8 flags ) { mFrame.mFlags = flags; }
    U8 GetFlag() const { return mFrame.mFlags; }
    void ClearFrameV1() { mFrame = Frame(); }

    U8 GetType() override { return mFrame.mType; }
    std::string ReplaceValueInBubbleString( U8 templateIndex ) override;
    void AddFramesAndCommit( I3cAnalyzerResults* results ) override;
    bool CheckIfFrameIsNeeded( U8 type ) override { return type != I3cBT::BtStop; }
    std::string GetLineForCSV( U32 frameIndex, U64 triggerSample, U32 sampleRate ) override;
    // The texts above, appended to `out`.
    void AppendBubbleText( std::string& out, U8 templateIndex ) const;
    void AppendLineForCSV( std::string& out, U32 frameIndex, U64 triggerSample, U32 sampleRate ) const;

  private:
    U8 Byte() const { return static_cast<U8>( mFrame.mData1 & 0xFF ); }
    U8 Index() const { return static_cast<U8>( ( mFrame.mData1 >> 8 ) & 0xFF ); }
    bool IsTransition() const
    {
        return mFrame.mType == I3cBT::BtData && ( mFrame.mFlags & I3cBT::FlagTransition ) != 0;
    }
    bool CarriesByte() const;
    // What "$detail" stands for, without its leading space; nothing for most bytes.
    void AppendDetail( std::string& out ) const;
    const std::string& BlockWord() const;
    void AppendErrorWords( std::string& out ) const;
    std::string ErrorWords() const;
    const std::string& TypeName() const;
};
