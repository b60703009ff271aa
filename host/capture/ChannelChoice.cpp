/*
 * Matches a user's channel name or number against a capture's channel names, where several names
 * of one signal count as one channel. MatchChannel tries three rules in turn: a whole name, then a
 * trailing dotted part, then a signal number. MatchBeside looks only for a last part in the scope
 * of another channel's names. Both name rules hand their hits to Decide, which keeps one name per
 * signal and returns either a single index or the candidates with their numbers. SignalNames,
 * NameList and UsedChannels build lists for plans and messages.
 */
#include "ChannelChoice.h"
#include <algorithm>
#include <cctype>

namespace
{
// Casting to unsigned char keeps tolower defined for bytes above 127; both buffers must hold
// `length` bytes.
bool SameChars( const char* a, const char* b, size_t length )
{
    for( size_t i = 0; i < length; ++i )
        if( std::tolower( static_cast<unsigned char>( a[ i ] ) ) != std::tolower( static_cast<unsigned char>( b[ i ] ) ) )
            return false;
    return true;
}

// a from `from` on is b, in any case.
bool SameText( const std::string& a, size_t from, const std::string& b )
{
    // The length test runs first, so SameChars never reads past the end of either string.
    return a.size() - from == b.size() && SameChars( a.data() + from, b.data(), b.size() );
}

// Where a hierarchical name's last part begins.
size_t LastPart( const std::string& name )
{
    const size_t dot = name.rfind( '.' );
    // For example, "top.i3c.scl" gives 8; a name with no dot gives 0, the whole name.
    return dot == std::string::npos ? 0 : dot + 1;
}

size_t SignalOf( const std::vector<size_t>& signalOf, size_t name )
{
    // An empty table means each name is a signal of its own.
    return signalOf.empty() ? name : signalOf[ name ];
}

// The number users know a name's channel by: its signal's place among the signals.
size_t SignalNumber( const std::vector<size_t>& signalOf, size_t name )
{
    size_t number = 0;
    // Counts the first names that come before this signal's first name. With signalOf {0,0,2},
    // name 2 counts i=0 but not i=1, so it is number 1.
    for( size_t i = 0; i < SignalOf( signalOf, name ); ++i )
        number += SignalOf( signalOf, i ) == i;
    return number;
}

// The matches of one rule, in order; the first rule with any match decides.
ChannelMatch Decide( const std::vector<std::string>& names, const std::vector<size_t>& found,
                     const std::vector<size_t>& signalOf )
{
    std::vector<size_t> distinct; // the first name found of each signal
    // Sized only when there are several hits; a single hit needs no check for duplicates.
    std::vector<bool> seen( found.size() > 1 ? names.size() : 0 );
    for( size_t i : found )
        if( found.size() == 1 || !seen[ SignalOf( signalOf, i ) ] )
        {
            if( found.size() > 1 )
                seen[ SignalOf( signalOf, i ) ] = true;
            distinct.push_back( i );
        }
    ChannelMatch match;
    if( distinct.size() == 1 )
        match.index = int( distinct[ 0 ] );
    else if( !distinct.empty() )
    {
        // Stays true only while every candidate equals the first one, ignoring case.
        match.oneName = true;
        for( size_t i : distinct )
        {
            match.ambiguous.push_back( names[ i ] );
            match.numbers.push_back( SignalNumber( signalOf, i ) );
            match.oneName = match.oneName && SameText( names[ i ], 0, names[ distinct[ 0 ] ] );
        }
    }
    return match;
}

// `wanted` is a trailing part of the name, after a '.'.
bool EndsIn( const std::string& name, const std::string& wanted )
{
    // The character before the tail must be '.', so "scl" fits "top.scl" but not "topscl"; the
    // strict '>' keeps that index valid.
    return name.size() > wanted.size() && name[ name.size() - wanted.size() - 1 ] == '.' &&
           SameText( name, name.size() - wanted.size(), wanted );
}
}

ChannelMatch MatchChannel( const std::vector<std::string>& names, const std::string& wanted,
                           const std::vector<size_t>& signalOf )
{
    std::vector<size_t> found;
    for( size_t i = 0; i < names.size(); ++i )
        if( SameText( names[ i ], 0, wanted ) )
            found.push_back( i );
    if( !found.empty() )
        return Decide( names, found, signalOf );

    for( size_t i = 0; i < names.size(); ++i )
        if( !wanted.empty() && EndsIn( names[ i ], wanted ) )
            found.push_back( i );
    if( !found.empty() )
        return Decide( names, found, signalOf );

    ChannelMatch match;
    // At most nine digits keeps stoul within range even for a 32-bit unsigned long.
    if( !wanted.empty() && wanted.size() <= 9 &&
        std::all_of( wanted.begin(), wanted.end(), []( unsigned char c ) { return std::isdigit( c ); } ) )
    {
        // The first name of the signal of that number.
        size_t number = std::stoul( wanted );
        // Counts down over first names only: "2" picks the third signal's first name. A number
        // past the last signal leaves index at -1.
        for( size_t i = 0; i < names.size() && match.index < 0; ++i )
            if( SignalOf( signalOf, i ) == i && number-- == 0 )
                match.index = int( i );
    }
    return match;
}

std::vector<std::string> SignalNames( const std::vector<std::string>& names, const std::vector<size_t>& signalOf )
{
    std::vector<std::string> first;
    for( size_t i = 0; i < names.size(); ++i )
        if( SignalOf( signalOf, i ) == i )
            first.push_back( names[ i ] );
    return first;
}

ChannelMatch MatchBeside( const std::vector<std::string>& names, size_t beside, const std::string& lastName,
                          const std::vector<size_t>& signalOf )
{
    std::vector<size_t> scopes; // the names of `beside`'s signal
    for( size_t i = 0; i < names.size(); ++i )
        if( SignalOf( signalOf, i ) == SignalOf( signalOf, beside ) )
            scopes.push_back( i );
    std::vector<size_t> found;
    for( size_t i = 0; i < names.size(); ++i )
    {
        const size_t last = LastPart( names[ i ] );
        // The candidate's last part must equal `lastName`, ignoring case.
        if( !SameText( names[ i ], last, lastName ) )
            continue;
        for( size_t near : scopes )
            if( LastPart( names[ near ] ) == last && SameChars( names[ near ].data(), names[ i ].data(), last ) )
            {
                found.push_back( i );
                break;
            }
    }
    // With no hits, Decide returns index -1 and no candidates.
    return Decide( names, found, signalOf );
}

std::string NameList( const std::vector<std::string>& names, bool numbered )
{
    constexpr size_t cShown = 10;
    std::string list;
    for( size_t i = 0; i < names.size() && i < cShown; ++i )
        list += ( i == 0 ? "" : ", " ) + ( numbered ? std::to_string( i ) + " " : "" ) + names[ i ];
    // For example, 13 names show ten, then " and 3 more".
    if( names.size() > cShown )
        list += " and " + std::to_string( names.size() - cShown ) + " more";
    return list;
}

std::vector<size_t> UsedChannels( const ChannelPlan& plan )
{
    std::vector<size_t> used;
    // Unassigned (-1) entries are skipped, and a channel used twice is listed once, at its first
    // place.
    for( int index : { plan.scl, plan.sda, plan.lanes[ 0 ], plan.lanes[ 1 ], plan.lanes[ 2 ] } )
        if( index >= 0 && std::find( used.begin(), used.end(), size_t( index ) ) == used.end() )
            used.push_back( size_t( index ) );
    return used;
}
