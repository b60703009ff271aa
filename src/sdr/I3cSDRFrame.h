#pragma once
// The frame of SDR decoding, shared by the SDR protocol machine and every CCC decoder: set up
// from an event, then handed to the host. Also wraps stored frames for bubbles and export.
#include "../core/I3cGenericFrame.h"
#include "I3cSDRDefinitions.h"
#include "I3cSDRLowLevelStateMachine.h"
#include <AnalyzerResults.h>
#include <string>

class I3cSDRFrame final : public I3cGenericFrame
{
  public:
    typedef I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent LowLevelCommunicationEvent;

    // Flag bits of the host frame.
    static constexpr U8 cFlagRoleMask = 0x03;
    static constexpr U8 cFlagTBit = 0x04;
    static constexpr U8 cFlagRead = 0x08;
    static constexpr U8 cFlag8BitAddress = 0x10;
    static constexpr U8 cFlagUndersampled = 0x80;

    I3cSDRFrame() = default;
    explicit I3cSDRFrame( const Frame& frame ) : I3cGenericFrame( frame ) {}

    U8 GetType() override { return mFrame.mType; }
    std::string ReplaceValueInBubbleString( U8 templateIndex ) override;
    void AddFramesAndCommit( I3cAnalyzerResults* results ) override;
    bool CheckIfFrameIsNeeded( U8 type ) override;
    std::string GetLineForCSV( U32 frameIndex, U64 triggerSample, U32 sampleRate ) override;
    // The texts above, appended to `out`.
    void AppendBubbleText( std::string& out, U8 templateIndex );
    void AppendLineForCSV( std::string& out, U32 frameIndex, U64 triggerSample, U32 sampleRate );

    // Type and event; role, read flag, address display, list and frequency stay as they were.
    void SetupFrame( I3cSDR::FrameType type, const LowLevelCommunicationEvent& event );
    // Type, event, list (its address) and role. Refuses the types that carry no list
    // (0, 1, 2, 6, 7, 13, above 16): the frame then commits nothing until the next set-up.
    void SetupFrame( I3cSDR::FrameType type, const LowLevelCommunicationEvent& event, U64 templateList,
                     I3cSDR::TBitRole role );

    void SetEventData( const LowLevelCommunicationEvent& event );
    void SetTBitRole( I3cSDR::TBitRole role );
    I3cSDR::TBitRole GetTBitRole() const;
    void SetTBitValue( bool value ) { SetFlag( cFlagTBit, value ); }
    bool GetTBitValue() const { return ( mFrame.mFlags & cFlagTBit ) != 0; }
    void SetReadFlag( bool read ) { SetFlag( cFlagRead, read ); }
    bool GetReadFlag() const { return ( mFrame.mFlags & cFlagRead ) != 0; }
    void SetAddressFormat( bool eightBit ) { SetFlag( cFlag8BitAddress, eightBit ); }
    bool Is8bitAddress() const { return ( mFrame.mFlags & cFlag8BitAddress ) != 0; }
    // The address as displayed: the whole byte with 8-bit display, else without the R/W bit.
    U8 GetAddress() const;
    void SetUndersamplingFlag( bool undersampled ) { SetFlag( cFlagUndersampled, undersampled ); }
    // Answers the undersampled bit and clears it: a frame reports it once.
    bool GetUndersamplingFlag();
    void SetFrequency( U32 frequency ) { mFrequency = frequency; }
    U32 GetFrequency() const { return mFrequency; }
    // The odd-parity bit over the masked bits: 1 when they hold an even number of ones.
    bool CalculateParity( U8 mask ) const;
    // Whether the T-bit is the odd parity of the whole byte.
    bool CheckParity() const { return CalculateParity( 0xFF ) == GetTBitValue(); }
    U8 GetByte() const { return static_cast<U8>( mFrame.mData1 ); }

  private:
    void SetFlag( U8 bit, bool on ) { mFrame.mFlags = on ? U8( mFrame.mFlags | bit ) : U8( mFrame.mFlags & ~bit ); }
    void AddFieldsAndFrame( I3cAnalyzerResults* results, const std::string& typeName );
    void AddConditionFrame( I3cAnalyzerResults* results, const std::string& typeName );
    // The word for the ninth bit under the frame's role; empty without a role.
    const std::string& TBitWord() const;
    // Appends the value of bubble placeholder n; false keeps it as written ("$srw" and "$par"
    // belong to the types that show a direction, "$par" to ADDRESS alone).
    bool FillPlaceholder( std::string& out, size_t placeholder, bool showsDirection );

    U32 mFrequency = 0;
    std::string mInfo; // the Info field's text, kept from frame to frame by the decoder's frame
    // A refused set-up must not commit what the frame held before.
    bool mSetUpValid = false;
};
