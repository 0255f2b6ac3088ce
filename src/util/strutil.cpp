/*
 * Provides string helpers that count positions from 1 and return empty text or 0 for bad positions
 * instead of failing. Field and FieldCount cut a text at separators in the same way.
 */
#include "strutil.h"

namespace Str {

QString Field(const QString &text, const QString &sep, int n) {
    if (n < 1)
        return {};
    if (sep.isEmpty())
        return n == 1 ? text : QString();
    qsizetype start = 0;
    // Skips n-1 separators. Example: Field("a\b\", "\", 3) starts at 4, finds no further separator
    // and returns mid(4), the empty last piece.
    for (int piece = 1; piece < n; ++piece) {
        const qsizetype at = text.indexOf(sep, start);
        if (at < 0)
            return {};
        start = at + sep.size();
    }
    const qsizetype end = text.indexOf(sep, start);
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

int FieldCount(const QString &text, const QStringList &seps) {
    int count = 1;
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype best = -1;
        qsizetype bestLen = 0;
        for (const QString &sep : seps) {
            if (sep.isEmpty())
                continue;
            const qsizetype at = text.indexOf(sep, pos);
            // The earliest match wins; on a tie the separator listed first is kept, since only a
            // strictly smaller position replaces it.
            if (at >= 0 && (best < 0 || at < best)) {
                best = at;
                bestLen = sep.size();
            }
        }
        if (best < 0)
            break;
        ++count;
        // Scanning goes on after the chosen separator, so overlapping matches are not counted
        // twice.
        pos = best + bestLen;
    }
    return count;
}

int FieldCount(const QString &text, const QString &sep) {
    return FieldCount(text, QStringList{sep});
}

QString DropLeft(const QString &text, int n) {
    if (n <= 0)
        return text;
    // An n at or past the length gives empty text.
    return n >= text.size() ? QString() : text.mid(n);
}

QString DropRight(const QString &text, int n) {
    if (n <= 0)
        return text;
    return n >= text.size() ? QString() : text.left(text.size() - n);
}

QString ReplaceLeft(const QString &text, int n, const QString &newText) {
    // Example: ReplaceLeft("abcdef", 2, "XY") gives "XYcdef".
    return newText + DropLeft(text, n);
}

QString RemoveAll(const QString &text, const QString &search) {
    if (search.isEmpty())
        return text;
    QString out = text;
    out.remove(search);
    return out;
}

QString ReplaceAll(const QString &text, const QString &replacement, const QString &search) {
    if (search.isEmpty())
        return text;
    QString out = text;
    out.replace(search, replacement);
    return out;
}

int LastPosition(const QString &text, const QString &search) {
    if (search.isEmpty())
        return 0;
    // lastIndexOf's -1 for no match becomes 0, and a match at index 0 becomes position 1.
    return int(text.lastIndexOf(search) + 1);
}

QString MapDisplayName(const QString &mapName) {
    return mapName.trimmed();
}

} // namespace Str
