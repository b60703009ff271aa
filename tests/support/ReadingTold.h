#pragma once
// What the program makes of a text capture, as one text by which two readings of it are
// compared: the summary's figures and what the program says of them, then the used lines'
// streamed edges; or the first error. SplitPassTest and the split fuzzer compare a split
// reading with one pass by it.
#include "CaptureReader.h"
#include "ChannelChoice.h"
#include <functional>
#include <string>

// The lines a run uses, chosen once the capture's channels are named.
using PlanChooser = std::function<ChannelPlan( const CaptureSummary& named )>;
// SCL, SDA and SDA1 at the channels `first`, `first` + 1 and `first` + 2, where there are such.
PlanChooser LinesFrom( size_t first );

// `during` runs inside the first pass, where the channels are chosen; `between` after it.
std::string ReadingTold( const std::string& path, U64 rate, const PlanChooser& plan,
                         const std::function<void()>& during = {}, const std::function<void()>& between = {} );

// Reads the capture in one pass, then split (SplitFirstPass) into 2, 3, 7 and as many parts as
// it has bytes, of as little as one byte each, on one thread, both passes, reading `window`
// bytes at once around a cut (0: the usual); answers the first split reading that differs from
// one pass, beside it ("" when all agree); or one pass that broke a promise of TransitionSink.
std::string SplitDisagreement( const std::string& path, U64 rate, const PlanChooser& plan, size_t window = 0 );
