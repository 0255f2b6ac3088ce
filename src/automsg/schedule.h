#pragma once

#include <QtGlobal>

#include <optional>

// The turn of the auto messages, counted in minutes: every cycle of CycleMinutes the next
// message of the list goes out, the first again after the last.
struct AutoMsgSchedule {
    // The cycle the window accepts; a profile edited by hand may hold any other number,
    // which counts as the nearest of these.
    static constexpr int kMinCycle = 5;
    static constexpr int kMaxCycle = 99;

    // Minutes counted since the last message went out.
    qint16 iMinCounter = 0;
    // The 1-based number of the message sent last; 0: the next one is the first.
    qint16 iMsgCounter = 0;

    // One minute has passed. Returns the 0-based position of the message to send now, if
    // any. Nothing is counted while auto messages are off or the list is empty. A cycle
    // lowered below the minutes already counted sends at this minute, and a list that
    // became shorter than the message counter starts again with its first entry.
    std::optional<int> tick(int entries, bool enabled, int cycleMinutes);

    // Del and Clear ALL start the count again.
    void reset() { iMinCounter = iMsgCounter = 0; }
};
