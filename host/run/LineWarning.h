#pragma once
// What the program says when the chosen SCL and SDA look like no bus's lines.
#include "CaptureReader.h"
#include "ChannelChoice.h"
#include "HostTypes.h"
#include <string>

// One warning line naming the chosen SCL or SDA that never changes, or, when both change but no
// frame holds a byte, saying so with the likely causes; "" otherwise.
std::string LineWarning( const RunReport& report, const CaptureSummary& summary, const ChannelPlan& plan );
