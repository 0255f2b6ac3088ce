#pragma once

#include <QString>

// The data folder the window uses (beside the program for a copy in a folder of its own,
// else the user's configuration folder), as seen from any of the project's programs:
// sentrel-cli asks here to find what the window wrote. Creates nothing; empty when the
// user has no configuration folder. Needs the application object.
QString defaultProgramFolder();
