#!/usr/bin/env bash
# GCC 12 miscompiles a co_await written inside the condition of an if or a switch (the
# awaiting coroutine is resumed through a null handle and the program crashes), and
# QCORO_VERIFY / QCORO_COMPARE put their argument inside such a condition. Await into a
# variable first:   const bool ok = co_await session->Connect();  if (!ok) ...
# This check runs with every build so the pattern never lands.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
hits=$(grep -rnP --include='*.cpp' --include='*.h' \
    '\b(if|switch)\s*\([^;]*\bco_await\b|QCORO_(VERIFY|COMPARE)\s*\([^;]*\bco_await\b' \
    "$root/src" "$root/tools" "$root/tests" "$root/bench" 2>/dev/null)
if [ -n "$hits" ]; then
    echo "error: co_await inside an if/switch condition or a QCORO_VERIFY/QCORO_COMPARE" >&2
    echo "(GCC 12 miscompiles it; await into a local variable first):" >&2
    echo "$hits" >&2
    exit 1
fi
exit 0
