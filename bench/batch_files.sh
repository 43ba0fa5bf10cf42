# Shared by the batch benchmarks (sourced). make_batch_files writes 1,000
# files named 000 to 999 into DIR/files (or COUNT files, named with as many
# digits as the last needs, at least three), the kinds in turn, so that 000
# to 003 are the first four kinds.
# The kinds are the builder's four realistic images (two hotlaps, a race and
# a qualifying session, by MAKE_EXAMPLES), or, given MAKE_DENSE, the 24
# dense images of bench/dense_images.hpp (hotlaps and saved games as the game
# fills them). Short names keep the argument list small beside 64 KiB.
#   make_batch_files DIR MAKE_EXAMPLES [MAKE_DENSE [COUNT]]
make_batch_files() {
    local dir=$1 make_examples=$2 make_dense=${3:-} count=${4:-1000}
    local last=$((count - 1))
    local digits=${#last}
    [ "$digits" -ge 3 ] || digits=3
    mkdir "$dir/kinds" "$dir/files"
    if [ -n "$make_dense" ]; then
        "$make_dense" "$dir/kinds"
    else
        "$make_examples" "$dir/kinds"
    fi
    local kinds=("$dir"/kinds/*.gp3)
    for i in $(seq 0 $((count - 1))); do
        cp "${kinds[$((i % ${#kinds[@]}))]}" "$dir/files/$(printf '%0*d' "$digits" "$i")"
    done
}

# Sets `build` to the benchmark build: the build directory in
# PITWISE_BENCH_BUILD (configured with -DPITWISE_BENCH=ON), else the `bench`
# preset's (build/bench), and builds the TARGETS in it. Run from the top of
# the source tree, after scripts/lib.sh.
#   batch_build TARGET...
batch_build() {
    if [ -n "${PITWISE_BENCH_BUILD:-}" ]; then
        build=$(cd "$PITWISE_BENCH_BUILD" && pwd)
        cmake --build "$build" -j "$(build_jobs)" --target "$@" >/dev/null
    else
        build=$PWD/build/bench
        cmake --preset bench >/dev/null
        cmake --build --preset bench -j "$(build_jobs)" --target "$@" >/dev/null
    fi
}
