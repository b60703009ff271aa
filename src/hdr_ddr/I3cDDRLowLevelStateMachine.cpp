#include "I3cDDRLowLevelStateMachine.h"
#include "../core/I3cEdgeSearch.h"
#include "../core/I3cAnalyzerResults.h"
#include "../core/I3cSaturatingCounter.h"

namespace
{
const U8 cWordBits = 20;
const U8 cCrcWordBits = 12;
const U8 cPreambleBits = 2;

// Four or five SDA changes while SCL is low.
bool IsPatternCount( U8 count )
{
    return count == 4 || count == 5;
}
}

I3cDDRLowLevelStateMachine::I3cDDRLowLevelStateMachine( I3cAnalyzerSettings* settings, AnalyzerChannelData* sda,
                                                        AnalyzerChannelData* scl, I3cAnalyzerResults* results )
    : mSettings( settings ), mResults( results ), mSda( sda ), mScl( scl )
{
}

I3cDDRLowLevelStateMachine::DDRLowLevelCommunicationEvent I3cDDRLowLevelStateMachine::GetEvent()
{
    if( mEventQueue.empty() )
        QueueEvent();
    const DDRLowLevelCommunicationEvent event = mEventQueue.front();
    mEventQueue.pop_front();
    return event;
}

I3cDDRLowLevelStateMachine::DDRLowLevelCommunicationEvent I3cDDRLowLevelStateMachine::PeekEvent()
{
    if( mEventQueue.empty() )
        QueueEvent();
    return mEventQueue.front();
}

bool I3cDDRLowLevelStateMachine::CheckUndersampling( BitState sda, BitState scl ) const
{
    return sda != mPrevSda && scl != mPrevScl;
}

bool I3cDDRLowLevelStateMachine::FindNextFlank()
{
    const bool first = mFirstFlank;
    if( !I3cFindNextEdge( mSda, mScl, mFirstFlank ) )
        return false;
    if( first )
    {
        mPrevSda = mSda->GetBitState();
        mPrevScl = mScl->GetBitState();
    }
    return true;
}

void I3cDDRLowLevelStateMachine::QueueEvent()
{
    for( ;; )
    {
        while( !FindNextFlank() )
        {
        }
        const BitState actualSda = mSda->GetBitState();
        const BitState scl = mScl->GetBitState();
        // SDA changing at the very sample of an SCL edge: the bit is the level before.
        const BitState sda = CheckUndersampling( actualSda, scl ) ? mPrevSda : actualSda;
        mPrevSda = actualSda;
        mPrevScl = scl;
        if( ProcessFlank( sda, scl, actualSda ) )
            return;
    }
}

bool I3cDDRLowLevelStateMachine::ProcessFlank( BitState sda, BitState scl, BitState sdaAfter )
{
    switch( mLineState )
    {
    case WordStart:
        mShiftRegister = 0;
        mBitCount = 0;
        mEvent.startSample = mEvent.endSample = Position();
        mLastEdge = 0;
        if( scl == BIT_HIGH )
        {
            DrawOwedArrow();
            mDownArrowPending = false;
            UpArrow();
            TakeBit( sda );
            mLineState = SclHighHalf;
        }
        else
            mLineState = SclLowHalf;
        return false;
    case SclLowHalf:
        return OnSclLowHalf( sda, scl, sdaAfter );
    case SclHighHalf:
        return OnSclHighHalf( sda, scl, sdaAfter );
    case WaitStop:
        return sda == BIT_HIGH && scl == BIT_HIGH && QueueStop();
    case WaitSclLow:
        if( scl == BIT_LOW )
            mLineState = WordStart;
        return false;
    default:
        mLineState = WordStart;
        return false;
    }
}

bool I3cDDRLowLevelStateMachine::QueueStop()
{
    mEvent.startSample = mEvent.endSample = Position();
    Queue( DdrStop );
    mLineState = WordStart;
    mResults->AddMarker( Position(), AnalyzerResults::Stop, mSettings->mSdaChannel );
    mResults->CommitResults();
    return true;
}

