#pragma once
// The HDR-DDR frame: the protocol machine's frame that it sets up and commits for every event,
// and the wrapper the results side puts around a stored HDR-DDR frame for its texts.
#include "../core/I3cGenericFrame.h"
#include "I3cDDRDefinitions.h"
#include "I3cDDRLowLevelStateMachine.h"
#include <string>

class I3cDDRFrame : public I3cGenericFrame
{
  public:
    // Flag bits set by the protocol machine.
    enum Flags : U8
    {
        ParityError = 0x01,
        CrcValueError = 0x02,
        CrcTokenError = 0x04
    };

    I3cDDRFrame() = default;
    explicit I3cDDRFrame( const Frame& frame ) : I3cGenericFrame( frame ) {}
    ~I3cDDRFrame() = default;

    typedef I3cDDRLowLevelStateMachine::DDRLowLevelCommunicationEvent Event;

    void SetEventData( const Event& event );
    void SetupFrame( I3cDDR::DDRFrameType type, const Event& event, const I3C::TemplateList* templates );
    // Keeps the second data word: a frame without a template list.
    void SetupFrame( I3cDDR::DDRFrameType type, const Event& event );
    void SetFlag( U8 flags ) { mFrame.mFlags = flags; }
    U8 GetFlag() const { return mFrame.mFlags; }
    void ClearFrameV1();

    U8 GetType() override { return mFrame.mType; }
    std::string ReplaceValueInBubbleString( U8 templateIndex ) override;
    void AddFramesAndCommit( I3cAnalyzerResults* results ) override;
    bool CheckIfFrameIsNeeded( U8 type ) override;
    std::string GetLineForCSV( U32 frameIndex, U64 triggerSample, U32 sampleRate ) override;
    // The texts above, appended to `out`.
    void AppendBubbleText( std::string& out, U8 templateIndex ) const;
    void AppendLineForCSV( std::string& out, U32 frameIndex, U64 triggerSample, U32 sampleRate ) const;

  private:
    void FillPlaceholder( std::string& out, size_t placeholder ) const;
    // The longest template, shown as "DDR Info".
    void AppendInfoText( std::string& out ) const;
    std::string InfoText() const;
    // The "DDR Error" text of the frame's flags.
    void AppendErrorText( std::string& out ) const;
    std::string ErrorText() const;
};
