/*
 * Finds one string value in the text of a Wine .reg file and turns a drive-letter path into a path
 * under the prefix's dosdevices folder. readString walks the text line by line. keyOfLine tracks
 * whether the current section is the wanted key, and readValueLine, built on unquote, picks out
 * the value. The list overload repeats that scan once per key.
 */
#include "wineregistry.h"

#include <QRegularExpression>

namespace WineRegistry {

namespace {

// Only ASCII hex digits count, so any other character ends a \x escape.
bool isHexDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// A key line reads [Software\\EA GAMES\\Battlefield 1942] followed by a time stamp; the
// backslashes inside the brackets are doubled.
QString keyOfLine(const QString &line) {
    if (!line.startsWith(QLatin1Char('[')))
        return {};
    // The last ']' is taken, so a bracket inside the key name stays part of it; a line with no
    // closing bracket gives an empty key.
    const qsizetype end = line.lastIndexOf(QLatin1Char(']'));
    if (end < 1)
        return {};
    QString key = line.mid(1, end - 1);
    // Undoes the doubling of backslashes, so the key compares against a path written with single
    // separators.
    key.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    return key;
}

// Undoes the escapes Wine writes inside quoted strings: \\ \" \n \r \t \0 and \xHHHH.
// Returns false at the first malformed escape or when the closing quote is missing.
bool unquote(const QString &text, qsizetype start, QString *out, qsizetype *after) {
    QString value;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            *out = value;
            *after = i + 1;
            return true;
        }
        if (c != QLatin1Char('\\')) {
            value.append(c);
            continue;
        }
        // A backslash as the last character leaves the escape unfinished, so the whole string is
        // rejected.
        if (++i >= text.size())
            return false;
        const QChar e = text.at(i);
        switch (e.unicode()) {
        case 'n':
            value.append(QLatin1Char('\n'));
            break;
        case 'r':
            value.append(QLatin1Char('\r'));
            break;
        case 't':
            value.append(QLatin1Char('\t'));
            break;
        case '0':
            value.append(QChar(0));
            break;
        case 'x': {
            qsizetype j = i + 1;
            // Reads at most four hex digits after x: "\x41z" takes 41 and goes on at z.
            while (j < text.size() && j < i + 5 && isHexDigit(text.at(j)))
                ++j;
            if (j == i + 1)
                return false;
            value.append(QChar(char16_t(text.mid(i + 1, j - i - 1).toUInt(nullptr, 16))));
            // Leaves i on the last hex digit, so the loop's ++i lands on the next character.
            i = j - 1;
            break;
        }
        default:
            value.append(e);
            break;
        }
    }
    // Running off the end of the text without a closing quote fails.
    return false;
}

// "name"="text" or "name"=str(2):"text"; the value text when the line names valueName.
bool readValueLine(const QString &line, const QString &valueName, QString *value) {
    if (!line.startsWith(QLatin1Char('"')))
        return false;
    QString name;
    qsizetype pos = 0;
    if (!unquote(line, 1, &name, &pos))
        return false;
    if (name.compare(valueName, Qt::CaseInsensitive) != 0)
        return false;
    if (pos >= line.size() || line.at(pos) != QLatin1Char('='))
        return false;
    ++pos;
    // The str(2): prefix is skipped and the text is kept as written, with nothing expanded; dword:
    // or hex: values fail the quote check below, so only string values are read.
    static const QLatin1String expandable("str(2):");
    if (line.mid(pos).startsWith(expandable))
        pos += expandable.size();
    if (pos >= line.size() || line.at(pos) != QLatin1Char('"'))
        return false;
    qsizetype end = 0;
    return unquote(line, pos + 1, value, &end);
}

} // namespace

QString readString(const QString &regText, const QString &keyPath, const QString &valueName) {
    bool inKey = false;
    const QStringList lines = regText.split(QLatin1Char('\n'));
    for (QString line : lines) {
        // A file with CR LF line ends leaves a trailing \r on each line after the split on \n.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QLatin1Char('['))) {
            // Every section header resets inKey, so value lines are read only up to the next key;
            // the first matching value within the key wins.
            inKey = keyOfLine(line).compare(keyPath, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inKey)
            continue;
        QString value;
        if (readValueLine(line, valueName, &value))
            return value;
    }
    return {};
}

QString readString(const QString &regText, const QStringList &keyPaths, const QString &valueName) {
    for (const QString &key : keyPaths) {
        const QString value = readString(regText, key, valueName);
        // An empty string value counts as missing here, so the next key is tried.
        if (!value.isEmpty())
            return value;
    }
    return {};
}

QString unixPath(const QString &prefix, const QString &windowsPath) {
    static const QRegularExpression drive(QStringLiteral("^([A-Za-z]):(.*)$"));
    const QRegularExpressionMatch match = drive.match(windowsPath);
    if (!match.hasMatch())
        return windowsPath;
    QString rest = match.captured(2);
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!rest.startsWith(QLatin1Char('/')))
        rest.prepend(QLatin1Char('/'));
    // Example: "D:\Games\" gives rest "/Games/", trimmed to "/Games"; a bare "C:" gives "/", which
    // is dropped so the result ends at "c:".
    while (rest.size() > 1 && rest.endsWith(QLatin1Char('/')))
        rest.chop(1);
    // The drive letter is lowercased, so "C:" and "c:" give the same path.
    const QString device = match.captured(1).toLower() + QLatin1Char(':');
    return prefix + QStringLiteral("/dosdevices/") + device +
           (rest == QLatin1String("/") ? QString() : rest);
}

} // namespace WineRegistry
