#include "I3cBTLowLevelStateMachine.h"
#include "../core/I3cEdgeSearch.h"
#include "../core/I3cAnalyzerResults.h"
#include "../core/I3cAnalyzerSettings.h"
#include "../core/I3cDebugLogger.h"
#include "../core/I3cSaturatingCounter.h"
#include <algorithm>

namespace
{
const char* const cLogName = "QueueEvent";
}

I3cBTLowLevelStateMachine::I3cBTLowLevelStateMachine( I3cAnalyzerSettings* settings, AnalyzerChannelData* sda,
                                                      AnalyzerChannelData* scl, const Lanes& lanes,
                                                      I3cAnalyzerResults* results )
    : mSettings( settings ), mResults( results ), mSda( sda ), mScl( scl ), mLanes( lanes )
{
}

void I3cBTLowLevelStateMachine::SetLaneCount( U8 count )
{
    mLaneCount = ( count == 2 || count == 4 ) ? count : 1;
}

I3cBTLowLevelStateMachine::BTLowLevelCommunicationEvent I3cBTLowLevelStateMachine::GetEvent()
{
    if( mEventQueue.empty() )
        QueueEvent();
    BTLowLevelCommunicationEvent event = mEventQueue.front();
    mEventQueue.pop_front();
    return event;
}

I3cBTLowLevelStateMachine::BTLowLevelCommunicationEvent I3cBTLowLevelStateMachine::PeekEvent()
{
    if( mEventQueue.empty() )
        QueueEvent();
    return mEventQueue.front();
}

void I3cBTLowLevelStateMachine::RebaselineOnReturn()
{
    mBaselinePending = true;
    mState = BtByteStart;
}

bool I3cBTLowLevelStateMachine::FindNextFlank()
{
    const bool baseline = mBaselinePending;
    if( baseline )
    {
        // The levels at the start are the baseline even when the lines stand apart.
        mPreviousSda = mSda->GetBitState();
        mPreviousScl = mScl->GetBitState();
    }
    if( !I3cFindNextEdge( mSda, mScl, mBaselinePending ) )
        return false;
    const U64 sample = mSda->GetSampleNumber();
    // After ENTHDR3 decoding starts on the SCL fall that ends its T-bit: a pattern right
    // away begins there.
    if( baseline && mPreviousScl == BIT_LOW )
        mLastFallingEdge = sample;
    AdvanceExtraLanes( sample, baseline );
    return true;
}

void I3cBTLowLevelStateMachine::AdvanceExtraLanes( U64 sample, bool baseline )
{
    for( int lane = 1; lane < cLaneCount; ++lane )
        if( mLanes[ lane ] != nullptr && mLanes[ lane ] != mSda )
        {
            // The level just before the sample too, for an edge that the lane changed on.
            if( !baseline && sample != 0 )
                mLanes[ lane ]->AdvanceToAbsPosition( sample - 1 );
            mLaneBefore[ lane ] = mLanes[ lane ]->GetBitState();
            mLanes[ lane ]->AdvanceToAbsPosition( sample );
        }
}

bool I3cBTLowLevelStateMachine::CheckUndersampling( BitState sda, BitState scl ) const
{
    return sda != mPreviousSda && scl != mPreviousScl;
}

void I3cBTLowLevelStateMachine::AccumulateLaneBits()
{
    const U8 lanes = ActiveLaneCount();
    for( U8 lane = 0; lane < lanes; ++lane )
        if( mLaneBits[ lane ] == BIT_HIGH )
            mAccumulator |= 1u << ( mBitCount + lane );
    mBitCount = static_cast<U8>( mBitCount + lanes );
}

void I3cBTLowLevelStateMachine::MarkScl( U64 sample, AnalyzerResults::MarkerType marker )
{
    mResults->AddMarker( sample, marker, mSettings->mSclChannel );
}

void I3cBTLowLevelStateMachine::CountSdaChange( BitState sda )
{
    I3cCountUp( mSdaChangeCount );
    if( sda == BIT_LOW )
        I3cCountUp( mSdaFallCount );
}

bool I3cBTLowLevelStateMachine::Queue( BTEventType type, const char* logLine, BTState next )
{
    mEvent.mType = type;
    mEventQueue.push_back( mEvent );
    DebugLogger::GetInstance()->PrintLog( logLine, cLogName );
    mState = next;
    return true;
}

