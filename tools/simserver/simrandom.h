#pragma once

#include <QtGlobal>

// A small random source whose sequence depends only on its seed (splitmix64), so a
// simulation started with the same seed plays the same game on every machine; the
// standard library's distributions give no such promise.
class SimRandom {
public:
    explicit SimRandom(quint64 seed = 0) : m_state(seed) {}

    quint64 next() {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // lo to hi, both included; lo when hi < lo.
    int range(int lo, int hi) {
        if (hi <= lo)
            return lo;
        return lo + int(next() % quint64(qint64(hi) - lo + 1));
    }
    bool chance(int percent) { return range(0, 99) < percent; }

private:
    quint64 m_state;
};
