#pragma once
// What the whole-process benchmarks share: their folder, numbers given on the command line,
// and megabytes.
#include <cstdint>
#include <functional>
#include <string>

// The number the text holds, or 0 when it is not a whole number above 0.
uint64_t PositiveNumber( const char* text );

inline double MB( uint64_t bytes )
{
    return double( bytes ) / 1e6;
}

// Runs the benchmark in `folder`, or, when that is empty, in a new temporary folder named after
// `name` that is removed afterwards unless `keep`. Answers the benchmark's exit code; an
// exception is reported as "name: what" and answers 1.
int RunInFolder( const std::string& name, std::string folder, bool keep,
                 const std::function<int( const std::string& )>& bench );
