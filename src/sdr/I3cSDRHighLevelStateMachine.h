#pragma once
// The SDR protocol machine: turns SDR bus events into frames (START/STOP, address headers,
// private and legacy I2C data, In-Band Interrupts, Hot-Join, patterns), hands CCCs to their
// decoders and answers the bus mode to run next.
#include "../ccc/CCCHandlers.h"
#include "../core/GenericHLSM.h"
#include "../core/I3cAnalyzerSettings.h"
#include "I3cSDRFrame.h"
#include "I3cSDRLowLevelStateMachine.h"

class I3cAnalyzerResults;

class I3cSDRHighLevelStateMachine final : public GenericHLSM
{
  public:
    typedef I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent LowLevelCommunicationEvent;

    enum State : S32
    {
        Idle = 0,
        AfterStart = 1,            // an address header is awaited
        AfterBroadcast = 2,        // after 0x7E: a CCC code or a repeated START
        AfterBroadcastRestart = 3, // 0x7E, repeated START: a target address is awaited
        CccRunning = 4,
        PrivateTransfer = 5,
        LegacyI2cTransfer = 6,
        IbiAddressed = 7,
        IbiReceivingData = 8
    };

    I3cSDRHighLevelStateMachine( I3cAnalyzerSettings* settings, AnalyzerChannelData* sda, AnalyzerChannelData* scl,
                                 I3cAnalyzerResults* results, U32 sampleRate );

    I3C::I3CDataMode ProcessLowLevelCommunicationEvent() override;
    void ExitToNextMode( I3C::I3CDataMode nextMode ) override;

    State GetState() const { return mState; }

  private:
    // Rules of one state for one event; they answer the mode to run next.
    I3C::I3CDataMode OnIdle( const LowLevelCommunicationEvent& event );
    I3C::I3CDataMode OnAfterStart( const LowLevelCommunicationEvent& event );
    I3C::I3CDataMode OnAfterBroadcast( const LowLevelCommunicationEvent& event );
    I3C::I3CDataMode OnAfterBroadcastRestart( const LowLevelCommunicationEvent& event );
    I3C::I3CDataMode OnCccRunning( const LowLevelCommunicationEvent& event );
    I3C::I3CDataMode OnTransferData( const LowLevelCommunicationEvent& event );
    // STOP and the patterns, alike in every state but `CccRunning`; false for START and bytes.
    bool OnCommonEvent( const LowLevelCommunicationEvent& event, bool logUnknown );

    void DecodeAddressHeader( const LowLevelCommunicationEvent& event );
    I3C::I3CDataMode DecodeCccCode( const LowLevelCommunicationEvent& event );
    void CheckAbort();

    // Set up the frame (four-argument form) and commit it.
    void CommitFrame( I3cSDR::FrameType type, const LowLevelCommunicationEvent& event, const I3C::TemplateList& list,
                      I3cSDR::TBitRole role );
    // The same for an address frame, shown in the selected address format.
    void CommitAddressFrame( I3cSDR::FrameType type, const LowLevelCommunicationEvent& event,
                             const I3C::TemplateList& list );
    // Set up the frame (two-argument form) and commit it.
    void CommitCondition( I3cSDR::FrameType type, const LowLevelCommunicationEvent& event );
    void Mark( U64 sample, AnalyzerResults::MarkerType kind );

    I3cSDRLowLevelStateMachine mLowLevelStateMachine;
    I3cAnalyzerSettings* mSettings;
    I3cAnalyzerResults* mResults;
    I3cSDRFrame mFrame;
    State mState = Idle;
    State mPreviousState = Idle;
    U32 mWriteFlag = 0;
    I3cCCCHandler mCCCHandler;
    I3cAnalyzerSettings::AmbiguousByteHandler mAmbiguousByteHandler;
    I3cAnalyzerSettings::I3cVersion mI3cVersion;
    S32 mAddressDisplayFormat;
};
