#pragma once

#include <QString>

class Clock;
class Desktop;
class Dialogs;

// The outside world as the program's objects see it, handed to them when they are made.
// None of the pointers is owned here; whoever builds the environment keeps them alive
// for as long as the objects that use it.
struct Environment {
    Clock *clock = nullptr;
    Dialogs *dialogs = nullptr;
    Desktop *desktop = nullptr;
    // The data folder: where the profiles, auto messages, application settings and the
    // ban record live. Beside the executable for a portable copy, else the user's
    // configuration folder (chosen once at start-up, see util/datafolder.h).
    QString programFolder;
    // Where the user guide (readme.rtf, readme.txt) was installed; empty: programFolder.
    QString helpFolder;
    // The status query port; always 23000 for real servers, other values for tests.
    quint16 queryPort = 23000;
};
