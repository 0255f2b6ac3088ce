#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: a plain build, then the same
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, then a short run of each
# fuzz target when clang is present.
#   ./test.sh           everything (what CI runs)
#   ./test.sh --quick   the plain build's tests only
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh

quick=0
for arg in "$@"; do
    case "$arg" in
        --quick) quick=1 ;;
        -h|--help) sed -n '2,6p' "$0"; exit 0 ;;
        *) echo "Unknown option: $arg" >&2; exit 1 ;;
    esac
done

sentrel_install_packages "${SENTREL_OPTIONAL_PACKAGES[@]}"
jobs=$(nproc)

build_and_test() {
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" --parallel "$jobs"
    (cd "$dir" && ctest --output-on-failure --parallel "$jobs")
}

echo "== build and test"
build_and_test build -DCMAKE_BUILD_TYPE=RelWithDebInfo
[ "$quick" -eq 1 ] && exit 0

echo "== build and test with sanitizers"
build_and_test build-asan -DCMAKE_BUILD_TYPE=Debug -DSENTREL_SANITIZE=ON -DSENTREL_BUILD_BENCH=OFF

if command -v clang++ >/dev/null 2>&1; then
    echo "== fuzz"
    cmake -S tests/fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build-fuzz --parallel "$jobs"
    for target in build-fuzz/fuzz_*; do
        [ -x "$target" ] || continue
        echo "-- $(basename "$target")"
        "$target" -max_total_time=20 -rss_limit_mb=1024 -print_final_stats=0 2>&1 | tail -n 2
    done
else
    echo "== fuzz skipped: clang++ is not installed"
fi
echo "All tests passed."
