#pragma once

#include <QString>

// The folder the program keeps its files in (profiles, settings, the ban record) when
// nothing else is said: the program and sentrel-cli both ask here, so that the command
// line finds what the window wrote. Needs the application object.
QString defaultProgramFolder();
