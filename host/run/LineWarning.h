#pragma once
// What the program says when the chosen SCL and SDA look like no bus's lines.
#include "CaptureReader.h"
#include "ChannelChoice.h"
#include "HostTypes.h"
#include <string>

// One warning line naming the chosen SCL or SDA that never changes (and, where it is low, that a
// device may hold it), or, when both change but no frame is a byte of a transfer, saying so with
// the likely cause: SCL's pulses as short as a sample (a capture sampled too slowly), or the
// lines swapped. Nothing more where the undersampled warning was said (`undersampledSaid`).
std::string LineWarning( const RunReport& report, const CaptureSummary& summary, const ChannelPlan& plan,
                         bool undersampledSaid );
