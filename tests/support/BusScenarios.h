#pragma once
// Short bus sessions of every kind the waveform builders make, for sweeps over the forms a
// capture of them may take: SDR transfers and CCCs, the SDR patterns, HDR-DDR and HDR-BT visits
// with their words, CRC, restarts and exits.
#include "Capture.h"
#include <AnalyzerTypes.h>
#include <string>
#include <vector>

struct BusScenario
{
    std::string name;
    Capture capture;
    // Where the bus is in HDR-DDR, from the SCL fall that enters it to the STOP after its exit,
    // for the form of a zero-delay HDR-DDR transmitter; from == to for none.
    U64 ddrFrom = 0, ddrTo = 0;
};

// SDA's level before each pattern is varied, as it decides the pattern's first change.
std::vector<BusScenario> BusScenarios();
