# Shared by the batch benchmarks: writes 1,000 files named 000 to 999 into
# DIR/files, the builder's four realistic kinds (two hotlaps, a race and a
# qualifying session) in turn, so that 000 to 003 are the four kinds. Short
# names keep the argument list small beside 64 KiB.
#   make_batch_files DIR MAKE_EXAMPLES
make_batch_files() {
    local dir=$1 make_examples=$2
    mkdir "$dir/kinds" "$dir/files"
    "$make_examples" "$dir/kinds"
    local kinds=("$dir"/kinds/*.gp3)
    for i in $(seq 0 999); do
        cp "${kinds[$((i % ${#kinds[@]}))]}" "$dir/files/$(printf '%03d' "$i")"
    done
}
