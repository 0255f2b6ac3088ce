#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Whole-file reading and writing for the small files in the program's folder.
//
// A stored file is a regular file. A symbolic link in its place is followed only to a
// regular file inside the same folder (or below it): a link that leads elsewhere, or
// to nothing, makes the file unreadable and unwritable, so that nobody can point one
// of our files at a file of theirs and have it read or overwritten.
namespace StoredFile {

// The stored files are a few hundred bytes; anything far larger is not one of ours and
// is treated as unreadable rather than loaded into memory.
inline constexpr qint64 kMaxBytes = 1 << 20;

// The file's bytes, or nullopt when it is missing, unreadable, not a regular file (a
// folder, a pipe, a device) or larger than maxBytes.
std::optional<QByteArray> read(const QString &path, qint64 maxBytes = kMaxBytes);

// One replacement of a stored file: begin() creates the new file next to the old one,
// readable and writable by its owner only from its creation on (profiles hold a
// password), whatever the process's umask and the old file's permissions; commit()
// fills it and renames it over the old file. Until then the old file is untouched, and
// a replacement that is not committed removes its new file.
class Replacement {
public:
    explicit Replacement(QString path);
    ~Replacement();
    Replacement(const Replacement &) = delete;
    Replacement &operator=(const Replacement &) = delete;

    // An empty text on success, otherwise what went wrong.
    QString begin();
    // The new file while the replacement is under way; empty otherwise.
    QString temporaryPath() const { return m_temporary; }
    // An empty text on success, otherwise what went wrong (the old file stays).
    QString commit(const QByteArray &bytes);

private:
    void discard();

    QString m_path;
    QString m_target;
    QString m_temporary;
    int m_fd = -1;
};

// Replaces the file with bytes through a Replacement. Returns an empty text on
// success, otherwise what went wrong.
QString write(const QString &path, const QByteArray &bytes);

// Moves whatever stands at path (a file, a link, anything but a folder) to the first
// free name of path.bad, path.bad.1, path.bad.2, ..., so that a new file can take its
// place without destroying the old one. A link is moved itself, never followed, and
// no existing file is replaced. Returns the new path, an empty text when nothing stood
// at path, or nullopt when it could not be moved.
std::optional<QString> keepAside(const QString &path);

} // namespace StoredFile
