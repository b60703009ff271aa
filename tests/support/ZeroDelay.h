#pragma once
// A capture in the form a zero-delay simulation dumps it: the data lines change in the very time
// step of the SCL edge that lets them, not some time after it.
#include "Capture.h"
#include <AnalyzerTypes.h>
#include <cstdint>

// Every SCL-low phase has its data lines' changes (SDA and the extra lanes, each on its own)
// moved earlier together, so that the first lands on the SCL fall and the rest keep their
// spacing, as `scl = 0; sda = 0; #100; sda = 1; ...` dumps them. Within samples [from, to) the
// SCL-high phases are moved so too, onto the SCL rise (a zero-delay HDR-DDR transmitter).
Capture ZeroDelayForm( const Capture& capture, U64 from = 0, U64 to = 0 );
