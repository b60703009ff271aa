#pragma once
// The SDR line decoder: walks SCL and SDA edge by edge and turns the levels into bus events
// (START, byte, STOP and the three SCL-low SDA patterns), decoded on demand one at a time.
#include "../core/I3cFrequencyMeter.h"
#include <AnalyzerChannelData.h>
#include <AnalyzerTypes.h>

class I3cAnalyzerSettings;
class I3cAnalyzerResults;

class I3cSDRLowLevelStateMachine
{
  public:
    enum EventType : S32
    {
        Start = 0, // START or repeated START
        FullByte = 1,
        Stop = 2,
        HdrExitPattern = 3,
        HdrRestartPattern = 4,
        TargetResetPattern = 5
    };

    // One bus event. The decoder reuses one record and rewrites only the fields an event of
    // its type owns, so START, STOP and pattern events carry the byte, ninth bit and
    // frequency of the latest byte (an ABORT frame relies on that).
    struct LowLevelCommunicationEvent
    {
        EventType mType = Start;
        U8 mData = 0;
        bool mHasExtraBit = false; // the byte was read with its ninth bit
        bool mExtraBit = false;    // SDA high at the ninth SCL rise
        bool mUndersampled = false;
        U64 mStartSample = 0;
        U64 mEndSample = 0;
        U32 mFrequency = 0; // SCL rate of the byte in Hz, 0 with fewer than three periods
    };

    enum State : S32
    {
        IdleBus = 0,
        StartDetected = 1,
        SclLow = 2,
        SclHigh = 3,
        WaitStopAfterHdrExit = 4,
        WaitRestartAfterTargetReset = 5,
        WaitStopAfterTargetReset = 6,
        BusError = 7
    };

    I3cSDRLowLevelStateMachine( I3cAnalyzerSettings* settings, AnalyzerChannelData* sda, AnalyzerChannelData* scl,
                                I3cAnalyzerResults* results, U32 sampleRate );

    // Takes the next event, decoding it first if none is queued.
    LowLevelCommunicationEvent GetEvent();
    // The next event, decoded first if none is queued; it stays queued.
    LowLevelCommunicationEvent PeekEvent();
    // Whether bytes not decoded yet are read with their ninth bit.
    void DecodeExtraBit( bool decode ) { mDecodeExtraBit = decode; }
    // Moves the cursors to the next falling SCL edge (nothing if SCL is low already);
    // state, levels and queue stay.
    void GoToNextSclFallingEdge();
    // The bus goes to another mode: another line decoder moves the cursors until SDR is
    // current again, so the levels seen last are stale by then and are read anew.
    void ReadLevelsOnReturn() { mReadLevelsOnReturn = true; }

    State GetState() const { return mState; }

  private:
    bool FindNextFlank();
    bool CheckUndersampling( BitState sda, BitState scl );
    void QueueEvent();

    // Per state: handle one edge; true when it completed an event.
    bool OnIdleBus( BitState sda, BitState scl, bool undersampled );
    bool OnStartDetected( BitState scl );
    bool OnSclLow( BitState sda, BitState scl, bool undersampled );
    void CountSdaFall();
    bool OnSclRise( BitState sda, bool undersampled );
    bool OnSclHigh( BitState sda, BitState scl, bool undersampled );
    bool CheckSdaWhileSclHigh( BitState sda, bool undersampled );
    bool OnWaitStop( BitState sda, BitState scl );
    bool OnWaitRestartAfterTargetReset( BitState sda, BitState scl );
    bool OnBusError( BitState sda, BitState scl );

    // Completing events: fill the record's fields of that type and set the next state.
    bool CompleteAt( EventType type, State next );
    bool CompletePattern( EventType type, State next );
    bool CompleteByte( BitState ninthBit, bool hasNinthBit );

    I3cAnalyzerSettings* mSettings;
    I3cAnalyzerResults* mResults;
    AnalyzerChannelData* mSda;
    AnalyzerChannelData* mScl;

    LowLevelCommunicationEvent mEvent;
    State mState = IdleBus;
    bool mFirstEdge = true;
    BitState mPreviousSda = BIT_LOW;
    BitState mPreviousScl = BIT_LOW;
    U8 mShiftRegister = 0;
    U8 mBitCounter = 0;
    bool mDecodeExtraBit = true;
    U8 mSdaFallCount = 0; // stops at 255, never wraps into a pattern
    U64 mFirstFallSample = 0;
    U64 mNow = 0;
    bool mReadLevelsOnReturn = false;
    bool mStopPending = false; // a STOP on the sample of the event just completed

    // The queue never holds more than the one event decoded ahead.
    bool mQueued = false;
    LowLevelCommunicationEvent mQueuedEvent;

    I3cFrequencyMeter mFrequencyMeter;
};
