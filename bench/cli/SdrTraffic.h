#pragma once
// The benchmark's bus traffic, written to capture streams as it is made: SDR transfers of
// START, 0x7E/W + ACK, repeated START, a target address (writes and reads in turn) + ACK, four
// data bytes with their ninth bits (parity when written, T-bit when read) and STOP, with
// 12.5 MHz SCL. Only one transfer is held at a time.
#include "CaptureStream.h"
#include <string>
#include <vector>

struct TrafficSize
{
    uint64_t edges = 0;     // SCL and SDA changes
    uint64_t endSample = 0; // samples in the capture
};

TrafficSize WriteSdrTraffic( uint64_t transfers, const std::vector<CaptureStream*>& streams );

// The traffic as capture.csv (a change-list), capture.vcd and capture.sr in `folder`.
TrafficSize WriteSdrCaptures( uint64_t transfers, const std::string& folder );
