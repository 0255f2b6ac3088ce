#pragma once

// The checks of the fuzz targets: a failed one names itself and stops the run the way a
// crash does, so that libFuzzer keeps the input.
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void fuzzCheckFailed(const char *condition, const char *file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

#define FUZZ_CHECK(condition)                                                                      \
    ((condition) ? void() : fuzzCheckFailed(#condition, __FILE__, __LINE__))
