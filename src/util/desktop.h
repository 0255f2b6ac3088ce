#pragma once

#include <QString>
#include <QStringList>

// What the program asks of the desktop around it. Production uses the real desktop;
// tests record the requests and answer as told.
class Desktop {
public:
    virtual ~Desktop() = default;
    // Opens a document or a web address with the desktop's default handler.
    virtual bool openUrl(const QString &url) = 0;
    virtual bool openFile(const QString &path) = 0;
    // Starts a program with its arguments in a working folder; false when it could not
    // be started.
    virtual bool startProgram(const QString &program, const QStringList &arguments,
                              const QString &workingFolder) = 0;
    // The folder where the game is installed, or an empty text.
    virtual QString readGameDirectory() = 0;
};