bool I3cDDRLowLevelStateMachine::OnSclLowHalf( BitState sda, BitState scl, BitState sdaAfter )
{
    if( scl == BIT_LOW )
    {
        // SDA changed while SCL is low; counted only once the word has seen an SCL edge.
        if( mLastEdge != 0 )
            CountSdaChange( sda );
        return false;
    }
    if( mSdaToggles != 0 && ( IsPatternCount( mSdaToggles ) || IsPatternCount( mSdaFalls ) ) )
        return OnPattern( sda != sdaAfter && sdaAfter == BIT_HIGH );
    if( mLastEdge == 0 )
        mEvent.startSample = Position();
    TakeRisingBit( sda );
    return false;
}

void I3cDDRLowLevelStateMachine::CountSdaChange( BitState sda )
{
    I3cCountUp( mSdaToggles );
    if( sda == BIT_LOW )
        I3cCountUp( mSdaFalls );
}

bool I3cDDRLowLevelStateMachine::OnSclHighHalf( BitState sda, BitState scl, BitState sdaAfter )
{
    if( scl == BIT_HIGH )
    {
        // No START or STOP inside a word.
        mLastEdge = 2;
        return false;
    }
    TakeBit( sda );
    mLineState = SclLowHalf;
    mDownArrowPending = true;
    mDownArrowSample = mLastFallSample = mScl->GetSampleNumber();
    mLastEdge = 2;
    if( mBitCount == cWordBits )
    {
        mEvent.value = mShiftRegister;
        Queue( DdrWord );
        mLineState = WordStart;
        return true;
    }
    // SDA changing on the sample of SCL's fall, as a zero-delay simulation makes a pattern's
    // first change: the bit is its level before, the change one made while SCL is low.
    if( sdaAfter != sda )
        CountSdaChange( sdaAfter );
    return false;
}

bool I3cDDRLowLevelStateMachine::OnPattern( bool sdaRose )
{
    // The word so far, classified by its length.
    mEvent.value = mShiftRegister;
    if( mBitCount == cPreambleBits )
    {
        DrawOwedArrow();
        mDownArrowPending = false;
        Queue( DdrPreambleOnly );
    }
    else if( mBitCount == cCrcWordBits )
    {
        mEvent.endSample = mBit11Sample;
        Queue( DdrCrcWord );
    }
    else
        Queue( DdrIncompleteWord );

    mEvent.startSample = mLastFallSample;
    mEvent.endSample = Position();
    mResults->CommitResults();
    // Restart first: four or five toggles hold at most three falls.
    if( IsPatternCount( mSdaToggles ) )
    {
        Queue( DdrHdrRestartPattern );
        mLineState = WaitSclLow;
    }
    else
    {
        Queue( DdrHdrExitPattern );
        mLineState = WaitStop;
    }
    mDownArrowPending = false;
    mSdaToggles = mSdaFalls = 0;
    mLastEdge = 1;
    // SDA rising on the sample of the rise that closes an exit is read as made after it: the
    // STOP, as a zero-delay simulation makes it.
    if( mLineState == WaitStop && sdaRose )
        QueueStop();
    return true;
}

void I3cDDRLowLevelStateMachine::TakeBit( BitState sda )
{
    mShiftRegister = mShiftRegister * 2 + ( sda == BIT_HIGH ? 1 : 0 );
    ++mBitCount;
    mEvent.endSample = Position();
}

void I3cDDRLowLevelStateMachine::TakeRisingBit( BitState sda )
{
    DrawOwedArrow();
    UpArrow();
    TakeBit( sda );
    if( mBitCount == 11 )
        mBit11Sample = Position();
    mLineState = SclHighHalf;
    mDownArrowPending = false;
    mSdaToggles = mSdaFalls = 0;
    mLastEdge = 1;
}

void I3cDDRLowLevelStateMachine::DrawOwedArrow()
{
    if( mDownArrowPending )
        mResults->AddMarker( mDownArrowSample, AnalyzerResults::DownArrow, mSettings->mSclChannel );
}

void I3cDDRLowLevelStateMachine::UpArrow()
{
    mResults->AddMarker( mScl->GetSampleNumber(), AnalyzerResults::UpArrow, mSettings->mSclChannel );
}

void I3cDDRLowLevelStateMachine::Queue( S32 type )
{
    mEvent.type = type;
    mEventQueue.push_back( mEvent );
}
