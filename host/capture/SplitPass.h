#pragma once
// A text capture's first pass split among threads: the file cut at line boundaries into parts
// that are counted at once and joined in order. Any part that meets a fault sends the file back
// to one pass, which reports the fault at its line as ever. What reads the text (a block, a
// row's cells) is kept per thread; only each part's counts are kept per part, and a wide file,
// whose counts are large, is cut into fewer parts.
#include "TimeGrid.h"
#include <AnalyzerTypes.h>
#include <cstddef>
#include <functional>
#include <vector>

// Where a later part of the file begins (at a line whose time differs from the one before),
// the last time before it and the levels that time left of the lines counted.
struct PartStart
{
    unsigned long long begin = 0;
    TimeUnits before = 0;
    int digit = 0; // the power of ten of `before`'s last digit written, in seconds
    std::vector<BitState> levels;
};

// Up to `parts` parts (0: four per core) of at least `bytes` each (tests make them tiny; 0: the
// usual size); parts 1 reads every file in one piece. `threads`: the cores seen (0: as many as
// `parts`, or this machine's when that is 0 too). `window`: the most read at once around a cut
// (Window; tests make it tiny, to meet lines longer than it; 0: the usual).
void SplitFirstPass( unsigned parts, unsigned long long bytes, unsigned threads = 0, size_t window = 0 );
// The bytes read at once around a cut, to find where a part begins and its levels there:
// `usual`, or fewer where SplitFirstPass asked for them.
size_t Window( size_t usual );
// How many parts `bytes` of a file make, when each part keeps `partBytes` of its own and each
// thread `threadBytes` for the whole pass (their sum is kept within a bound: a wide file makes
// fewer parts); below 2 the file is read in one piece.
size_t PartsFor( unsigned long long bytes, unsigned long long partBytes = 0, unsigned long long threadBytes = 0 );
// The size of the chunks a split second pass reads at once: a small share of a part's.
unsigned long long ChunkBytes();
// The cores the passes use: the CPUs the process may use (as SplitFirstPass sets them in tests).
size_t Cores();
// Runs part( k, thread ) for every k below `count`; `thread` (below Cores()) tells which of the caller's per-thread states to use: no two parts run on one `thread` at once.
// Parts are taken in turn by this thread and helper threads, up to Cores() - 1 of them,
// started for the call and ended before it returns. False when any part threw.
bool RunParts( size_t count, const std::function<void( size_t part, size_t thread )>& part );
