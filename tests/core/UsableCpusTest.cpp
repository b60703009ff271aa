// The CPUs the process may use: its affinity mask, held down by a cgroup CPU quota.
#include "core/I3cUsableCpus.h"
#include <gtest/gtest.h>
#include <sched.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace
{
// A cgroup v2 mount as /proc/self/mountinfo lists it: root field /, mount point /sys/fs/cgroup,
// type cgroup2 after the dash, so a v2 cgroup path maps straight beneath /sys/fs/cgroup, as the
// cpu.max paths of the cases show.
const char* const cV2Mount = "30 23 0:26 / /sys/fs/cgroup rw,nosuid,nodev - cgroup2 cgroup2 rw,nsdelegate\n";
// Several hierarchies, as systems with both versions mount them.
const char* const cHybridMounts = "32 23 0:29 / /sys/fs/cgroup rw - tmpfs tmpfs rw,mode=755\n"
                                  "33 32 0:30 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n"
                                  "35 32 0:32 / /sys/fs/cgroup/cpuset rw,relatime - cgroup cgroup rw,cpuset\n"
                                  "42 32 0:39 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";
// All three hierarchies at their root: the v1 cpuset and cpu lines and the 0:: line of v2, which
// the mixed case reads as the top-level cpu.max of the unified mount.
const char* const cHybridGroups = "3:cpuset:/\n1:cpu:/\n0::/\n";

// One fake filesystem: the two proc files, the control files keyed by path under the fake root,
// and the count expected, where 0 means no quota was found.
struct QuotaCase
{
    const char* name;
    const char* cgroup;    // /proc/self/cgroup
    const char* mountinfo; // /proc/self/mountinfo
    std::map<std::string, std::string> files;
    unsigned cpus;
};
}

