#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Whole-file reading and writing for the small files in the program's folder.
namespace StoredFile {

// The stored files are a few hundred bytes; anything far larger is not one of ours and
// is treated as unreadable rather than loaded into memory.
inline constexpr qint64 kMaxBytes = 1 << 20;

// The file's bytes, or nullopt when it is missing, unreadable or larger than maxBytes.
std::optional<QByteArray> read(const QString &path, qint64 maxBytes = kMaxBytes);

// Replaces the file with bytes, or leaves the old file untouched when anything fails:
// the bytes go to a new file in the same folder that is renamed over the old one only
// once it is complete. The file is readable and writable by its owner only (profiles
// hold a password), also when it replaces a file that others could read. Returns an
// empty text on success, otherwise what went wrong.
QString write(const QString &path, const QByteArray &bytes);

} // namespace StoredFile
