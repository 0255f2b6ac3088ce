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
    SENTREL_FUZZ_JOBS="$jobs" ./fuzz.sh 20
else
    echo "== fuzz skipped: clang++ is not installed"
fi
# The Debian package, built and checked (file list, lintian, desktop entry, metainfo).
echo "== Debian package"
./package.sh --check
echo "All tests passed."