TEST( UsableCpusTest, QuotasOfTheProcessCgroupsAreRoundedUpAndTheSmallestTaken )
{
    // The count is quota over period, rounded up: 150000/100000 is 1.5 and gives 2, 20000/100000
    // gives 1. Where cgroups up the path or both hierarchies set quotas, the smallest wins, so 5
    // against 2 gives 2. Only a controller naming cpu counts, so the cpuset files give 0, as do
    // unreadable, zero-period or negative values and missing files.
    const QuotaCase cases[] = {
        { "v2, one and a half CPUs", "0::/user.slice/app\n", cV2Mount,
          { { "sys/fs/cgroup/user.slice/app/cpu.max", "150000 100000\n" } }, 2 },
        { "v2, a fifth of a CPU", "0::/app\n", cV2Mount, { { "sys/fs/cgroup/app/cpu.max", "20000 100000\n" } }, 1 },
        { "v2, no quota", "0::/app\n", cV2Mount,
          { { "sys/fs/cgroup/app/cpu.max", "max 100000\n" }, { "sys/fs/cgroup/cpu.max", "max 100000\n" } }, 0 },
        { "v2, the quota of a cgroup above", "0::/user.slice/app\n", cV2Mount,
          { { "sys/fs/cgroup/user.slice/app/cpu.max", "max 100000\n" },
            { "sys/fs/cgroup/user.slice/cpu.max", "300000 100000\n" } }, 3 },
        { "v2, the smaller of two", "0::/a/b\n", cV2Mount,
          { { "sys/fs/cgroup/a/b/cpu.max", "500000 100000\n" }, { "sys/fs/cgroup/a/cpu.max", "200000 100000\n" } },
          2 },
        { "v2, a container's own cgroup at the mount", "0::/\n", cV2Mount,
          { { "sys/fs/cgroup/cpu.max", "400000 100000\n" } }, 4 },
        { "v1, the container's cgroup mounted as the root", "5:cpu,cpuacct:/docker/abc\n",
          "35 25 0:30 /docker/abc /sys/fs/cgroup/cpu,cpuacct rw - cgroup cgroup rw,cpu,cpuacct\n",
          { { "sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "250000\n" },
            { "sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n" } }, 3 },
        { "v1, a nested cgroup", "4:cpuacct,cpu:/batch/job\n",
          "36 25 0:31 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpuacct,cpu\n",
          { { "sys/fs/cgroup/cpu/batch/job/cpu.cfs_quota_us", "-1\n" },
            { "sys/fs/cgroup/cpu/batch/job/cpu.cfs_period_us", "100000\n" },
            { "sys/fs/cgroup/cpu/batch/cpu.cfs_quota_us", "50000\n" },
            { "sys/fs/cgroup/cpu/batch/cpu.cfs_period_us", "100000\n" } }, 1 },
        { "v1, no quota", cHybridGroups, cHybridMounts,
          { { "sys/fs/cgroup/cpu/cpu.cfs_quota_us", "-1\n" }, { "sys/fs/cgroup/cpu/cpu.cfs_period_us", "100000\n" } },
          0 },
        { "v1 and v2 both, the smaller", cHybridGroups, cHybridMounts,
          { { "sys/fs/cgroup/cpu/cpu.cfs_quota_us", "300000\n" },
            { "sys/fs/cgroup/cpu/cpu.cfs_period_us", "100000\n" },
            { "sys/fs/cgroup/unified/cpu.max", "200000 100000\n" } }, 2 },
        { "cpuset is not cpu", "3:cpuset:/x\n", "35 32 0:32 / /sys/fs/cgroup/cpuset rw - cgroup cgroup rw,cpuset\n",
          { { "sys/fs/cgroup/cpuset/x/cpu.cfs_quota_us", "100000\n" },
            { "sys/fs/cgroup/cpuset/x/cpu.cfs_period_us", "100000\n" } }, 0 },
        { "not numbers", "0::/app\n", cV2Mount, { { "sys/fs/cgroup/app/cpu.max", "lots 100000\n" } }, 0 },
        { "a period of 0", "0::/app\n", cV2Mount, { { "sys/fs/cgroup/app/cpu.max", "100000 0\n" } }, 0 },
        { "a negative quota", "0::/app\n", cV2Mount, { { "sys/fs/cgroup/app/cpu.max", "-5 100000\n" } }, 0 },
        { "lines of no form", "garbage\n::\n0:\n", "- -\nnothing\n", { { "sys/fs/cgroup/cpu.max", "1 1\n" } }, 0 },
        { "no files", "", "", {}, 0 },
    };
    // Named after the process id, so test processes running side by side do not share one fake
    // root.
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() / ( "i3c-cpus-" + std::to_string( ::getpid() ) );
    for( const QuotaCase& c : cases )
    {
        SCOPED_TRACE( c.name );
        // Cleared before each case, so that no control file left by the case before can set a
        // quota here.
        std::filesystem::remove_all( base );
        std::map<std::string, std::string> files = c.files;
        // The proc files sit under the fake root as well, so these cases read nothing of the real
        // system.
        files[ "proc/self/cgroup" ] = c.cgroup;
        files[ "proc/self/mountinfo" ] = c.mountinfo;
        for( const auto& [ path, text ] : files )
        {
            std::filesystem::create_directories( ( base / path ).parent_path() );
            // The temporary stream is closed at the end of the statement, so the text is on disk
            // before CgroupCpuLimit reads it.
            std::ofstream( base / path ) << text;
        }
        // Given a root, CgroupCpuLimit resolves proc/self and sys/fs/cgroup beneath it.
        EXPECT_EQ( I3C::CgroupCpuLimit( base.string() ), c.cpus );
    }
    std::filesystem::remove_all( base );
}

// A thread's own mask: the count follows it, at most what a quota allows.
TEST( UsableCpusTest, TheAffinityMaskBoundsTheCount )
{
    cpu_set_t mine;
    CPU_ZERO( &mine );
    ASSERT_EQ( sched_getaffinity( 0, sizeof mine, &mine ), 0 );
    // The CPUs this thread may run on before any change; no count below can exceed it.
    const unsigned all = unsigned( CPU_COUNT( &mine ) );
    EXPECT_GE( I3C::UsableCpus(), 1u );
    EXPECT_LE( I3C::UsableCpus(), all );
    for( unsigned wanted : { 1u, 2u } )
    {
        // With a single CPU in the mask, two cannot be asked for.
        if( wanted > all )
            continue;
        unsigned seen = 0;
        // A new thread narrows only its own mask, so the test thread keeps its mask for the next
        // pass and the later tests.
        std::thread( [ & ] {
            cpu_set_t some;
            CPU_ZERO( &some );
            // Takes the first wanted CPUs that are in the original mask, so the new mask is one
            // the thread may really be given.
            for( int cpu = 0, left = int( wanted ); cpu < CPU_SETSIZE && left > 0; ++cpu )
                if( CPU_ISSET( cpu, &mine ) )
                {
                    CPU_SET( cpu, &some );
                    --left;
                }
            // If the mask cannot be set, seen stays 0.
            if( sched_setaffinity( 0, sizeof some, &some ) == 0 )
                seen = I3C::UsableCpus();
        } ).join();
        // Without an argument the system's real cgroups apply; 0 means no quota and the count is
        // the mask alone, otherwise the smaller of the two, so a mask of 2 and a quota of 1 give
        // 1.
        const unsigned limit = I3C::CgroupCpuLimit();
        EXPECT_EQ( seen, limit != 0 ? std::min( wanted, limit ) : wanted ) << wanted;
    }
}
