#pragma once

#include <QString>

// The console log txtConsole(0) as the subsystems write to it: retrieval, the console
// panel, the banlist and the player actions append lines; the window implements it.
class ConsoleLog {
public:
    virtual ~ConsoleLog() = default;
    // Appends CR LF and the line, then moves the caret to the end so the line shows.
    virtual void appendLine(const QString &line) = 0;
};
