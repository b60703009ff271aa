#pragma once
// The one rule by which both CCC tables (handlers and texts) are merged for a version.
#include "../core/I3cAnalyzerSettings.h"

// Hands `merge` every table that `lists` names for `version`, oldest first. A version the
// lists do not know merges as 1.1.1, the default, so that no code is left without its row.
template <class Lists, class Merge>
void MergeForVersion( const Lists& lists, I3cAnalyzerSettings::I3cVersion version, Merge merge )
{
    auto tables = lists.find( version );
    if( tables == lists.end() )
        tables = lists.find( I3cAnalyzerSettings::V1_1_1 );
    if( tables == lists.end() )
        return;
    for( const auto* table : tables->second )
        merge( *table );
}
