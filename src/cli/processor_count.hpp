// How many processors a process may run on: those of its affinity mask,
// fewer when a control group caps its CPU time (a container's CPU quota):
// a quota of 1.5 processors' time gives 2. Never less than 1.
//
// The reading of the system's texts is here, pure, so that it is tested on
// every system; the platform layer reads the files.
#pragma once

#include <optional>
#include <string_view>

namespace pitwise {

// The processors a quota allows, rounded up, from cgroup v2's cpu.max
// ("150000 100000", or "max 100000" for none) or cgroup v1's
// cpu.cfs_quota_us and cpu.cfs_period_us ("-1" for none) joined by a blank;
// none for no quota or a text that is no quota.
std::optional<unsigned> processors_of_quota(std::string_view quota_and_period);

// The cgroup v2 path of the process from /proc/self/cgroup (its "0::" line:
// "0::/user.slice/x.scope" gives "/user.slice/x.scope"); none without one.
std::optional<std::string_view> cgroup2_path(std::string_view proc_self_cgroup);

// The processors to use: the affinity count, capped by the quota, at least 1.
unsigned usable_processors(unsigned affinity, std::optional<unsigned> quota);

}  // namespace pitwise
