#pragma once
// The plug-in's simulated traffic read as a capture: asked of the plug-in in rising steps, as
// the host application asks for it, each step handed on and dropped before the next is made,
// so that the traffic is never held whole.
#include "Capture.h"
#include "CaptureReader.h"
#include "HostTypes.h"

// The first `samples` samples of the simulation at `sampleRate` (0: the default of 10 MHz),
// channels "SDA" and "SCL".
// Throws HostError: exit code 2 for no samples or a rate below the plug-in's minimum. Each step
// is sized to make about `stepEdges` changes (0: some 65,536; tests take fewer).
std::unique_ptr<CaptureReader> OpenSimulation( U64 samples, U32 sampleRate, const DecodeOptions& options,
                                               size_t stepEdges = 0 );
// The same traffic made in one request and held whole (the same default rate).
Capture SimulateCapture( U64 samples, U32 sampleRate, const DecodeOptions& options );
