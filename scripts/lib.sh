# Shared helpers of the build and test scripts.

# How many compile jobs to run side by side.
build_jobs() { nproc 2>/dev/null || echo 2; }
