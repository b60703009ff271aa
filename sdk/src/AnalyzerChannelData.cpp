#include "AnalyzerChannelData.h"
#include "ChannelStore.h"
#include <algorithm>

namespace
{
// At most this many transitions are taken into a cursor's cache at once, so that even a
// worker busy with a long delivered capture meets the stop flag regularly.
constexpr U64 cWindow = U64( 1 ) << 16;
}

AnalyzerChannelData::AnalyzerChannelData( standin::ChannelStore* store )
    : mStore( store ),
      mFeed( &store->GetFeed() ),
      mPosition( 0 ),
      mIndex( 0 ),
      mVisible( 0 ),
      mDeliveredEnd( 0 ),
      mNextEdge( 0 ),
      mInitial( store->Initial() == BIT_HIGH ? 1 : 0 )
{
}

AnalyzerChannelData::~AnalyzerChannelData() = default;

U64 AnalyzerChannelData::GetSampleNumber()
{
    return mPosition;
}

BitState AnalyzerChannelData::GetBitState()
{
    return BitState( mInitial ^ ( mIndex & 1 ) );
}

bool AnalyzerChannelData::DoMoreTransitionsExistInCurrentData()
{
    return mIndex < mVisible || RefreshVisible();
}

U64 AnalyzerChannelData::GetSampleOfNextEdge()
{
    return mIndex < mVisible ? mNextEdge : SlowNextEdge();
}

void AnalyzerChannelData::AdvanceToAbsPosition( U64 sample )
{
    if( sample <= mPosition )
        return;
    if( sample < mDeliveredEnd )
        ConsumeUpTo( sample );
    else
        CatchUp( sample );
    mPosition = sample;
}

U64 AnalyzerChannelData::AdvanceToNextEdge()
{
    if( mIndex >= mVisible )
        WaitForMoreData();
    const U64 edge = mNextEdge;
    Step();
    mPosition = edge;
    return edge;
}

void AnalyzerChannelData::Step()
{
    ++mIndex;
    if( mIndex < mVisible )
        mNextEdge = mStore->Transitions().At( mIndex );
}

void AnalyzerChannelData::ConsumeUpTo( U64 sample )
{
    while( mIndex < mVisible && mNextEdge <= sample )
        Step();
}

void AnalyzerChannelData::Sync()
{
    const U64 view = mFeed->View();
    const standin::TransitionList& list = mStore->Transitions();
    const U64 count = list.PublishedCount();
    const U64 limit = count - mIndex > cWindow ? mIndex + cWindow : count;
    // First transition of [mVisible, limit) at or after the view; usually the whole range is below it.
    U64 i = limit;
    if( mVisible < limit && list.At( limit - 1 ) >= view )
    {
        U64 low = mVisible, high = limit - 1;
        while( low < high )
        {
            const U64 middle = low + ( high - low ) / 2;
            if( list.At( middle ) < view )
                low = middle + 1;
            else
                high = middle;
        }
        i = low;
    }
    mVisible = i;
    // A full window ends before the view: only samples below its first left-out edge are known.
    mDeliveredEnd = i < count ? std::min( list.At( i ), view ) : view;
    if( mIndex < mVisible )
        mNextEdge = list.At( mIndex );
}

bool AnalyzerChannelData::RefreshVisible()
{
    mFeed->ThrowIfStopping();
    Sync();
    if( mIndex < mVisible )
        return true;
    if( mFeed->TryAdvanceView() )
    {
        Sync();
        if( mIndex < mVisible )
            return true;
    }
    mFeed->NoteNothingMore();
    return false;
}

U64 AnalyzerChannelData::SlowNextEdge()
{
    mFeed->ThrowIfStopping();
    Sync();
    if( mIndex < mVisible )
        return mNextEdge;
    // Waits once; the caller searches all channels again, whatever this answers.
    mFeed->AdvanceViewWaiting();
    Sync();
    return mIndex < mVisible ? mNextEdge : mDeliveredEnd;
}

void AnalyzerChannelData::WaitForMoreData()
{
    for( ;; )
    {
        mFeed->ThrowIfStopping();
        Sync();
        if( mIndex < mVisible )
            return;
        mFeed->AdvanceViewWaiting();
    }
}

void AnalyzerChannelData::CatchUp( U64 sample )
{
    for( ;; )
    {
        ConsumeUpTo( sample );
        if( sample < mDeliveredEnd )
            return;
        mFeed->ThrowIfStopping();
        if( mDeliveredEnd < mFeed->View() )
            Sync();
        else if( mFeed->AdvanceViewBeyond( sample ) )
            Sync();
        else
            return; // complete capture ending at or before the sample: every edge is consumed
    }
}
