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

# The PostgreSQL server is for the tests alone: when it cannot be installed, the tests that
# need it are skipped (each says why) and everything else runs.
if ! sentrel_install_packages "${SENTREL_OPTIONAL_PACKAGES[@]}" "${SENTREL_TEST_PACKAGES[@]}"; then
    echo "Could not install ${SENTREL_TEST_PACKAGES[*]}: the PostgreSQL tests will be skipped." >&2
    sentrel_install_packages "${SENTREL_OPTIONAL_PACKAGES[@]}"
fi
jobs=$(nproc)

# ctest starts a throw-away PostgreSQL cluster for the tests that need one and stops it
# after them; this stops one that an interrupted ctest left running.
stop_test_clusters() {
    local dir
    for dir in build build-asan; do
        scripts/pg-test-cluster.sh stop "$dir/pg-test" || true
    done
}
trap stop_test_clusters EXIT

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
