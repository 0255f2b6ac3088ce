#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (into build-fuzz) and runs each for
# a while on a copy of its seed corpus (tests/fuzz/corpus/<target>), so that the committed
# seeds stay as they are.
#   ./fuzz.sh               every target for 60 seconds
#   ./fuzz.sh 20            every target for 20 seconds
#   ./fuzz.sh 60 fuzz_rules fuzz_banlist    only the named targets
# Exits non-zero when a target finds a crash, a hang, a leak or a broken check; the input
# that did it is kept under build-fuzz/findings/<target>/ and named on the way out.
# Reproduce one with: build-fuzz/<target> build-fuzz/findings/<target>/crash-...
# SENTREL_FUZZ_JOBS sets the build's parallel jobs (default 2).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh

case "${1:-}" in
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
esac
seconds=${1:-60}
[ "$#" -gt 0 ] && shift
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
    echo "The run time must be a whole number of seconds: $seconds" >&2
    exit 2
fi

command -v clang++ >/dev/null 2>&1 || sentrel_install_packages clang

build=build-fuzz
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S tests/fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$build" --parallel "${SENTREL_FUZZ_JOBS:-2}"

targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
    for bin in "$build"/fuzz_*; do
        [ -f "$bin" ] && [ -x "$bin" ] && targets+=("$(basename "$bin")")
    done
fi
[ "${#targets[@]}" -gt 0 ] || { echo "No fuzz targets were built." >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$build/logs"
failed=()
for target in "${targets[@]}"; do
    bin="$build/$target"
    [ -x "$bin" ] || { echo "No such fuzz target: $target" >&2; exit 2; }
    corpus="$scratch/$target"
    mkdir -p "$corpus"
    seeds="tests/fuzz/corpus/$target"
    if [ -d "$seeds" ]; then
        cp -r "$seeds"/. "$corpus"/
    else
        echo "-- $target has no seed corpus under $seeds" >&2
    fi
    findings="$build/findings/$target"
    rm -rf "$findings"
    mkdir -p "$findings"
    log="$build/logs/$target.log"
    echo "-- $target: ${seconds}s from $(find "$corpus" -type f | wc -l) seeds"
    status=0
    "$bin" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$findings/" -print_final_stats=1 >"$log" 2>&1 || status=$?
    grep -E '^stat::number_of_executed_units|^Done [0-9]+ runs' "$log" | tail -n 1 || true
    found=$(find "$findings" -type f | sort)
    if [ "$status" -ne 0 ] || [ -n "$found" ]; then
        failed+=("$target")
        echo "!! $target found a fault (exit $status); log: $log" >&2
        grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" | head -n 5 >&2 || true
        [ -n "$found" ] && printf '   input: %s\n' $found >&2
    fi
done

if [ "${#failed[@]}" -gt 0 ]; then
    echo "Fuzzing found faults in: ${failed[*]}" >&2
    exit 1
fi
echo "Fuzzing found nothing in ${#targets[@]} targets (${seconds}s each)."
