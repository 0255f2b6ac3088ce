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

// The messages of a file, or nullopt when it is shorter than its four header records or
// a message holds a control character (a line break, a tab, a NUL...): such a file was
// not written by the program, and its text is not sent to the players.
std::optional<QStringList> decode(QByteArrayView bytes);

// The file's path for a server name.
QString pathFor(const QString &programFolder, const QString &serverName);

// Replaces the file (see StoredFile::write); an empty text on success, otherwise what
// went wrong.
QString save(const QString &path, const QStringList &messages);
// What reading a server's file found; messages only with Read.
struct Loaded {
    enum class Status { Read, Missing, Unreadable, TooLarge };
    Status status = Status::Missing;
    QStringList messages;
};
Loaded read(const QString &path);
// The messages; nullopt when the file is missing, unreadable or too large.
std::optional<QStringList> load(const QString &path);

} // namespace AutoMsgFile
