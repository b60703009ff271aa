/*
 * Records a simulated digital channel as its starting level plus an ascending list of the sample
 * numbers where the level changes. All of it lives in one shared state, so every copy of a
 * descriptor reads and changes the same channel. Callers move the sample counter forward with
 * Advance and flip the level with Transition or TransitionIfNeeded. The reader takes entries from
 * GetTransitions and drops a settled prefix with DropTransitions. A running dropped count lets the
 * current level still be derived from the parity of all changes. The group hands out descriptors
 * whose two containers hold handles to the same states.
 */
#include "SimulationChannelDescriptor.h"
#include <algorithm>
#include <cstddef>

namespace standin
{
// The state that all copies of one descriptor share.
struct SimulatedChannel
{
    Channel channel;
    U32 sampleRate = 0;
    BitState initial = BIT_LOW;
    BitState current = BIT_LOW;
    U64 sample = 0;
    // Ascending with no repeated sample: the counter never goes back, and a second change at the
    // last recorded sample removes that entry instead of adding one.
    std::vector<U64> transitions;
    U64 dropped = 0; // transitions the host has read and dropped, before `transitions`
};
}

namespace
{
BitState Inverse( BitState state )
{
    return state == BIT_HIGH ? BIT_LOW : BIT_HIGH;
}
}

// Each default-built descriptor gets fresh state; its copies share it through the shared pointer.
SimulationChannelDescriptor::SimulationChannelDescriptor() : mChannel( std::make_shared<standin::SimulatedChannel>() )
{
}

void SimulationChannelDescriptor::Transition()
{
    standin::SimulatedChannel& channel = *mChannel;
    // The level is flipped first; the branches below only decide how that flip is recorded.
    channel.current = Inverse( channel.current );
    if( channel.sample == 0 )
        channel.initial = channel.current; // the level at sample 0 is the initial level
    else if( !channel.transitions.empty() && channel.transitions.back() == channel.sample )
        channel.transitions.pop_back(); // two changes at one sample cancel out
    else
        channel.transitions.push_back( channel.sample );
}

void SimulationChannelDescriptor::TransitionIfNeeded( BitState bit_state )
{
    if( mChannel->current != bit_state )
        Transition();
}

void SimulationChannelDescriptor::Advance( U32 num_samples_to_advance )
{
    mChannel->sample += num_samples_to_advance;
}

BitState SimulationChannelDescriptor::GetCurrentBitState()
{
    return mChannel->current;
}

U64 SimulationChannelDescriptor::GetCurrentSampleNumber()
{
    return mChannel->sample;
}

void SimulationChannelDescriptor::SetChannel( const Channel& channel )
{
    mChannel->channel = channel;
}

void SimulationChannelDescriptor::SetSampleRate( U32 sample_rate_hz )
{
    mChannel->sampleRate = sample_rate_hz;
}

void SimulationChannelDescriptor::SetInitialBitState( BitState initial_bit_state )
{
    mChannel->initial = initial_bit_state;
    const U64 count = mChannel->dropped + mChannel->transitions.size();
    // The level after all changes follows from their parity, dropped ones included. For example,
    // with 2 dropped and 1 held, count is 3 (odd), so setting the initial level to HIGH makes the
    // current level LOW.
    mChannel->current = count % 2 == 0 ? initial_bit_state : Inverse( initial_bit_state );
}

Channel SimulationChannelDescriptor::GetChannel() const
{
    return mChannel->channel;
}

U32 SimulationChannelDescriptor::GetSampleRate() const
{
    return mChannel->sampleRate;
}

BitState SimulationChannelDescriptor::GetInitialBitState() const
{
    return mChannel->initial;
}

const std::vector<U64>& SimulationChannelDescriptor::GetTransitions() const
{
    return mChannel->transitions;
}

void SimulationChannelDescriptor::DropTransitions( size_t count )
{
    std::vector<U64>& transitions = mChannel->transitions;
    // One at the current sample stays: the next change there cancels it.
    const size_t settled = size_t( std::lower_bound( transitions.begin(), transitions.end(), mChannel->sample ) -
                                   transitions.begin() );
    // Only entries before the current sample may go. For example, with {5, 9, 12} at sample 12 and
    // a request for 5, settled is 2, so 5 and 9 are erased and dropped grows by 2.
    count = std::min( count, settled );
    transitions.erase( transitions.begin(), transitions.begin() + std::ptrdiff_t( count ) );
    mChannel->dropped += count;
}

SimulationChannelDescriptorGroup::SimulationChannelDescriptorGroup() = default;

SimulationChannelDescriptorGroup::~SimulationChannelDescriptorGroup() = default;

SimulationChannelDescriptor* SimulationChannelDescriptorGroup::Add( const Channel& channel, U32 sample_rate,
                                                                   BitState intial_bit_state )
{
    SimulationChannelDescriptor descriptor;
    descriptor.SetChannel( channel );
    descriptor.SetSampleRate( sample_rate );
    // Set after the other fields; with no changes recorded yet, the count is 0, so the current
    // level equals the initial level.
    descriptor.SetInitialBitState( intial_bit_state );
    // Both containers hold handles to the same channel state.
    mStable.push_back( descriptor );
    mArray.push_back( descriptor );
    return &mStable.back();
}

void SimulationChannelDescriptorGroup::AdvanceAll( U32 num_samples_to_advance )
{
    // Walks only mStable: the mArray entries share the same states, so walking both would advance
    // each channel twice.
    for( SimulationChannelDescriptor& descriptor : mStable )
        descriptor.Advance( num_samples_to_advance );
}

SimulationChannelDescriptor* SimulationChannelDescriptorGroup::GetArray()
{
    // Null when nothing has been added, rather than the data pointer of an empty container.
    return mArray.empty() ? nullptr : mArray.data();
}

U32 SimulationChannelDescriptorGroup::GetCount()
{
    // Both containers grow together in Add, so either gives the channel count.
    return U32( mStable.size() );
}
