#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

// The auto-message file of a server profile: "<server>.varn" in the program's folder, a
// header of four text records that is skipped on reading, then one text record per
// message, in list order.
namespace AutoMsgFile {

// The messages of a newly created file: one naming the program and the maker's web
// address, or the program alone while that address is a placeholder.
QStringList defaultMessages();

// The whole file for the messages.
QByteArray encode(const QStringList &messages);

// The messages of a file, or nullopt when it is shorter than its four header records.
std::optional<QStringList> decode(QByteArrayView bytes);

// The file's path for a server name.
QString pathFor(const QString &programFolder, const QString &serverName);

// Replaces the file (see StoredFile::write); an empty text on success, otherwise what
// went wrong.
QString save(const QString &path, const QStringList &messages);
// nullopt when the file is missing or unreadable.
std::optional<QStringList> load(const QString &path);

} // namespace AutoMsgFile
