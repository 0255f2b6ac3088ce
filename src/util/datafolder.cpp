#include "datafolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace DataFolder {

namespace {

bool sameFolder(const QString &a, const QString &b) {
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    return !ca.isEmpty() && ca == cb;
}

// The leaf is made with owner-only permissions at once (no moment in which others may
// enter it); the folders above it are the user's ordinary ones.
bool makeOwnerOnlyFolder(const QString &path) {
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    const QString parent = info.absolutePath();
    if (!QDir().mkpath(parent))
        return false;
    return QDir(parent).mkdir(info.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner);
}

} // namespace

Choice choose(const Inputs &inputs, Create create) {
    Choice choice;
    const bool installed = sameFolder(inputs.programFolder, inputs.installedFolder);
    // A portable copy that already has its settings keeps them, even where it can no
    // longer write: its profiles stay in view and a failed save says so, where the
    // configuration folder would show an empty first start.
    const bool existingSetup =
        QFileInfo::exists(QDir(inputs.programFolder).filePath(QStringLiteral("sentrel.ini")));
    if (!installed && !inputs.programFolder.isEmpty() &&
        (inputs.programFolderWritable || existingSetup)) {
        choice.folder = inputs.programFolder;
        choice.portable = true;
        return choice;
    }
    if (inputs.configFolder.isEmpty()) {
        choice.problem = QStringLiteral("There is no folder to keep the profiles in: the "
                                        "program's folder %1 is read-only and there is no home "
                                        "folder (HOME is not set).")
                             .arg(QDir::toNativeSeparators(inputs.programFolder));
        return choice;
    }
    if (create == Create::Yes && !makeOwnerOnlyFolder(inputs.configFolder)) {
        choice.problem = QStringLiteral("The folder %1 for the profiles could not be created.")
                             .arg(QDir::toNativeSeparators(inputs.configFolder));
        return choice;
    }
    choice.folder = inputs.configFolder;
    return choice;
}

Inputs inputsForThisProcess() {
    Inputs inputs;
    inputs.programFolder = QCoreApplication::applicationDirPath();
    inputs.programFolderWritable = isWritableFolder(inputs.programFolder);
#ifdef SENTREL_INSTALL_BINDIR
    inputs.installedFolder = QStringLiteral(SENTREL_INSTALL_BINDIR);
#endif
#if defined(Q_OS_UNIX)
    // Without HOME Qt would name a folder under the file system's root.
    const QString xdgConfig = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (qEnvironmentVariableIsEmpty("HOME") && !QDir::isAbsolutePath(xdgConfig))
        return inputs;
#endif
    inputs.configFolder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return inputs;
}

bool isWritableFolder(const QString &folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".sentrel-write-test-XXXXXX")));
    return probe.open();
}

QString helpFolder(const QString &programFolder) {
#ifdef SENTREL_BIN_TO_DOC
    const QString installed =
        QDir::cleanPath(QDir(programFolder).filePath(QStringLiteral(SENTREL_BIN_TO_DOC)));
    for (const char *name : {"readme.rtf", "readme.txt"}) {
        if (QFileInfo::exists(QDir(installed).filePath(QString::fromLatin1(name))))
            return installed;
    }
#endif
    return programFolder;
}

} // namespace DataFolder
