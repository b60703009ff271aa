/*
 * Draws the simulated SDA and SCL lines, both idle high, as the host asks for samples. Initialize
 * must run first: it sets the clock, adds the two channels and leaves ten half periods of idle.
 * GenerateSimulationData then appends bursts of traffic until SCL has reached the sample asked
 * for. Each burst is built from CreateStart, CreateI2cByte and CreateStop, which lay down edges
 * through CreateBit and SafeChangeSda. Every wait is Advance in half periods of the clock, applied
 * to all channels at once, so the two lines stay in step.
 */
#include "I3cSimulationDataGenerator.h"
#include "I3cAnalyzerSettings.h"
#include <AnalyzerHelpers.h>
#include <cstdlib>

namespace
{
// Every Advance counts half periods of this clock, so one bit, two half periods, lasts 2.5 µs.
const double cSclFrequencyHz = 400000.0;
}

I3cSimulationDataGenerator::I3cSimulationDataGenerator() = default;

I3cSimulationDataGenerator::~I3cSimulationDataGenerator() = default;

void I3cSimulationDataGenerator::Initialize( U32 simulationSampleRate, I3cAnalyzerSettings* settings )
{
    mSimulationSampleRateHz = simulationSampleRate;
    mSettings = settings;
    mClockGenerator.Init( cSclFrequencyHz, simulationSampleRate );
    mSda = mI3cSimulationChannels.Add( settings->mSdaChannel, simulationSampleRate, BIT_HIGH );
    mScl = mI3cSimulationChannels.Add( settings->mSclChannel, simulationSampleRate, BIT_HIGH );
    Advance( 10 );
    mTransactionCounter = 0;
}

U32 I3cSimulationDataGenerator::GenerateSimulationData( U64 newestSampleRequested, U32 sampleRate,
                                                        SimulationChannelDescriptor** simulationChannels )
{
    if( mScl != nullptr )
    {
        // The host's sample number is converted to the simulation's own rate before it is compared
        // with SCL's position.
        const U64 target =
            AnalyzerHelpers::AdjustSimulationTargetSample( newestSampleRequested, sampleRate, mSimulationSampleRateHz );
        while( mScl->GetCurrentSampleNumber() < target )
        {
            const U64 before = mScl->GetCurrentSampleNumber();
            Advance( 500 );
            // About one burst in twenty starts with the unacknowledged byte, depending on
            // std::rand's state.
            if( std::rand() % 20 == 0 )
            {
                // A lone address byte that nobody acknowledges.
                CreateStart();
                CreateI2cByte( 0x24, I3C::Nack );
                CreateStop();
                Advance( 80 );
            }
            // The counter is a U8 and wraps after 255, and each data byte is cast back to U8, so a
            // negative sum such as 1 + 0 - 43 = -42 becomes 214.
            int c = mTransactionCounter++;
            CreateI2cTransaction( 0xA0, I3C::Write, static_cast<U8>( c + 12 ) );
            Advance( 80 );
            c = mTransactionCounter++;
            CreateI2cTransaction( 0xA0, I3C::Read, static_cast<U8>( c + std::rand() % 100 - 43 ) );
            Advance( 50 );
            c = mTransactionCounter++;
            CreateI2cTransaction( 0x24, I3C::Read, static_cast<U8>( c + std::rand() % 100 ) );
            Advance( 2000 );
            c = mTransactionCounter++;
            CreateI2cTransaction( 0x24, I3C::Read, static_cast<U8>( c + std::rand() % 100 + 16 ) );
            Advance( 100 );
            // A sample rate too low to move the lines would never reach the target.
            if( mScl->GetCurrentSampleNumber() == before )
                break;
        }
    }
    // A null pointer asks for the channel count alone.
    if( simulationChannels != nullptr )
        *simulationChannels = mI3cSimulationChannels.GetArray();
    return mI3cSimulationChannels.GetCount();
}

void I3cSimulationDataGenerator::Advance( double halfPeriods )
{
    mI3cSimulationChannels.AdvanceAll( mClockGenerator.AdvanceByHalfPeriod( halfPeriods ) );
}

void I3cSimulationDataGenerator::CreateBit( BitState bit )
{
    if( mScl->GetCurrentBitState() == BIT_HIGH )
        AnalyzerHelpers::Assert( "CreateBit expects to be entered with scl low" );
    // SDA is set half a half period into SCL's low phase, and SCL is then high for one half
    // period, so each bit ends with SCL low again.
    Advance( 0.5 );
    mSda->TransitionIfNeeded( bit );
    Advance( 0.5 );
    mScl->TransitionIfNeeded( BIT_HIGH );
    Advance( 1 );
    mScl->TransitionIfNeeded( BIT_LOW );
}

void I3cSimulationDataGenerator::CreateI2cByte( U8 value, I3C::I2cResponse response )
{
    // After a START, SCL is still high and must drop before the first bit.
    if( mScl->GetCurrentBitState() == BIT_HIGH )
    {
        Advance( 1 );
        mScl->TransitionIfNeeded( BIT_LOW );
        Advance( 1 );
    }
    BitExtractor bits( value, AnalyzerEnums::MsbFirst, 8 );
    for( int i = 0; i < 8; ++i )
        CreateBit( bits.GetNextBit() );
    // In the ninth bit, an acknowledge drives SDA low and a refusal leaves it high.
    CreateBit( response == I3C::Ack ? BIT_LOW : BIT_HIGH );
    Advance( 4 );
}

void I3cSimulationDataGenerator::SafeChangeSda( BitState level )
{
    if( mSda->GetCurrentBitState() == level )
        return;
    // SDA changes only while SCL is low, or it would be a START or STOP.
    if( mScl->GetCurrentBitState() == BIT_HIGH )
    {
        mScl->TransitionIfNeeded( BIT_LOW );
        Advance( 1 );
    }
    mSda->Transition();
    Advance( 1 );
}

void I3cSimulationDataGenerator::CreateStart()
{
    Advance( 1 );
    // SDA is raised first, with SCL low, so that its fall while SCL is high is the START; a
    // repeated start takes the same path.
    SafeChangeSda( BIT_HIGH );
    if( mScl->GetCurrentBitState() == BIT_LOW )
    {
        mScl->TransitionIfNeeded( BIT_HIGH );
        Advance( 1 );
    }
    mSda->TransitionIfNeeded( BIT_LOW );
    Advance( 1 );
}

void I3cSimulationDataGenerator::CreateRestart()
{
    CreateStart();
}

void I3cSimulationDataGenerator::CreateStop()
{
    Advance( 1 );
    // SDA is lowered while SCL is low, so that its rise while SCL is high is the STOP.
    SafeChangeSda( BIT_LOW );
    if( mScl->GetCurrentBitState() == BIT_LOW )
    {
        mScl->TransitionIfNeeded( BIT_HIGH );
        Advance( 1 );
    }
    mSda->TransitionIfNeeded( BIT_HIGH );
    Advance( 1 );
}

void I3cSimulationDataGenerator::CreateI2cTransaction( U8 address, I3C::Direction direction, U8 data )
{
    // The address goes above the read flag in bit 0, so 0x24 gives 0x48 to write and 0x49 to read.
    const U8 addressByte = static_cast<U8>( ( address * 2 ) | ( direction == I3C::Read ? 1 : 0 ) );
    CreateStart();
    CreateI2cByte( addressByte, I3C::Ack );
    // The data byte goes out twice, first acknowledged and then refused, before the STOP.
    CreateI2cByte( data, I3C::Ack );
    CreateI2cByte( data, I3C::Nack );
    CreateStop();
}