void I3cBTLowLevelStateMachine::QueueEvent()
{
    bool queued = false;
    while( !queued )
    {
        while( !FindNextFlank() )
        {
        }
        const U64 sample = mScl->GetSampleNumber();
        const BitState rawSda = mSda->GetBitState();
        const BitState scl = mScl->GetBitState();
        // Both lines changed between two samples: the SDA level before the edge stands.
        const BitState sda = CheckUndersampling( rawSda, scl ) ? mPreviousSda : rawSda;
        const bool sdaChanged = rawSda != mPreviousSda;
        mLaneBits[ 0 ] = sda;
        // A lane changing on the sample of an SCL edge gives the bit its level before, as SDA does.
        const bool sclChanged = scl != mPreviousScl;
        for( int lane = 1; lane < cLaneCount; ++lane )
            mLaneBits[ lane ] = mLanes[ lane ] == nullptr                     ? BIT_LOW
                                : sclChanged && mLanes[ lane ] != mSda ? mLaneBefore[ lane ]
                                                                       : mLanes[ lane ]->GetBitState();
        mPreviousSda = rawSda;
        mPreviousScl = scl;

        switch( mState )
        {
        case BtByteStart:
            queued = OnByteStart( sample, sda, scl, sdaChanged );
            break;
        case BtSclLow:
            queued = OnSclLow( sample, sda, scl );
            break;
        case BtSclHigh:
            queued = OnSclHigh( sample, scl );
            break;
        case BtWaitStop:
            queued = OnWaitStop( sample, sda, scl );
            break;
        case BtWaitSclLowAfterRestart:
            queued = OnWaitSclLowAfterRestart( sample, scl );
            break;
        }
    }
}

bool I3cBTLowLevelStateMachine::OnByteStart( U64 sample, BitState sda, BitState scl, bool sdaChanged )
{
    mAccumulator = 0;
    mBitCount = 0;
    mEvent.mStartSample = mEvent.mEndSample = sample;
    mByteStartPending = true;
    if( scl == BIT_HIGH )
    {
        MarkScl( sample, AnalyzerResults::UpArrow );
        AccumulateLaneBits();
        mState = BtSclHigh;
        return false;
    }
    // A byte always ends on a falling edge, so an SDA change met here is the first change of
    // the SCL-low phase: a pattern that follows the byte needs it counted.
    if( sdaChanged )
        CountSdaChange( sda );
    mState = BtSclLow;
    return false;
}

bool I3cBTLowLevelStateMachine::OnSclLow( U64 sample, BitState sda, BitState scl )
{
    if( scl == BIT_LOW )
    {
        CountSdaChange( sda );
        return false;
    }
    if( mSdaChangeCount <= 1 )
    {
        MarkScl( sample, AnalyzerResults::UpArrow );
        if( mByteStartPending )
            mEvent.mStartSample = sample;
        AccumulateLaneBits();
        mSdaChangeCount = mSdaFallCount = 0;
        mByteStartPending = false;
        mState = BtSclHigh;
        return false;
    }
    const U8 changes = mSdaChangeCount;
    const U8 falls = mSdaFallCount;
    mSdaChangeCount = mSdaFallCount = 0;
    const bool restart = changes == 4 || changes == 5;
    // SDA glitches that form no pattern: this edge carries no bit, and the byte in progress
    // keeps its start.
    if( !restart && falls != 4 && falls != 5 )
        return false;
    mEvent.mStartSample = mLastFallingEdge;
    mEvent.mEndSample = sample;
    mByteStartPending = false;
    if( restart )
        return Queue( BtHdrRestart, "[%s] HDR Restart pattern detected", BtWaitSclLowAfterRestart );
    return Queue( BtHdrExit, "[%s] HDR Exit pattern detected", BtWaitStop );
}

bool I3cBTLowLevelStateMachine::OnSclHigh( U64 sample, BitState scl )
{
    mByteStartPending = false;
    if( scl == BIT_HIGH )
        return false; // SDA changes while SCL is high are neither START nor STOP here
    MarkScl( sample, AnalyzerResults::DownArrow );
    AccumulateLaneBits();
    mEvent.mEndSample = sample;
    mLastFallingEdge = sample;
    if( mBitCount > 7 )
    {
        mEvent.mValue = mAccumulator;
        return Queue( BtByte, "[%s] BT Byte event detected", BtByteStart );
    }
    mState = BtSclLow;
    return false;
}

bool I3cBTLowLevelStateMachine::OnWaitStop( U64 sample, BitState sda, BitState scl )
{
    if( sda != BIT_HIGH || scl != BIT_HIGH )
        return false;
    mEvent.mStartSample = mEvent.mEndSample = sample;
    mEvent.mType = BtStop;
    mEventQueue.push_back( mEvent );
    mState = BtByteStart;
    mByteStartPending = false;
    mResults->AddMarker( sample, AnalyzerResults::Stop, mSettings->mSdaChannel );
    return true;
}

bool I3cBTLowLevelStateMachine::OnWaitSclLowAfterRestart( U64 sample, BitState scl )
{
    if( scl == BIT_LOW )
    {
        mLastFallingEdge = sample; // where a pattern right after this one begins
        mState = BtByteStart;
        mByteStartPending = false;
    }
    return false;
}
