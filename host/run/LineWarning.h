#pragma once
// What the program says when the chosen SCL and SDA look like no bus's lines.
#include "CaptureReader.h"
#include "ChannelChoice.h"
#include "HostTypes.h"
#include <string>

// Whether the chosen SCL and SDA, with no byte of a transfer decoded, look like the bus's lines
// the other way round: the chosen SDA changing more often than the chosen SCL, and neither line
// with a pulse as short as a sample. Such a capture is told the swap, not its undersampled frames.
bool LinesLookSwapped( const RunReport& report, const CaptureSummary& summary, const ChannelPlan& plan );

// One warning line naming the chosen SCL or SDA that never changes (and, where it is low, that a
// device may hold it), or, when both change but no frame is a byte of a transfer, saying so with
// the likely cause: SCL's pulses as short as a sample (a capture sampled too slowly), or the
// lines swapped. Nothing more where the undersampled warning was said (`undersampledSaid`).
std::string LineWarning( const RunReport& report, const CaptureSummary& summary, const ChannelPlan& plan,
                         bool undersampledSaid );
