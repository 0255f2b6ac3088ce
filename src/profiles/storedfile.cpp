#include "storedfile.h"

#include <QFile>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace StoredFile {

std::optional<QByteArray> read(const QString &path, qint64 maxBytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // read() stops at maxBytes + 1, so a file that grows meanwhile is still caught.
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

QString write(const QString &path, const QByteArray &bytes) {
    constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QSaveFile file(path);
    bool opened = false;
    {
#ifdef Q_OS_UNIX
        // The temporary file must never exist with wider permissions, not even for the
        // moment between its creation and the chmod below: a reader who opened it then
        // would keep reading what is written later.
        const mode_t previous = ::umask(077);
#endif
        opened = file.open(QIODevice::WriteOnly);
#ifdef Q_OS_UNIX
        ::umask(previous);
#endif
    }
    if (!opened)
        return file.errorString();
    // QSaveFile copies the permissions of the file it replaces; ours are always narrower.
    if (!file.setPermissions(kOwnerOnly)) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace StoredFile
