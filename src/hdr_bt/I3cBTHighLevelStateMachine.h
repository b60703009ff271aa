#pragma once
// HDR-BT protocol machine: follows header, transition bytes, data blocks and CRC block of each
// message, checks their parities and the CRC, commits one frame per event and tells the line
// decoder how many lanes carry the next bits.
#include "../core/GenericHLSM.h"
#include "../core/I3cHighLevelStateMachineHandler.h"
#include "I3cBTFrame.h"
#include "I3cBTLowLevelStateMachine.h"
#include <array>

class I3cAnalyzerSettings;
class I3cAnalyzerResults;

class I3cBTStateMachine final : public GenericHLSM
{
  public:
    enum BTState : U32
    {
        BtIdle = 0,
        BtHeader = 1,
        BtTransition = 2,
        BtDataBlock = 3,
        BtCrcBlock = 4,
        BtAfterCrc = 5,
        BtAfterExit = 6,
        BtError = 7
    };

    static constexpr U8 cHeaderLength = 7;
    static constexpr U8 cDataBlockLength = 32;
    static constexpr U8 cCrcBlockLength = 6;

    I3cBTStateMachine( I3cAnalyzerSettings* settings, AnalyzerChannelData* sda, AnalyzerChannelData* scl,
                       const I3cLaneChannels& lanes, I3C::MultiLaneConfig* mlConfig, I3cAnalyzerResults* results );

    I3C::I3CDataMode ProcessLowLevelCommunicationEvent() override;
    void ExitToNextMode( I3C::I3CDataMode nextMode ) override;

    // The checks of a message; pure, so they stand alone.
    static bool CheckHeaderParity( const std::array<U8, 5>& bytes, U8 control );
    static bool CheckTransitionParity( U8 transition );
    static bool CheckCRCControlParity( U8 control );
    static U8 UnswizzleTransition( U8 byte, U8 laneCount );
    static U32 UpdateCrc( U32 crc, U8 byte, bool crc32 );

  private:
    typedef I3cBTLowLevelStateMachine::BTLowLevelCommunicationEvent Event;

    void OnByte();
    void OnPattern( bool exit );
    I3C::I3CDataMode OnStop();

    void StartHeader();
    void OnHeaderByte();
    void OnTransitionByte();
    void OnDataByte();
    void OnCrcByte();

    U8 ResolveLaneCountFromHeader() const;
    U8 UnswizzleTransition( U8 byte ) const { return UnswizzleTransition( byte, mResolvedLaneCount ); }
    void ApplyLanePhaseForCurrentState();
    void ResetHeader();
    void ResetDataBlock();
    void ResetCrcBlock();
    void ResetCrc();
    void UpdateCrc( U8 byte ) { mCrc = UpdateCrc( mCrc, byte, mCrc32 ); }
    U8 EventByte() const { return static_cast<U8>( mEvent.mValue & 0xFF ); }
    void Commit( I3cBT::BTFrameType type, U64 value, const I3C::TemplateList& list, U8 flags = 0 );
    void CommitFrame();

    I3cBTLowLevelStateMachine mLowLevel;
    I3cBTFrame mFrame;
    I3cAnalyzerSettings* mSettings;
    I3cAnalyzerResults* mResults;
    I3C::MultiLaneConfig* mMlConfig;
    BTState mState = BtIdle;
    Event mEvent;

    // Header block.
    std::array<U8, cHeaderLength> mHeader{};
    U8 mHeaderCount = 0;
    bool mRead = false;
    bool mCrc32 = false;

    // Transition byte and the data block it opens.
    U8 mTransition = 0;
    bool mLast = false;
    bool mTerm = false;
    bool mDelay = false;
    U8 mTransitionFlags = 0;
    U8 mValidLength = 0;
    U8 mDataToCome = 0;
    U8 mDataReceived = 0;
    U8 mDataIndex = 0;

    // CRC block.
    std::array<U8, cCrcBlockLength> mCrcBlock{};
    U8 mCrcCount = 0;

    U32 mCrc = 0;
    U8 mResolvedLaneCount = 1;
};
