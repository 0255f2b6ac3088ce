/*
 * Decides one minute at a time whether an auto message is due and which list position it is,
 * keeping both counters between calls.
 */
#include "schedule.h"

#include <algorithm>

std::optional<int> AutoMsgSchedule::tick(int entries, bool enabled, int cycleMinutes) {
    if (entries <= 0 || !enabled)
        return std::nullopt;
    const int cycle = std::clamp(cycleMinutes, kMinCycle, kMaxCycle);
    ++iMinCounter;
    if (iMinCounter < cycle)
        return std::nullopt;
    iMinCounter = 0;
    if (iMsgCounter < 0 || iMsgCounter >= entries)
        iMsgCounter = 0;
    const int position = iMsgCounter;
    ++iMsgCounter;
    // With 3 entries the positions sent go 0, 1, 2, and after 2 the counter wraps back to 0.
    if (iMsgCounter == entries)
        iMsgCounter = 0;
    return position;
}
