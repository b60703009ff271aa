/*
 * Initialize sets the sample rate, the settings and both channels, and must come before
 * GenerateSimulationData, which only returns the channel count while SCL is unset. The protected
 * builders lay out bus conditions and bytes from half periods of the clock.
 */
#pragma once
// Simulated I2C-style traffic at a 400 kHz clock for the host's simulation mode.
#include "I3cDefinitions.h"
#include <SimulationChannelDescriptor.h>

class I3cAnalyzerSettings;

class I3cSimulationDataGenerator
{
  public:
    I3cSimulationDataGenerator();
    ~I3cSimulationDataGenerator();

    void Initialize( U32 simulationSampleRate, I3cAnalyzerSettings* settings );
    U32 GenerateSimulationData( U64 newestSampleRequested, U32 sampleRate,
                                SimulationChannelDescriptor** simulationChannels );

  protected:
    void Advance( double halfPeriods );
    void CreateBit( BitState bit );
    void CreateI2cByte( U8 value, I3C::I2cResponse response );
    void SafeChangeSda( BitState level );
    void CreateStart();
    void CreateRestart();
    void CreateStop();
    void CreateI2cTransaction( U8 address, I3C::Direction direction, U8 data );

    I3cAnalyzerSettings* mSettings = nullptr;
    U32 mSimulationSampleRateHz = 0;
    // Wraps from 255 to 0, and offsets the simulated data bytes.
    U8 mTransactionCounter = 0;
    ClockGenerator mClockGenerator;
    SimulationChannelDescriptorGroup mI3cSimulationChannels;
    SimulationChannelDescriptor* mSda = nullptr;
    SimulationChannelDescriptor* mScl = nullptr;
};
