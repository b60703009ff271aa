#include "ChannelChoice.h"
#include <algorithm>
#include <cctype>

namespace
{
bool SameText( const std::string& a, size_t from, const std::string& b )
{
    if( a.size() - from != b.size() )
        return false;
    for( size_t i = 0; i < b.size(); ++i )
        if( std::tolower( static_cast<unsigned char>( a[ from + i ] ) ) !=
            std::tolower( static_cast<unsigned char>( b[ i ] ) ) )
            return false;
    return true;
}

// The matches of one rule; the first rule with any match decides.
ChannelMatch Decide( const std::vector<std::string>& names, const std::vector<size_t>& found )
{
    ChannelMatch match;
    if( found.size() == 1 )
        match.index = int( found[ 0 ] );
    else if( !found.empty() )
    {
        match.oneName = true;
        for( size_t i : found )
        {
            match.ambiguous.push_back( names[ i ] );
            match.numbers.push_back( i );
            match.oneName = match.oneName && SameText( names[ i ], 0, names[ found[ 0 ] ] );
        }
    }
    return match;
}
}

ChannelMatch MatchChannel( const std::vector<std::string>& names, const std::string& wanted )
{
    std::vector<size_t> found;
    for( size_t i = 0; i < names.size(); ++i )
        if( SameText( names[ i ], 0, wanted ) )
            found.push_back( i );
    if( !found.empty() )
        return Decide( names, found );

    for( size_t i = 0; i < names.size(); ++i )
    {
        const size_t dot = names[ i ].rfind( '.' );
        if( dot != std::string::npos && SameText( names[ i ], dot + 1, wanted ) )
            found.push_back( i );
    }
    if( !found.empty() )
        return Decide( names, found );

    ChannelMatch match;
    if( !wanted.empty() && wanted.size() <= 9 &&
        std::all_of( wanted.begin(), wanted.end(), []( unsigned char c ) { return std::isdigit( c ); } ) )
    {
        const size_t number = std::stoul( wanted );
        if( number < names.size() )
            match.index = int( number );
    }
    return match;
}

ChannelMatch MatchBeside( const std::vector<std::string>& names, size_t beside, const std::string& lastName )
{
    const std::string& near = names[ beside ];
    const size_t dot = near.rfind( '.' );
    const std::string wanted = ( dot == std::string::npos ? "" : near.substr( 0, dot + 1 ) ) + lastName;
    std::vector<size_t> found;
    for( size_t i = 0; i < names.size(); ++i )
        if( SameText( names[ i ], 0, wanted ) )
            found.push_back( i );
    return Decide( names, found );
}

std::string NameList( const std::vector<std::string>& names, bool numbered )
{
    constexpr size_t cShown = 10;
    std::string list;
    for( size_t i = 0; i < names.size() && i < cShown; ++i )
        list += ( i == 0 ? "" : ", " ) + ( numbered ? std::to_string( i ) + " " : "" ) + names[ i ];
    if( names.size() > cShown )
        list += " and " + std::to_string( names.size() - cShown ) + " more";
    return list;
}

std::vector<size_t> UsedChannels( const ChannelPlan& plan )
{
    std::vector<size_t> used;
    for( int index : { plan.scl, plan.sda, plan.lanes[ 0 ], plan.lanes[ 1 ], plan.lanes[ 2 ] } )
        if( index >= 0 && std::find( used.begin(), used.end(), size_t( index ) ) == used.end() )
            used.push_back( size_t( index ) );
    return used;
}
