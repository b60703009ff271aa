#include "I3cSDRLowLevelStateMachine.h"
#include "../core/I3cEdgeSearch.h"
#include "../core/I3cAnalyzerResults.h"
#include "../core/I3cAnalyzerSettings.h"
#include "../core/I3cDebugLogger.h"
#include "../core/I3cSaturatingCounter.h"

namespace
{
// SDA falls counted during one SCL-low phase that make a pattern instead of a data bit.
constexpr U8 cFallsHdrRestart = 2;
constexpr U8 cFallsHdrExit = 4;
constexpr U8 cFallsTargetReset = 7;
}

I3cSDRLowLevelStateMachine::I3cSDRLowLevelStateMachine( I3cAnalyzerSettings* settings, AnalyzerChannelData* sda,
                                                        AnalyzerChannelData* scl, I3cAnalyzerResults* results,
                                                        U32 sampleRate )
    : mSettings( settings ), mResults( results ), mSda( sda ), mScl( scl ), mFrequencyMeter( sampleRate )
{
}

I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent I3cSDRLowLevelStateMachine::GetEvent()
{
    if( !mQueued )
        QueueEvent();
    mQueued = false;
    return mQueuedEvent;
}

I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent I3cSDRLowLevelStateMachine::PeekEvent()
{
    if( !mQueued )
        QueueEvent();
    return mQueuedEvent;
}

void I3cSDRLowLevelStateMachine::GoToNextSclFallingEdge()
{
    while( mScl->GetBitState() == BIT_HIGH )
        FindNextFlank();
}

bool I3cSDRLowLevelStateMachine::FindNextFlank()
{
    const bool first = mFirstEdge;
    if( !I3cFindNextEdge( mSda, mScl, mFirstEdge ) )
        return false;
    if( first )
    {
        mPreviousSda = mSda->GetBitState();
        mPreviousScl = mScl->GetBitState();
    }
    return true;
}

bool I3cSDRLowLevelStateMachine::CheckUndersampling( BitState sda, BitState scl )
{
    // Both lines changed between two edges we looked at: an edge between them went unseen.
    const bool undersampled = sda != mPreviousSda && scl != mPreviousScl;
    if( undersampled )
    {
        mEvent.mUndersampled = true;
        mResults->AddMarker( mScl->GetSampleNumber(), AnalyzerResults::ErrorX, mSettings->mSclChannel );
    }
    mPreviousSda = sda;
    mPreviousScl = scl;
    return undersampled;
}

void I3cSDRLowLevelStateMachine::QueueEvent()
{
    mEvent.mUndersampled = false;
    if( mReadLevelsOnReturn )
    {
        mReadLevelsOnReturn = false;
        mPreviousSda = mSda->GetBitState();
        mPreviousScl = mScl->GetBitState();
    }
    if( mStopPending )
    {
        // The STOP read on the sample of the exit's last rise, which is where the cursors stand.
        mStopPending = false;
        CompleteAt( Stop, IdleBus );
        mQueuedEvent = mEvent;
        mQueued = true;
        return;
    }
    for( ;; )
    {
        if( !FindNextFlank() )
            continue;
        const BitState sda = mSda->GetBitState();
        const BitState scl = mScl->GetBitState();
        const bool undersampled = CheckUndersampling( sda, scl );
        mNow = mSda->GetSampleNumber();

        bool complete = false;
        switch( mState )
        {
        case IdleBus:
            complete = OnIdleBus( sda, scl, undersampled );
            break;
        case StartDetected:
            complete = OnStartDetected( scl );
            break;
        case SclLow:
            complete = OnSclLow( sda, scl, undersampled );
            break;
        case SclHigh:
            complete = OnSclHigh( sda, scl, undersampled );
            break;
        case WaitStopAfterHdrExit:
        case WaitStopAfterTargetReset:
            complete = OnWaitStop( sda, scl );
            break;
        case WaitRestartAfterTargetReset:
            complete = OnWaitRestartAfterTargetReset( sda, scl );
            break;
        case BusError:
            complete = OnBusError( sda, scl );
            break;
        }
        if( complete )
        {
            mQueuedEvent = mEvent;
            mQueued = true;
            return;
        }
    }
}

bool I3cSDRLowLevelStateMachine::OnIdleBus( BitState sda, BitState scl, bool undersampled )
{
    if( sda == BIT_LOW && scl == BIT_HIGH )
        return CompleteAt( Start, StartDetected );
    if( sda == BIT_HIGH && scl == BIT_LOW )
    {
        mSdaFallCount = 0;
        mState = SclLow;
    }
    else if( sda == BIT_LOW && scl == BIT_LOW )
    {
        if( undersampled )
        {
            // A START whose SDA and SCL falls share one sample: SCL is low already, so go
            // on as its SCL fall would have, or the first bit of the byte would be lost.
            mShiftRegister = 0;
            mBitCounter = 0;
            mSdaFallCount = 0;
            mState = SclLow;
        }
        else
        {
            DebugLogger::GetInstance()->PrintLog( "[%s] ERROR: Unsupported condition for the IdleBus State",
                                                  "QueueEvent" );
            mState = BusError;
        }
    }
    return false;
}

bool I3cSDRLowLevelStateMachine::OnStartDetected( BitState scl )
{
    if( scl == BIT_LOW )
    {
        mShiftRegister = 0;
        mBitCounter = 0;
        mState = SclLow;
    }
    return false;
}

