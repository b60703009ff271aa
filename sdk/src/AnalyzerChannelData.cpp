#include "AnalyzerChannelData.h"
#include "ChannelStore.h"
#include "Followers.h"
#include <algorithm>

using standin::TransitionBlock;

// The cursor takes at most one block into its cache at once, so that even a worker busy with
// a long delivered capture meets the stop flag regularly.
static_assert( TransitionBlock::cSize <= ( U64( 1 ) << 16 ), "a block is the cursor's cache window" );

AnalyzerChannelData::AnalyzerChannelData( standin::ChannelStore* store )
    : mStore( store ),
      mFeed( &store->GetFeed() ),
      mBlock( nullptr ),
      mBlockStart( 0 ),
      mAfterBlock( TransitionBlock::cSize ),
      mReported( 0 ),
      mPosition( 0 ),
      mIndex( 0 ),
      mVisible( 0 ),
      mDeliveredEnd( 0 ),
      mNextEdge( 0 ),
      mInitial( store->Initial() == BIT_HIGH ? 1 : 0 )
{
}

AnalyzerChannelData::~AnalyzerChannelData() = default;

// Inline: an exported member of the shared library would be called through the PLT per edge.
inline U64 AnalyzerChannelData::SampleInBlock( U64 index ) const
{
    return mBlock->samples[ index - mBlockStart ];
}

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

// The cursor calls run per edge: their common paths call nothing, the rest is a tail call out of
// line, so that they save no registers.
void AnalyzerChannelData::AdvanceToAbsPosition( U64 sample )
{
    if( sample <= mPosition )
        return;
    if( sample >= mDeliveredEnd )
        return CatchUp( sample );
    ConsumeUpTo( sample );
    mPosition = sample;
    mPassed.store( mIndex, std::memory_order_relaxed );
}

U64 AnalyzerChannelData::AdvanceToNextEdge()
{
    if( mIndex >= mVisible )
        return WaitThenAdvance();
    const U64 edge = mNextEdge;
    Step();
    mPosition = edge;
    mPassed.store( mIndex, std::memory_order_relaxed );
    return edge;
}

void AnalyzerChannelData::Step()
{
    ++mIndex;
    if( mIndex < mVisible )
        mNextEdge = SampleInBlock( mIndex );
}

void AnalyzerChannelData::ConsumeUpTo( U64 sample )
{
    while( mIndex < mVisible && mNextEdge <= sample )
        Step();
}

void AnalyzerChannelData::Sync()
{
    SyncStore();
    if( mFollowers != nullptr )
        mFollowers->LeadMoved();
}

void AnalyzerChannelData::SyncStore()
{
    const U64 view = mFeed->View();
    standin::TransitionList& list = mStore->Transitions();
    const U64 count = list.PublishedCount();
    if( mBlock == nullptr )
    {
        mBlock = list.Front();
        if( mBlock == nullptr )
        {
            mDeliveredEnd = view; // no transition yet: none lies below the view
            return;
        }
    }
    U64 blockEnd = mBlockStart + TransitionBlock::cSize;
    if( mIndex == blockEnd && count > mAfterBlock )
    {
        // The cursor has passed the whole block and never reads behind itself. Blocks dropped
        // after it were reported consumed then.
        mBlock = list.ReleaseFront();
        mReported += mAfterBlock - blockEnd;
        mIndex = mVisible = mBlockStart = mAfterBlock;
        mAfterBlock = blockEnd = mBlockStart + TransitionBlock::cSize;
    }
    const U64 limit = std::min( count, blockEnd );
    // First transition of [mVisible, limit) at or after the view; usually the whole range is below it.
    U64 i = limit;
    if( mVisible < limit && SampleInBlock( limit - 1 ) >= view )
    {
        U64 low = mVisible, high = limit - 1;
        while( low < high )
        {
            const U64 middle = low + ( high - low ) / 2;
            if( SampleInBlock( middle ) < view )
                low = middle + 1;
            else
                high = middle;
        }
        i = low;
    }
    mVisible = i;
    // A full block ends before the view: only samples below the next block's first edge are known.
    if( i == count )
        mDeliveredEnd = view;
    else
        mDeliveredEnd =
            std::min( i < blockEnd ? SampleInBlock( i ) : mBlock->next.load( std::memory_order_relaxed )->samples[ 0 ],
                      view );
    if( mIndex < mVisible )
        mNextEdge = SampleInBlock( mIndex );
    if( mIndex != mReported )
        ReportConsumed();
}

void AnalyzerChannelData::ReportConsumed()
{
    mFeed->NoteConsumed( mIndex - mReported );
    mReported = mIndex;
}

void AnalyzerChannelData::SkipUpTo( U64 sample )
{
    if( mIndex >= mVisible || mNextEdge > sample )
        return;
    const U64* first = mBlock->samples + ( mIndex - mBlockStart );
    const U64* last = mBlock->samples + ( mVisible - mBlockStart );
    mIndex += U64( std::upper_bound( first, last, sample ) - first );
    if( mIndex < mVisible )
        mNextEdge = SampleInBlock( mIndex );
}

void AnalyzerChannelData::FollowTo( U64 sample, U64 ahead )
{
    // Below the view every transition is delivered, so nothing there changes any more.
    const U64 view = mFeed->View();
    if( view == 0 )
        return;
    sample = std::min( sample, view - 1 );
    if( sample > mPosition )
    {
        for( ;; )
        {
            Sync();
            SkipUpTo( sample );
            // Only a block passed whole, with a successor, may hold more at or before the sample.
            if( mBlock == nullptr || mIndex != mBlockStart + TransitionBlock::cSize ||
                mStore->Transitions().PublishedCount() <= mAfterBlock )
                break;
        }
        mPosition = sample;
        mPassed.store( mIndex, std::memory_order_relaxed );
        if( mIndex != mReported )
            ReportConsumed();
    }
    DropAhead( ahead );
}

void AnalyzerChannelData::DropAhead( U64 ahead )
{
    Sync();
    // The oldest block must hold the next edge, which is read at any position.
    if( mBlock == nullptr || mIndex == mBlockStart + TransitionBlock::cSize )
        return;
    standin::TransitionList& list = mStore->Transitions();
    const U64 count = list.PublishedCount();
    U64 dropped = 0;
    // Each dropped block has a successor, so the next edge beyond the gap stays.
    while( count > mAfterBlock + TransitionBlock::cSize &&
           mBlock->next.load( std::memory_order_relaxed )->samples[ TransitionBlock::cSize - 1 ] < ahead )
    {
        list.DropAfterFront();
        mAfterBlock += TransitionBlock::cSize;
        dropped += TransitionBlock::cSize;
    }
    if( dropped != 0 )
        mFeed->NoteConsumed( dropped );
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

[[gnu::noinline]] U64 AnalyzerChannelData::SlowNextEdge()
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

[[gnu::noinline]] U64 AnalyzerChannelData::WaitThenAdvance()
{
    WaitForMoreData();
    return AdvanceToNextEdge();
}

[[gnu::noinline]] void AnalyzerChannelData::CatchUp( U64 sample )
{
    for( ;; )
    {
        ConsumeUpTo( sample );
        if( sample < mDeliveredEnd )
            break;
        mFeed->ThrowIfStopping();
        if( mDeliveredEnd < mFeed->View() )
            Sync();
        else if( mFeed->AdvanceViewBeyond( sample ) )
            Sync();
        else
            break; // complete capture ending at or before the sample: every edge is consumed
    }
    mPosition = sample;
    mPassed.store( mIndex, std::memory_order_relaxed );
}
