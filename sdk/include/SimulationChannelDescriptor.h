#pragma once
#include "AnalyzerTypes.h"
#include <deque>
#include <memory>
#include <vector>

namespace standin
{
struct SimulatedChannel;
}

// A simulated channel: its level now and every transition so far. Copies share one channel.
class SimulationChannelDescriptor
{
  public:
    SimulationChannelDescriptor();

    void Transition();
    void TransitionIfNeeded( BitState bit_state );
    void Advance( U32 num_samples_to_advance );

    BitState GetCurrentBitState();
    U64 GetCurrentSampleNumber();

    void SetChannel( const Channel& channel );
    void SetSampleRate( U32 sample_rate_hz );
    void SetInitialBitState( BitState initial_bit_state );

    // Host side of the stand-in.
    Channel GetChannel() const;
    U32 GetSampleRate() const;
    BitState GetInitialBitState() const;
    // The transitions not dropped yet, in order.
    const std::vector<U64>& GetTransitions() const;
    // Forgets the first `count` of them, once read, so that a host that streams the simulation
    // holds only what it has not handed on; never one at the current sample, which a change
    // there can still take back.
    void DropTransitions( size_t count );

  private:
    std::shared_ptr<standin::SimulatedChannel> mChannel;
};

class SimulationChannelDescriptorGroup
{
  public:
    SimulationChannelDescriptorGroup();
    ~SimulationChannelDescriptorGroup();

    // The pointer stays valid for the group's life, whatever is added later.
    SimulationChannelDescriptor* Add( const Channel& channel, U32 sample_rate, BitState intial_bit_state );
    void AdvanceAll( U32 num_samples_to_advance );
    SimulationChannelDescriptor* GetArray();
    U32 GetCount();

  private:
    std::deque<SimulationChannelDescriptor> mStable; // what Add hands out
    std::vector<SimulationChannelDescriptor> mArray; // contiguous copies for GetArray
};

// Produces transitions at a clock's half periods without drift: positions are computed from
// the exact total of half periods, not by adding rounded steps.
class ClockGenerator
{
  public:
    ClockGenerator();
    ~ClockGenerator();
    void Init( double target_frequency, U32 sample_rate_hz );
    // Samples to the point `multiple` half periods later.
    U32 AdvanceByHalfPeriod( double multiple = 1.0 );
    U32 AdvanceByTimeS( double time_s );

  private:
    U32 AdvanceTo( long double samples );
    long double Position() const;

    long double mSamplesPerHalfPeriod = 0;
    long double mSampleRate = 0;
    long double mTwiceFrequency = 0; // half periods per second
    long double mHalfPeriods = 0; // exact total, in units of the smallest step taken
    long double mExtraSamples = 0; // from AdvanceByTimeS
    U64 mCurrentSample = 0;
};

class BitExtractor
{
  public:
    BitExtractor( U64 data, AnalyzerEnums::ShiftOrder shift_order, U32 num_bits );
    ~BitExtractor();
    BitState GetNextBit();

  private:
    U64 mData;
    AnalyzerEnums::ShiftOrder mShiftOrder;
    U32 mNumBits;
    U32 mIndex = 0;
};

class DataBuilder
{
  public:
    DataBuilder();
    void Reset( U64* data, AnalyzerEnums::ShiftOrder shift_order, U32 num_bits );
    void AddBit( BitState bit );

  private:
    U64* mData = nullptr;
    AnalyzerEnums::ShiftOrder mShiftOrder = AnalyzerEnums::MsbFirst;
    U32 mNumBits = 0;
    U32 mIndex = 0;
};
