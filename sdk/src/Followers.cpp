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
    U64 reached = ~U64( 0 );
    for( const AnalyzerChannelData* lead : mLeads )
        reached = std::min( reached, lead->mPosition );
    if( reached <= mReached )
        return;
    mReached = reached;
    for( AnalyzerChannelData* other : mOthers )
        other->FollowTo( reached );
}
}
