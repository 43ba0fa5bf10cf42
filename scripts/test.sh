#!/usr/bin/env bash
# Builds and runs every test: installs what is missing, then the stages of
# scripts/test.d side by side, each as soon as the stages it needs have
# passed. Each stage's whole output goes to build/logs/<stage>.log; the
# terminal gets one line per stage as it ends (name, wall time, result), the
# last lines of the log of a stage that failed, and at the end the line
# "stages: N passed, N failed". The exit status is 0 only if every stage
# passed.
#
#   bash scripts/test.sh                 every stage
#   bash scripts/test.sh 45-valgrind ... these stages and the ones they need
#
# A stage says on comment lines of its own what it needs and how large a
# part of the machine it gets:
#   # needs: 10-release   it starts only once these stages have passed (a
#                         stage that uses another's build, or writes the same
#                         build directory, needs it)
#   # weight: 3           its part of the compile jobs, against the weights
#                         of the stages that start with it (default 1);
#                         heavier stages also start first
# The compile jobs of a stage (PITWISE_BUILD_JOBS, which build_jobs of
# scripts/lib.sh reads) are the processors that the stages already running
# do not hold, shared by weight among the stages that start, at least 1 each.
#
#   PITWISE_STAGES_AT_ONCE  most stages running at once (default: the
#                           number of processors)
#   PITWISE_BUILD_JOBS      the compile jobs of every stage, instead of the share
#   PITWISE_TAIL_LINES      log lines shown for a failed stage (default 40)
set -euo pipefail
if ((BASH_VERSINFO[0] * 100 + BASH_VERSINFO[1] < 501)); then
    echo "test.sh: needs bash 5.1 or later (wait -n -p), this is $BASH_VERSION" >&2
    exit 2
fi
cd "$(dirname "$0")/.."
. scripts/lib.sh

logs=build/logs
tail_lines=${PITWISE_TAIL_LINES:-40}
[[ "$tail_lines" =~ ^[0-9]+$ ]] || tail_lines=40
processors=$(processor_count)
started=$EPOCHREALTIME

