#include "storedfile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace StoredFile {

namespace {

// How many names keepAside tries: path.bad, then path.bad.1 up to path.bad.99.
constexpr int kAsideNames = 100;

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// What path leads to: path itself when it is no symbolic link, or the link's final
// target when that is an existing regular file inside path's folder; nullopt for any
// other link.
std::optional<QString> resolve(const QString &path) {
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    // Both empty when they do not exist; canonical forms have no links left in them.
    const QString target = info.canonicalFilePath();
    QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    if (target.isEmpty() || folder.size() < 2 || !target.startsWith(folder) ||
        !QFileInfo(target).isFile())
        return std::nullopt;
    return target;
}

// rename() that fails with EEXIST instead of replacing an existing entry.
bool renameNoReplace(const QByteArray &from, const QByteArray &to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // Only a file system that lacks the flag gets the check-then-rename below.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    struct stat st {};
    if (::lstat(to.constData(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return errno == ENOENT && ::rename(from.constData(), to.constData()) == 0;
}

} // namespace

std::optional<QByteArray> read(const QString &path, qint64 maxBytes) {
    const auto target = resolve(path);
    if (!target)
        return std::nullopt;
    // Non-blocking, so that a pipe in the file's place cannot hold the open up; and no
    // link is followed that resolve() did not look at.
    const int fd = ::open(QFile::encodeName(*target).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    QFile file;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    // read() stops at maxBytes + 1, so a file that grows meanwhile is still caught.
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

Replacement::Replacement(QString path) : m_path(std::move(path)) {}

Replacement::~Replacement() {
    discard();
}

void Replacement::discard() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty())
        ::unlink(QFile::encodeName(m_temporary).constData());
    m_temporary.clear();
}

QString Replacement::begin() {
    discard();
    struct stat st {};
    if (::lstat(QFile::encodeName(m_path).constData(), &st) != 0) {
        if (errno != ENOENT)
            return systemError(errno);
        m_target = m_path;
    } else if (S_ISLNK(st.st_mode)) {
        const auto target = resolve(m_path);
        if (!target)
            return QStringLiteral("The file is a link that leads out of the program's folder.");
        m_target = *target;
    } else if (!S_ISREG(st.st_mode)) {
        return QStringLiteral("The file is not a regular file.");
    } else {
        m_target = m_path;
    }

    // mkostemp creates the file with mode 0600, which no umask can widen, so the bytes
    // written into it are never readable by others, not even before the rename.
    QByteArray name = QFile::encodeName(m_target + QStringLiteral(".XXXXXX"));
    m_fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (m_fd < 0)
        return systemError(errno);
    m_temporary = QFile::decodeName(name);
    return {};
}

QString Replacement::commit(const QByteArray &bytes) {
    if (m_fd < 0)
        return QStringLiteral("The file was not opened for writing.");
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const QString error = written < 0 ? systemError(errno) : systemError(EIO);
            discard();
            return error;
        }
        data += written;
        left -= written;
    }
    // On disk before the rename, so that a crash leaves the old file or the whole new one.
    const int fd = m_fd;
    m_fd = -1;
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const QString error = systemError(errno);
        discard();
        return error;
    }
    // rename() replaces a link in the target's place rather than following it.
    if (::rename(QFile::encodeName(m_temporary).constData(),
                 QFile::encodeName(m_target).constData()) != 0) {
        const QString error = systemError(errno);
        discard();
        return error;
    }
    m_temporary.clear();
    return {};
}

QString write(const QString &path, const QByteArray &bytes) {
    Replacement replacement(path);
    if (QString error = replacement.begin(); !error.isEmpty())
        return error;
    return replacement.commit(bytes);
}

std::optional<QString> keepAside(const QString &path) {
    const QByteArray from = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(from.constData(), &st) != 0)
        return errno == ENOENT ? std::optional<QString>(QString()) : std::nullopt;
    if (S_ISDIR(st.st_mode))
        return std::nullopt;
    for (int i = 0; i < kAsideNames; ++i) {
        QString aside = path + QStringLiteral(".bad");
        if (i > 0)
            aside += u'.' + QString::number(i);
        const QByteArray to = QFile::encodeName(aside);
        if (renameNoReplace(from, to)) {
            // The copy may hold a password too; a link's mode means nothing.
            if (S_ISREG(st.st_mode))
                ::chmod(to.constData(), S_IRUSR | S_IWUSR);
            return aside;
        }
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace StoredFile
