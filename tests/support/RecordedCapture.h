#pragma once
// A capture as a logic analyzer sampling it at a lower rate would record it.
#include "Capture.h"

// Each change appears at the first sample of `rate` at or after its time; changes of a line
// that fall on one sample leave the level the last of them set (an even count, none).
Capture RecordedAt( const Capture& capture, U64 rate );
