#pragma once
// What the program says about the sample grid a capture is read on, and the grids it refuses.
#include "CaptureReader.h"
#include "ChannelChoice.h"
#include "HostTypes.h"
#include <string>
#include <vector>

// "250 MHz", "12.5 MHz", "1 GHz", "32768 Hz": exact, in the largest unit that keeps it short.
std::string RateText( U64 hz );
// Throws HostError (exit code 2) when --sample-rate (`optionRate`, 0 if not given) differs
// from a sigrok session's own rate, or when changes of the planned channels at distinct times
// fall on one sample of the grid it gives (but joined edges), naming how many and the lowest
// rate that puts a sample or more between any two of them.
void CheckSampleGrid( const CaptureSummary& summary, const ChannelPlan& plan, U64 optionRate );
// One warning line counting, per planned channel, the changes dropped where it changed more
// than once at one time; "" when there were none.
std::string CollapseWarning( const CaptureSummary& summary, const ChannelPlan& plan );
// One warning line counting, per planned channel, the edges joined to an edge of another on one
// sample, as no rate parts them, and their shortest gap; "" when there were none.
std::string JoinWarning( const CaptureSummary& summary, const ChannelPlan& plan );
// One line: the channels used, their edges, the duration, the rate chosen and why, and which
// default lanes were not found beside SDA.
std::string DescribeCapture( const CaptureSummary& summary, const ChannelPlan& plan );
// One warning line for a VCD's 'x' and 'z' values on the planned channels, naming them; ""
// when they had none.
std::string LevelWarning( const CaptureSummary& summary, const ChannelPlan& plan );
// One warning line for the frames the plug-in marked undersampled where its reading of SCL and
// SDA changing on one sample may be wrong: how many, the rate the capture was read at, which
// reading the decoder took, and that the bus needs a higher rate; "" when there were none or
// every such sample was read as the file has it.
std::string UndersampledWarning( const RunReport& report, const CaptureSummary& summary, const ChannelPlan& plan );
// One warning line when a change-list's time column names no unit and its times, read as
// seconds, fall on a grid below any bus (under 1 kHz), or make SCL (the plan's) slower than any
// bus: what they look like and how to name their unit; "" otherwise.
std::string TimeUnitWarning( const CaptureSummary& summary, const ChannelPlan& plan );
// The warning lines on what the grid read on sample 0 or, where the program chose the grid, on
// one sample: changes within half a sample of the start read as the level there, edges of
// several channels read on one sample, pulses of one line left out.
std::vector<std::string> GridWarnings( const CaptureSummary& summary, const ChannelPlan& plan );
