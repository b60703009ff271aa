#pragma once
// One channel of a session's capture: its level at sample 0 and its transitions.
#include "Feed.h"
#include "TransitionList.h"

namespace standin
{
// On cache lines of its own: the host appends per edge, while the worker's cursors, made just
// after it, move per edge.
class alignas( 64 ) ChannelStore
{
  public:
    ChannelStore( const Channel& channel, BitState initial, Feed& feed, BlockPool& pool )
        : mChannel( channel ), mInitial( initial ), mFeed( feed ), mTransitions( pool )
    {
    }

    const Channel& GetChannel() const { return mChannel; }
    BitState Initial() const { return mInitial; }
    Feed& GetFeed() const { return mFeed; }
    TransitionList& Transitions() { return mTransitions; }

    // Host side: appends a level change; throws std::invalid_argument for a sample that does
    // not come after everything this channel holds and everything already delivered. Inline,
    // per edge: one test for all of that (mLast is 0 while there is none).
    void AddTransition( U64 sample )
    {
        if( sample <= mLast || mFeed.IsComplete() || sample < mFeed.Delivered() )
            Refuse( sample );
        mTransitions.Append( sample );
        mLast = sample;
    }
    // One past the last transition (0 if none).
    U64 EndOfTransitions() const { return mTransitions.Size() == 0 ? 0 : mLast + 1; }

  private:
    // Throws what is wrong with the sample.
    [[noreturn]] void Refuse( U64 sample ) const;

    Channel mChannel;
    BitState mInitial;
    Feed& mFeed;
    TransitionList mTransitions;
    U64 mLast = 0; // host side
};
}
