/*
 * Splits a value into bits for simulation and assembles sampled bits back into a value, in either
 * bit order, over at most 64 bits.
 */
#include "SimulationChannelDescriptor.h"

namespace
{
U32 Width( U32 num_bits )
{
    return num_bits > 64 ? 64 : num_bits;
}
}

BitExtractor::BitExtractor( U64 data, AnalyzerEnums::ShiftOrder shift_order, U32 num_bits )
    : mData( data ), mShiftOrder( shift_order ), mNumBits( Width( num_bits ) )
{
}

BitExtractor::~BitExtractor() = default;

BitState BitExtractor::GetNextBit()
{
    if( mIndex >= mNumBits )
        return BIT_LOW; // past the last bit
    // MSB first counts down from the top bit: 0b101 over 3 bits yields high, low, high.
    const U32 bit = mShiftOrder == AnalyzerEnums::MsbFirst ? mNumBits - 1 - mIndex : mIndex;
    ++mIndex;
    return ( mData >> bit ) & 1 ? BIT_HIGH : BIT_LOW;
}

DataBuilder::DataBuilder() = default;

void DataBuilder::Reset( U64* data, AnalyzerEnums::ShiftOrder shift_order, U32 num_bits )
{
    mData = data;
    mShiftOrder = shift_order;
    mNumBits = Width( num_bits );
    mIndex = 0;
    // The target is cleared, so AddBit only has to set the high bits.
    if( mData != nullptr )
        *mData = 0;
}

void DataBuilder::AddBit( BitState bit )
{
    // Bits beyond the width, or bits with no target, are dropped.
    if( mData == nullptr || mIndex >= mNumBits )
        return;
    const U32 position = mShiftOrder == AnalyzerEnums::MsbFirst ? mNumBits - 1 - mIndex : mIndex;
    if( bit == BIT_HIGH )
        *mData |= U64( 1 ) << position;
    ++mIndex;
}
