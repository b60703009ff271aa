/*
 * Builds the exception for a sample that AddTransition refused. The causes are tested in order, so
 * the message names the first one that applies.
 */
#include "ChannelStore.h"
#include <stdexcept>
#include <string>

namespace standin
{
void ChannelStore::Refuse( U64 sample ) const
{
    if( sample == 0 )
        throw std::invalid_argument( "transition at sample 0: the level at sample 0 is the channel's initial level" );
    // Checked only when transitions are present, since mLast is 0 while there are none.
    if( mTransitions.Size() != 0 && sample <= mLast )
        throw std::invalid_argument( "transition at sample " + std::to_string( sample ) +
                                     " does not come after the channel's last one at " + std::to_string( mLast ) );
    if( mFeed.IsComplete() )
        throw std::logic_error( "transition added after the capture was completed" );
    // If none of the earlier causes applies, the sample lies before what the feed has delivered.
    throw std::invalid_argument( "transition at sample " + std::to_string( sample ) +
                                 " lies in data already delivered (up to " + std::to_string( mFeed.Delivered() ) +
                                 ")" );
}
}
