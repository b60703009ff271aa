#pragma once
// The debug log of one decode: the capture written as a change list and decoded by i3c-decode
// in a HOME of its own (the log takes HOME once per process).
#include "Capture.h"
#include <string>
#include <vector>

// The log's lines without their number and time stamp; `options` go to i3c-decode as they stand.
std::vector<std::string> DecodeLog( const Capture& capture, const std::string& options = "" );
