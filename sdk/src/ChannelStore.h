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
    // not come after everything this channel holds and everything already delivered.
    void AddTransition( U64 sample );
    // One past the last transition (0 if none).
    U64 EndOfTransitions() const { return mTransitions.Size() == 0 ? 0 : mLast + 1; }

  private:
    Channel mChannel;
    BitState mInitial;
    Feed& mFeed;
    TransitionList mTransitions;
    U64 mLast = 0; // host side
};
}
