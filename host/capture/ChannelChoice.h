#pragma once
// Which channels of a capture the plug-in's settings get, chosen by name or number.
#include <string>
#include <vector>

// The channels chosen for the settings' channels: indices into the capture's channels, -1 for
// an unassigned lane.
struct ChannelPlan
{
    int scl = -1, sda = -1;
    int lanes[ 3 ] = { -1, -1, -1 };
    std::string laneNote; // for -v: the default lanes not used, and why ("" if none)
};

// The planned channels, each once: SCL, SDA, then the lanes.
std::vector<size_t> UsedChannels( const ChannelPlan& plan );

struct ChannelMatch
{
    int index = -1;                    // the channel found, -1 if none or ambiguous
    std::vector<std::string> ambiguous; // the candidates when the name fits several
    std::vector<size_t> numbers;        // and their channel numbers
    bool oneName = false;               // the candidates share one name (in any case)
};

// Names of one signal count as one channel: `signalOf` gives, per name, the first name of its
// signal (empty: each name is a signal of its own). Where several names of one signal fit, the
// first of them is found. Channels are numbered one per signal, in the order of their first
// names, as SignalNames lists them.

// Finds `wanted` among the names, any case: a whole name; else a trailing part of a
// hierarchical name, in whole parts ("scl" or "i3c.scl" for "top.i3c.scl"), when only one
// channel has it; else a 0-based channel number (found as its signal's first name). A name that
// fits several channels matches none and lists one name of each.
ChannelMatch MatchChannel( const std::vector<std::string>& names, const std::string& wanted,
                           const std::vector<size_t>& signalOf = {} );
// The channel named `lastName`, any case, in the scope of channel `beside` or of another name of
// its signal ("top.a.SDA1" beside "top.a.SDA", "SDA1" beside "SDA"): no other rule, so that a
// default never comes from another bus. Several such channels match none and are listed.
ChannelMatch MatchBeside( const std::vector<std::string>& names, size_t beside, const std::string& lastName,
                          const std::vector<size_t>& signalOf = {} );
// The first name of each signal, in order: channel N's name is the Nth.
std::vector<std::string> SignalNames( const std::vector<std::string>& names, const std::vector<size_t>& signalOf );
// The names for a message: at most ten, then "and N more"; numbered: each after its number
// ("0 SCL, 1 SDA").
std::string NameList( const std::vector<std::string>& names, bool numbered = false );