# Whole seconds since $1 (an $EPOCHREALTIME), rounded.
seconds_since() {
    local now=$EPOCHREALTIME
    local since=$1
    # Whatever the locale's decimal point, the digits are microseconds.
    local micro=$((10#${now//[!0-9]/} - 10#${since//[!0-9]/}))
    echo $(((micro + 500000) / 1000000))
}

# 75 -> "1m15s", 9 -> "9s"
duration() {
    if (($1 >= 60)); then printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); else printf '%ds' "$1"; fi
}

# The words after "# <key>:" on the comment lines of stage file $2.
declared() {
    local words
    read -ra words <<<"$(sed -n "s/^#[[:space:]]*$1:[[:space:]]*//p" "$2" | tr '\n' ' ')"
    echo "${words[*]}"
}

# The stages, in the order of their file names, what each needs, its weight.
declare -A file needs weight
all=()
for path in scripts/test.d/*.sh; do
    name=$(basename "$path" .sh)
    all+=("$name")
    file[$name]=$path
    needs[$name]=$(declared needs "$path")
    weight[$name]=$(declared weight "$path")
    [ -n "${weight[$name]}" ] || weight[$name]=1
    [[ "${weight[$name]}" =~ ^[1-9][0-9]*$ ]] || { echo "test.sh: $path: weight ${weight[$name]} is no whole number from 1" >&2; exit 2; }
done
for name in "${all[@]}"; do
    for need in ${needs[$name]}; do
        [ -n "${file[$need]:-}" ] || { echo "test.sh: $name needs $need, which is no stage" >&2; exit 2; }
    done
done

# The stages asked for (all by default), with what they need.
declare -A chosen
choose() {
    local name=${1%.sh}
    name=${name##*/}
    [ -n "${file[$name]:-}" ] || { echo "test.sh: no stage $1 (stages: ${all[*]})" >&2; exit 2; }
    [ -z "${chosen[$name]:-}" ] || return 0
    chosen[$name]=1
    local need
    for need in ${needs[$name]}; do choose "$need"; done
}
if [ $# -eq 0 ]; then
    for name in "${all[@]}"; do choose "$name"; done
else
    for name in "$@"; do choose "$name"; done
fi
# Heavier first, else in the order of the file names.
stages=()
for ((w = 1000; w >= 1; --w)); do
    for name in "${all[@]}"; do
        if [ -n "${chosen[$name]:-}" ] && [ "${weight[$name]}" -eq "$w" ]; then stages+=("$name"); fi
    done
done
[ ${#stages[@]} -eq ${#chosen[@]} ] || { echo "test.sh: a weight above 1000" >&2; exit 2; }

at_once=${PITWISE_STAGES_AT_ONCE:-$processors}
[[ "$at_once" =~ ^[0-9]+$ ]] && ((at_once >= 1)) || at_once=1

mkdir -p "$logs"
for name in "${stages[@]}"; do rm -f "$logs/$name.log"; done

# The packages, once, before any stage. Its log keeps apt's output; the
# terminal gets the line that names what it installs.
set +e
bash scripts/install-deps.sh </dev/null 2>&1 | tee "$logs/install-deps.log" | { grep --line-buffered '^Installing:' || true; }
installed=${PIPESTATUS[0]}
set -e
if [ "$installed" -ne 0 ]; then
    echo "install-deps FAILED (exit status $installed), so no stage ran; end of $logs/install-deps.log:"
    tail -n "$tail_lines" "$logs/install-deps.log" | sed 's/^/    /'
    echo "stages: 0 passed, ${#stages[@]} failed"
    exit 1
fi

echo "${#stages[@]} stages, at most $at_once at once, on $processors processors; logs in $logs/"

# Each stage runs in a process group of its own (job control on), so that
# an interrupted run can end every process of the stages it started.
set -m
declare -A state pid_of stage_of began jobs_of
for name in "${stages[@]}"; do state[$name]=waiting; done
running=()
passed=0
failed=0

stop_stages() {
    local name
    for name in "${running[@]}"; do kill -TERM -- "-${pid_of[$name]}" 2>/dev/null || true; done
}
interrupted() {
    trap - INT TERM
    stop_stages
    wait 2>/dev/null || true
    echo "interrupted; stopped: ${running[*]:-none}"
    echo "stages: $passed passed, $((${#stages[@]} - passed)) failed"
    exit 130
}
trap interrupted INT TERM
trap stop_stages EXIT

# The line of a stage that ended, and the end of its log if it failed.
report() {
    local name=$1 result=$2 seconds=$3
    printf '%-14s %7s  %s\n' "$name" "$seconds" "$result"
    if [ "$result" != passed ] && [ -f "$logs/$name.log" ]; then
        echo "---- last $tail_lines lines of $logs/$name.log"
        tail -n "$tail_lines" "$logs/$name.log" | sed 's/^/    /'
        echo "----"
    fi
}

# Sets jobs_of for the stages given, about to start: the processors that the
# running stages do not hold, shared by weight (what rounding leaves goes
# one by one to the stages in the order given), at least 1 each.
share_jobs() {
    local held=0 total=0 name
    for name in "${running[@]}"; do held=$((held + jobs_of[$name])); done
    for name in "$@"; do total=$((total + weight[$name])); done
    local free=$((processors - held)) given=0
    for name in "$@"; do
        if [ -n "${PITWISE_BUILD_JOBS:-}" ]; then
            jobs_of[$name]=$(build_jobs)
        else
            jobs_of[$name]=$((free * weight[$name] / total))
            given=$((given + jobs_of[$name]))
        fi
    done
    [ -z "${PITWISE_BUILD_JOBS:-}" ] || return 0
    while ((given < free)); do
        for name in "$@"; do
            ((given < free)) || break
            jobs_of[$name]=$((jobs_of[$name] + 1))
            given=$((given + 1))
        done
    done
    for name in "$@"; do ((jobs_of[$name] >= 1)) || jobs_of[$name]=1; done
}

launch() {
    local name=$1
    echo "# $name: started $(date '+%F %T') with ${jobs_of[$name]} compile jobs" >"$logs/$name.log"
    PITWISE_BUILD_JOBS=${jobs_of[$name]} bash "${file[$name]}" </dev/null >>"$logs/$name.log" 2>&1 &
    pid_of[$name]=$!
    stage_of[$!]=$name
    began[$name]=$EPOCHREALTIME
    state[$name]=running
    running+=("$name")
}

while :; do
    # A stage whose needs failed does not run, nor do those that need it.
    changed=1
    while ((changed)); do
        changed=0
        for name in "${stages[@]}"; do
            [ "${state[$name]}" = waiting ] || continue
            for need in ${needs[$name]}; do
                if [ "${state[$need]}" = failed ]; then
                    state[$name]=failed
                    failed=$((failed + 1))
                    report "$name" "FAILED (not run: it needs $need, which failed)" -
                    changed=1
                    break
                fi
            done
        done
    done
    # Those whose needs passed start, as many as there is room for.
    ready=()
    for name in "${stages[@]}"; do
        [ "${state[$name]}" = waiting ] || continue
        ((${#running[@]} + ${#ready[@]} < at_once)) || break
        ok=1
        for need in ${needs[$name]}; do
            if [ "${state[$need]}" != passed ]; then ok=0; fi
        done
        if ((ok)); then ready+=("$name"); fi
    done
    if ((${#ready[@]})); then
        share_jobs "${ready[@]}"
        for name in "${ready[@]}"; do launch "$name"; done
    fi
    if ((${#running[@]} == 0)); then
        # Nothing runs and nothing can start: a stage still waiting waits for
        # itself through its needs.
        for name in "${stages[@]}"; do
            if [ "${state[$name]}" = waiting ]; then
                state[$name]=failed
                failed=$((failed + 1))
                report "$name" "FAILED (not run: its needs form a cycle: ${needs[$name]})" -
            fi
        done
        break
    fi
    status=0
    unset ended
    wait -n -p ended || status=$?
    name=${stage_of[${ended:-none}]:-}
    [ -n "$name" ] || continue
    seconds=$(duration "$(seconds_since "${began[$name]}")")
    remaining=()
    for other in "${running[@]}"; do
        if [ "$other" != "$name" ]; then remaining+=("$other"); fi
    done
    running=("${remaining[@]}")
    if [ "$status" -eq 0 ]; then
        state[$name]=passed
        passed=$((passed + 1))
        report "$name" passed "$seconds"
    else
        state[$name]=failed
        failed=$((failed + 1))
        report "$name" "FAILED (exit status $status)" "$seconds"
    fi
done

echo "wall time: $(duration "$(seconds_since "$started")")"
echo "stages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
