#pragma once
// How many CPUs this process may keep busy: the plug-in's export and the host's passes size
// their threads by it, so that a process pinned to a few CPUs or held to a CPU quota (a
// container, a CI slot) does not cut its work for the whole machine.
#include <string>

namespace I3C
{
// The CPUs of this thread's affinity mask, or fewer where a cgroup CPU quota allows fewer;
// at least 1.
unsigned UsableCpus();

// The CPUs the cgroup CPU quotas of this process allow (v1 cpu.cfs_quota_us over
// cpu.cfs_period_us, v2 cpu.max), rounded up: the smallest of its own cgroup's and those
// above it. 0 where none is set. `root` is put before every path read ("" for the system's).
unsigned CgroupCpuLimit( const std::string& root = "" );
}
