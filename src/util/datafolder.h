#pragma once

#include <QString>

// Where the program keeps its files (profiles, auto messages, sentrel.ini, the ban
// record): decided once at start-up.
//
// A copy of the program in a folder of its own that the user may write to keeps its
// files beside itself, as it always did (portable use; run.sh works this way). An
// installed copy, or one in a folder the user may not write to, keeps them in the
// user's configuration folder for the program (e.g. ~/.config/VARN Sentrel/ or
// %LOCALAPPDATA%\VARN Sentrel\), created so that only its owner may enter it.
namespace DataFolder {

// What the choice depends on, gathered from the running process by inputsForThisProcess
// or given by a test.
struct Inputs {
    // The folder the executable is in.
    QString programFolder;
    // Whether the user may create files in programFolder.
    bool programFolderWritable = false;
    // The folder an installed copy's executable lives in (e.g. /usr/bin); a copy found
    // there is an installed one even when the user (root) may write to it. Empty: none.
    QString installedFolder;
    // The user's configuration folder for the program; empty when the user has none
    // (no home folder).
    QString configFolder;
};

struct Choice {
    // The folder to keep the files in; empty when there is none (see problem).
    QString folder;
    // True when the files stay beside the executable.
    bool portable = false;
    // Why there is no folder, for the user; empty when there is one.
    QString problem;
};

enum class Create { Yes, No };

// Decides the folder. With Create::Yes a configuration folder that does not exist yet is
// made, owner-only; Create::No only names it (for --print-folder).
Choice choose(const Inputs &inputs, Create create = Create::Yes);

// The inputs of the running program: its executable's folder, the installed bin folder
// it was built for and the user's configuration folder. The application name must be
// set first (it names the configuration folder).
Inputs inputsForThisProcess();

// True when a file can be created in folder (tried, not guessed from permission bits:
// access control lists, read-only mounts and Windows' protected folders all count).
bool isWritableFolder(const QString &folder);

// The folder holding the user guide (readme.txt, readme.rtf): where an installation put
// it, relative to the executable, or else the executable's own folder (the build tree,
// a portable copy).
QString helpFolder(const QString &programFolder);

} // namespace DataFolder
