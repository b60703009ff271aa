#pragma once
// What the whole-process benchmarks share: their folder, numbers given on the command line,
// and megabytes.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The number the text holds, or 0 when it is not a whole number above 0.
uint64_t PositiveNumber( const char* text );

// The middle value, or the mean of the two middle ones; 0 for none.
template <typename T>
T Median( std::vector<T> values )
{
    std::sort( values.begin(), values.end() );
    const size_t n = values.size();
    return n == 0 ? T() : n % 2 ? values[ n / 2 ] : ( values[ n / 2 - 1 ] + values[ n / 2 ] ) / 2;
}

inline double MB( uint64_t bytes )
{
    return double( bytes ) / 1e6;
}

// Runs the benchmark in `folder`, or, when that is empty, in a new temporary folder named after
// `name` that is removed afterwards unless `keep`. Answers the benchmark's exit code; an
// exception is reported as "name: what" and answers 1.
int RunInFolder( const std::string& name, std::string folder, bool keep,
                 const std::function<int( const std::string& )>& bench );
