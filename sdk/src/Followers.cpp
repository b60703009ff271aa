#include "Followers.h"
#include "AnalyzerChannelData.h"
#include <algorithm>

namespace standin
{
void Followers::Set( std::vector<AnalyzerChannelData*> leads, std::vector<AnalyzerChannelData*> others )
{
    for( AnalyzerChannelData* lead : mLeads )
        lead->mFollowers = nullptr;
    mLeads = std::move( leads );
    mOthers = std::move( others );
    for( AnalyzerChannelData* lead : mLeads )
        lead->mFollowers = mOthers.empty() ? nullptr : this;
}

void Followers::LeadMoved()
{
    U64 reached = ~U64( 0 ), furthest = 0, ahead = ~U64( 0 );
    for( const AnalyzerChannelData* lead : mLeads )
    {
        reached = std::min( reached, lead->mPosition );
        furthest = std::max( furthest, lead->mPosition );
        ahead = std::min( ahead, lead->NextEdgeAtLeast() );
    }
    // Standing together, the leads stand next at one of their edges; while one has moved
    // ahead of another, the others are read where it stands.
    if( furthest != reached )
        ahead = reached;
    if( reached <= mReached && ahead <= mAhead )
        return;
    mReached = std::max( mReached, reached );
    mAhead = std::max( mAhead, ahead );
    for( AnalyzerChannelData* other : mOthers )
        other->FollowTo( mReached, mAhead );
}
}
