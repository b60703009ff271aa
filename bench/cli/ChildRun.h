#pragma once
// Runs one program and measures it alone: wall time, CPU time and its own peak resident size
// (wait4 on that child, so no other child's peak is mixed in), and where asked its peak virtual
// size.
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
    uint64_t peakVirtualBytes = 0; // VmPeak as it exits, where asked (0 when not asked or not read)
    int exitCode = -1;       // -1 when killed by a signal
    int signal = 0;          // the signal that ended it, if one did
    bool Succeeded() const { return exitCode == 0; }
};

// How a child is run beyond its arguments and files.
struct ChildSetup
{
    // Called in the child just before exec (limits, another user): async-signal-safe calls only.
    std::function<void()> beforeExec;
    // Reads the child's peak virtual size as it exits, its memory still there (it is traced
    // for that: a zombie's /proc status has no memory left, and wait4 gives only the resident peak).
    bool virtualPeak = false;
};

// argv[0] is the program's path. Standard output goes to `outPath` ("" for /dev/null),
// standard error to `errPath`. `started`, if set, is called with the child's pid once it runs.
ChildRun RunChild( const std::vector<std::string>& argv, const std::string& outPath, const std::string& errPath,
                   const std::function<void( pid_t )>& started = nullptr, const ChildSetup& setup = {} );

// Resident size of this process now. A forked child's peak counts the pages it copies from its
// parent, so this bounds the lowest peak RunChild can report.
uint64_t OwnResidentBytes();

// `name` itself if it holds a '/', else its path on $PATH; "" when not found or not executable.
std::string FindProgram( const std::string& name );
// The paths of `program` and, unless it is "", `baseline`; throws when one is not found.
std::vector<std::string> FindPrograms( const std::string& program, const std::string& baseline );
