/*
 * Decides which map names mean the same map, which names may go on the console line, and where the
 * next-map mark falls in a MapListModel. sameMap compares a normalised key, and MarkNextMap,
 * selectionRule and nextLevelIs all compare through it; nextLevelIs also reads a numeric answer as
 * a 1-based row of the list names.
 */
#include "mapcommands.h"

#include "maplistmodel.h"

namespace MapCommands {

namespace {

// Trim, lower case, then blanks to underscores: "El Alamein" and " el_alamein" both give
// "el_alamein".
QString mapKey(const QString &name) {
    QString key = name.trimmed().toLower();
    key.replace(QLatin1Char(' '), QLatin1Char('_'));
    return key;
}

} // namespace

bool sameMap(const QString &a, const QString &b) {
    return mapKey(a) == mapKey(b);
}

bool isPlainMapName(const QString &name) {
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool plain = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                           (u >= u'0' && u <= u'9') || u == u'_' || u == u'-' || u == u'.';
        if (!plain)
            return false;
    }
    return true;
}

void ClearNextMapMarks(MapListModel &maps) {
    maps.clearNextMarks();
}

void MarkNextMap(MapListModel &maps, const QString &mapName) {
    ClearNextMapMarks(maps);
    if (mapName.trimmed().isEmpty())
        return;
    const int count = maps.rowCount();
    // Each matching row marks its successor, so duplicate entries of the running map each mark one
    // row; with three rows and a match on row 2, (2 + 1) % 3 marks row 0. An empty list skips the
    // loop, so the modulo never divides by zero.
    for (int row = 0; row < count; ++row) {
        // Only the first word of an entry names the map.
        const QString word = maps.entry(row).consoleName.trimmed().section(QLatin1Char(' '), 0, 0);
        if (sameMap(word, mapName))
            maps.setNextMark((row + 1) % count, true);
    }
}

ButtonRule selectionRule(const QString &consoleName, bool marked, const QString &runningMap) {
    ButtonRule rule;
    rule.change = !sameMap(consoleName, runningMap);
    rule.setNext = !marked;
    return rule;
}

} // namespace MapCommands

namespace MapCommands {

std::optional<bool> nextLevelIs(const QString &reply, const QString &expected,
                                const QStringList &listNames) {
    // Every whole reply ends in its NUL; without it the reply was cut short.
    if (!reply.endsWith(QChar(u'\0')))
        return std::nullopt;
    const QString answer = reply.chopped(1).trimmed();
    if (!isPlainMapName(answer))
        return std::nullopt;
    // An all-digit answer is taken as a list number, never as a map name; "-1" passes the
    // plain-name check but then fails the range check.
    bool isNumber = false;
    const int number = answer.toInt(&isNumber);
    if (!isNumber)
        return sameMap(answer, expected);
    if (number < 1 || number > listNames.size())
        return std::nullopt;
    return sameMap(listNames[number - 1], expected);
}

} // namespace MapCommands
