#pragma once
// Runs one program and measures it alone: wall time, CPU time and its own peak resident size
// (wait4 on that child, so no other child's peak is mixed in).
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

struct ChildRun
{
    double seconds = 0;
    double cpuSeconds = 0;   // user + system
    uint64_t peakBytes = 0;  // ru_maxrss
    int exitCode = -1;       // -1 when killed by a signal
    bool Succeeded() const { return exitCode == 0; }
};

// argv[0] is the program's path. Standard output goes to `outPath` ("" for /dev/null),
// standard error to `errPath`. `started`, if set, is called with the child's pid once it runs.
ChildRun RunChild( const std::vector<std::string>& argv, const std::string& outPath, const std::string& errPath,
                   const std::function<void( pid_t )>& started = nullptr );

// Resident size of this process now. A forked child's peak counts the pages it copies from its
// parent, so this bounds the lowest peak RunChild can report.
uint64_t OwnResidentBytes();

// `name` itself if it holds a '/', else its path on $PATH; "" when not found or not executable.
std::string FindProgram( const std::string& name );
