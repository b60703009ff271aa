#pragma once
// Loads the plug-in through its three entry points and runs it over a capture, exactly as the
// host application would: settings through the interfaces, SetupResults, the worker fed while
// it runs, then the export and the bubble texts.
#include "Capture.h"
#include "HostTypes.h"
#include "CaptureReader.h"
#include "ChannelChoice.h"
#include <AnalyzerResults.h>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Decodes a capture. Throws HostError or CaptureError.
DecodeResult DecodeCapture( const Capture& capture, const DecodeOptions& options );
// The capture's channels that the options name. Throws HostError (exit code 2) for a channel
// that is missing or ambiguous.
ChannelPlan PlanChannels( const CaptureSummary& summary, const DecodeOptions& options );
// Decodes an opened capture straight into the output files, holding none of it whole.
// Throws HostError or CaptureError; the outputs are then left as they were.
// Answers the plug-in's assertions and the frames it found undersampled.
RunReport DecodeToFiles( CaptureReader& reader, const ChannelPlan& plan, const DecodeOptions& options,
                         const OutputPaths& outputs );
// Decodes the first `samples` samples of the plug-in's simulated traffic at `sampleRate`, made
// in one request and held whole.
DecodeResult DecodeSimulation( U64 samples, U32 sampleRate, const DecodeOptions& options );
