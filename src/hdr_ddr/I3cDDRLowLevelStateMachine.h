#pragma once
// HDR-DDR line decoder: samples SDA at both SCL edges into words and turns the SDA patterns
// made while SCL is low (HDR Restart, HDR Exit) and the STOP after an exit into events.
#include "../core/I3cAnalyzerSettings.h"
#include <AnalyzerChannelData.h>
#include <AnalyzerTypes.h>
#include <deque>

class I3cAnalyzerResults;

class I3cDDRLowLevelStateMachine
{
  public:
    enum EventType : S32
    {
        DdrWord = 0,
        DdrPreambleOnly = 1,
        DdrCrcWord = 2,
        DdrHdrExitPattern = 3,
        DdrHdrRestartPattern = 4,
        DdrIncompleteWord = 5,
        DdrStop = 6
    };

    struct DDRLowLevelCommunicationEvent
    {
        U32 value = 0; // the bits gathered, first bit highest
        U64 startSample = 0;
        U64 endSample = 0;
        S32 type = DdrWord;
    };

    enum LineState : S32
    {
        WordStart = 0,
        SclLowHalf = 1,
        SclHighHalf = 2,
        WaitStop = 3,
        WaitSclLow = 4
    };

    I3cDDRLowLevelStateMachine( I3cAnalyzerSettings* settings, AnalyzerChannelData* sda, AnalyzerChannelData* scl,
                                I3cAnalyzerResults* results );

    DDRLowLevelCommunicationEvent GetEvent();
    DDRLowLevelCommunicationEvent PeekEvent();
    // Processes flanks until at least one event is queued.
    void QueueEvent();
    // Moves both channels to the next flank; false when the capture has none yet.
    bool FindNextFlank();
    // Both lines changed at the same sample.
    bool CheckUndersampling( BitState sda, BitState scl ) const;

  private:
    // One flank, already read: `sda` the level a bit takes, `sdaAfter` the level after the
    // flank (they differ where SDA changed on the sample of an SCL edge); true once it queued
    // an event.
    bool ProcessFlank( BitState sda, BitState scl, BitState sdaAfter );
    bool OnSclLowHalf( BitState sda, BitState scl, BitState sdaAfter );
    bool OnSclHighHalf( BitState sda, BitState scl, BitState sdaAfter );
    // An SDA change while SCL is low: a run of them is a pattern.
    void CountSdaChange( BitState sda );
    // `sdaRose`: SDA rose on the sample of the SCL rise that closes the pattern.
    bool OnPattern( bool sdaRose );
    bool QueueStop();
    void TakeBit( BitState sda );
    // The rising edge that takes an ordinary bit.
    void TakeRisingBit( BitState sda );
    void DrawOwedArrow();
    void UpArrow();
    void Queue( S32 type );
    U64 Position() const { return mSda->GetSampleNumber(); }

    I3cAnalyzerSettings* mSettings;
    I3cAnalyzerResults* mResults;
    AnalyzerChannelData* mSda;
    AnalyzerChannelData* mScl;
    DDRLowLevelCommunicationEvent mEvent;
    S32 mLineState = WordStart;
    // Only whether the current word has seen an SCL edge (non-zero) matters.
    S32 mLastEdge = 0;
    bool mFirstFlank = true;
    U32 mShiftRegister = 0;
    U8 mBitCount = 0;
    U8 mSdaToggles = 0;
    U8 mSdaFalls = 0;
    U64 mLastFallSample = 0;
    U64 mBit11Sample = 0;
    BitState mPrevSda = BIT_LOW;
    BitState mPrevScl = BIT_LOW;
    // The down arrow of a falling edge is drawn late: a pattern after a CRC word or an
    // incomplete word drops it.
    bool mDownArrowPending = false;
    U64 mDownArrowSample = 0;
    std::deque<DDRLowLevelCommunicationEvent> mEventQueue;
};
