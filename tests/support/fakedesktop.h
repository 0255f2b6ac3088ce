#pragma once

#include "util/desktop.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// A desktop that records every request. Files open when their path is in `openableFiles`;
// addresses open and programs start as `urlResult` and `startResult` say; the game folder
// is `gameDirectory`.
class FakeDesktop final : public Desktop {
public:
    struct Start {
        QString program;
        QStringList arguments;
        QString workingFolder;
    };

    QStringList openedUrls;
    QStringList openedFiles;
    QList<Start> started;
    QSet<QString> openableFiles;
    bool urlResult = true;
    bool startResult = true;
    QString gameDirectory;
    int gameDirectoryReads = 0;

    bool openUrl(const QString &url) override {
        openedUrls.append(url);
        return urlResult;
    }

    bool openFile(const QString &path) override {
        openedFiles.append(path);
        return openableFiles.contains(path);
    }

    bool startProgram(const QString &program, const QStringList &arguments,
                      const QString &workingFolder) override {
        started.append({program, arguments, workingFolder});
        return startResult;
    }

    QString readGameDirectory() override {
        ++gameDirectoryReads;
        return gameDirectory;
    }
};
