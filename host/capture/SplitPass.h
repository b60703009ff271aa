#pragma once
// A text capture's first pass split among threads: the file cut at line boundaries into parts
// that are counted at once and joined in order. Any part that meets a fault sends the file back
// to one pass, which reports the fault at its line as ever.
#include "TimeGrid.h"
#include <AnalyzerTypes.h>
#include <cstddef>
#include <functional>
#include <vector>

namespace I3C
{
class ThreadPool;
}

// Where a later part of the file begins (at a line whose time differs from the one before),
// the last time before it and the levels that time left.
struct PartStart
{
    unsigned long long begin = 0;
    TimeUnits before = 0;
    std::vector<BitState> levels;
};

// Up to `parts` parts (0: four per core) of at least `bytes` each (tests make them tiny; 0: the
// usual size); parts 1 reads every file in one piece.
void SplitFirstPass( unsigned parts, unsigned long long bytes );
// How many parts `bytes` of a file make; below 2 the file is read in one piece.
size_t PartsFor( unsigned long long bytes );
// The size of the chunks a split second pass reads at once: a small share of a part's.
unsigned long long ChunkBytes();
// The cores the passes use: the CPUs the process may use (as many as SplitFirstPass's parts in
// tests).
size_t Cores();
// The passes' helper threads, Cores() - 1 of them beside the caller's: started when first
// wanted and kept for the rest of the run.
I3C::ThreadPool& Helpers();
// Runs part( k, thread ) for every k below `count`; `thread` (below Cores()) tells which of the caller's per-thread states to use: no two parts run on one `thread` at once.
// Parts are taken in turn by this thread and the helpers. False when any part threw.
bool RunParts( size_t count, const std::function<void( size_t part, size_t thread )>& part );
