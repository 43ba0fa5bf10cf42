# shellcheck shell=bash
# Shared helpers of the build and test scripts.

# The number of processors, at least 1.
processor_count() {
    local count
    count=$(nproc 2>/dev/null || echo 2)
    [[ "$count" =~ ^[0-9]+$ ]] && ((count >= 1)) || count=1
    echo "$count"
}

# How many compile jobs to run side by side: PITWISE_BUILD_JOBS when it is
# set (scripts/test.sh sets it for each stage from the processors and the
# number of stages it runs at once), else the number of processors; never
# fewer than 1.
build_jobs() {
    local jobs=${PITWISE_BUILD_JOBS:-}
    [[ "$jobs" =~ ^[0-9]+$ ]] || jobs=$(processor_count)
    ((jobs >= 1)) || jobs=1
    echo "$jobs"
}
