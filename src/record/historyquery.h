#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <optional>

// The outside text that reaches the record's queries: the history's filters as a script
// gives them on the command line. It goes into a query only as bound values; the query's
// own text is one of a fixed few, whatever the filters say.
namespace History {

// Times are stored as text in this one form, so that comparing the texts compares the
// times: UTC with milliseconds, e.g. 2026-12-13T08:22:57.123Z.
QString storedTime(const QDateTime &time);
// A stored time read back; invalid for a text not in the stored form.
QDateTime fromStoredTime(const QString &text);

// A --since date: "YYYY-MM-DD" (the start of that day) or "YYYY-MM-DDTHH:MM" with
// optional ":SS" and an optional trailing "Z", all in UTC. nullopt for anything else.
std::optional<QDateTime> parseSince(const QString &text);

// The text as a LIKE pattern with '\' as the escape character, matching it anywhere in
// the field: its own '%', '_' and '\' stand for themselves.
QString containsPattern(const QString &text);

// The longest --player text taken: far beyond any player's name, and far below the
// length at which the database refuses a LIKE pattern (50,000 bytes, escapes included).
inline constexpr int kMaxPlayerText = 1000;

struct Filter {
    std::optional<QString> profile; // exactly this profile name
    std::optional<QDateTime> since; // at or after this time
    std::optional<QString> player;  // the player's name contains this text (ASCII case aside)
};

struct Query {
    QString sql;
    QVariantList values; // one for each '?' in sql, in order
};

// The history in the order it was recorded, newest last. The columns: time, profile,
// server, action, player, address, console id, text, outcome.
Query build(const Filter &filter);

} // namespace History