bool I3cSDRLowLevelStateMachine::OnSclLow( BitState sda, BitState scl, bool undersampled )
{
    if( scl == BIT_HIGH )
        return OnSclRise( sda, undersampled );
    if( sda == BIT_LOW )
        CountSdaFall();
    return false;
}

void I3cSDRLowLevelStateMachine::CountSdaFall()
{
    // An SDA fall while SCL is low: counted, as a run of them is a pattern.
    if( mSdaFallCount == 0 )
        mFirstFallSample = mNow;
    I3cCountUp( mSdaFallCount );
}

bool I3cSDRLowLevelStateMachine::OnSclRise( BitState sda, bool undersampled )
{
    mFrequencyMeter.feedFrequencyMeter( mNow );

    // The falls counted while SCL was low make a pattern, whatever SDA did on this sample.
    switch( mSdaFallCount )
    {
    case cFallsHdrRestart:
        return CompletePattern( HdrRestartPattern, IdleBus );
    case cFallsHdrExit:
        // SDA rising with the rise that closes the exit is read as made after it: the STOP,
        // as a zero-delay simulation makes it.
        mStopPending = undersampled && sda == BIT_HIGH;
        return CompletePattern( HdrExitPattern, WaitStopAfterHdrExit );
    case cFallsTargetReset:
        return CompletePattern( TargetResetPattern, WaitRestartAfterTargetReset );
    default:
        break;
    }

    if( undersampled && mBitCounter == 0 )
        // SCL and SDA changed together before the first bit of a byte.
        return sda == BIT_HIGH ? CompleteAt( Stop, IdleBus ) : CompleteAt( Start, StartDetected );

    // A data bit.
    mSdaFallCount = 0;
    mResults->AddMarker( mScl->GetSampleNumber(), AnalyzerResults::UpArrow, mSettings->mSclChannel );
    if( mBitCounter == 0 )
    {
        mEvent.mStartSample = mNow;
        mFrequencyMeter.startFrequencyMeter( mNow );
    }
    mState = SclHigh;
    if( mBitCounter == 8 )
        return CompleteByte( sda, true );
    mShiftRegister = static_cast<U8>( ( mShiftRegister << 1 ) | ( sda == BIT_HIGH ? 1 : 0 ) );
    if( mBitCounter == 7 && !mDecodeExtraBit )
        return CompleteByte( sda, false );
    ++mBitCounter;
    return false;
}

bool I3cSDRLowLevelStateMachine::OnSclHigh( BitState sda, BitState scl, bool undersampled )
{
    if( scl == BIT_LOW )
    {
        mState = SclLow;
        // SDA falling on the sample of SCL's fall is read as made after it, as a zero-delay
        // simulation makes a pattern's first fall: counted as a fall while SCL is low.
        if( undersampled && sda == BIT_LOW )
            CountSdaFall();
        return mBitCounter != 0 && CheckSdaWhileSclHigh( sda, undersampled );
    }
    if( mBitCounter != 0 )
        return CheckSdaWhileSclHigh( sda, undersampled );
    // A byte has just ended: only a falling SDA (repeated START) counts; a rising one is the
    // target releasing the bus after its ninth bit.
    if( sda == BIT_LOW && !undersampled )
        return CompleteAt( Start, StartDetected );
    return false;
}

bool I3cSDRLowLevelStateMachine::CheckSdaWhileSclHigh( BitState sda, bool undersampled )
{
    const BitState lastBit = ( mShiftRegister & 1 ) ? BIT_HIGH : BIT_LOW;
    if( sda == lastBit || undersampled )
        return false;
    return sda == BIT_HIGH ? CompleteAt( Stop, IdleBus ) : CompleteAt( Start, StartDetected );
}

bool I3cSDRLowLevelStateMachine::OnWaitStop( BitState sda, BitState scl )
{
    return sda == BIT_HIGH && scl == BIT_HIGH && CompleteAt( Stop, IdleBus );
}

bool I3cSDRLowLevelStateMachine::OnWaitRestartAfterTargetReset( BitState sda, BitState scl )
{
    return sda == BIT_LOW && scl == BIT_HIGH && CompleteAt( Start, WaitStopAfterTargetReset );
}

bool I3cSDRLowLevelStateMachine::OnBusError( BitState sda, BitState scl )
{
    if( sda == BIT_HIGH && scl == BIT_HIGH )
        mState = IdleBus;
    return false;
}

bool I3cSDRLowLevelStateMachine::CompleteAt( EventType type, State next )
{
    mEvent.mType = type;
    mEvent.mStartSample = mNow;
    mEvent.mEndSample = mNow;
    mState = next;
    return true;
}

bool I3cSDRLowLevelStateMachine::CompletePattern( EventType type, State next )
{
    CompleteAt( type, next );
    mEvent.mStartSample = mFirstFallSample;
    mSdaFallCount = 0;
    return true;
}

bool I3cSDRLowLevelStateMachine::CompleteByte( BitState ninthBit, bool hasNinthBit )
{
    mEvent.mType = FullByte;
    mEvent.mData = mShiftRegister;
    mEvent.mHasExtraBit = hasNinthBit;
    if( hasNinthBit )
        mEvent.mExtraBit = ninthBit == BIT_HIGH;
    mEvent.mEndSample = mNow;
    mFrequencyMeter.stopFrequencyMeter();
    mEvent.mFrequency = mFrequencyMeter.getFrequencyMeasurement();
    mShiftRegister = 0;
    mBitCounter = 0;
    return true;
}
