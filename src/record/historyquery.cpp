/*
 * Converts between times and the fixed text form they are stored and compared in, and turns the
 * history's filters into one SELECT with bound values. build uses storedTime for the since bound
 * and containsPattern for the player text. parseSince and fromStoredTime reject bad text rather
 * than guess.
 */
#include "historyquery.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace History {

namespace {

const QString kStoredForm = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz'Z'");

} // namespace

// Zero-padded fields of fixed width after conversion to UTC make text order follow time order,
// which build's time >= ? comparison relies on.
QString storedTime(const QDateTime &time) {
    return time.toUTC().toString(kStoredForm);
}

QDateTime fromStoredTime(const QString &text) {
    QDateTime time = QDateTime::fromString(text, kStoredForm);
    if (!time.isValid())
        return {};
    // The parsed fields are taken as UTC, as storedTime wrote them, not as local time.
    time.setTimeZone(QTimeZone::utc());
    return time;
}

std::optional<QDateTime> parseSince(const QString &text) {
    // Digits are ASCII digits only: QDate would also take other scripts' digits.
    static const QRegularExpression form(QStringLiteral(
        "^([0-9]{4})-([0-9]{2})-([0-9]{2})(?:T([0-9]{2}):([0-9]{2})(?::([0-9]{2}))?Z?)?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // The pattern lets through impossible dates such as a month of 13; QDate rejects them here.
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    // Groups 4 and 5 match together; seconds default to 0, and without a time the bound is
    // midnight UTC. An hour of 24 passes the pattern but not QTime.
    if (m.hasCaptured(4)) {
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                     m.hasCaptured(6) ? m.captured(6).toInt() : 0);
        if (!time.isValid())
            return std::nullopt;
    }
    return QDateTime(date, time, QTimeZone::utc());
}

QString containsPattern(const QString &text) {
    QString pattern;
    // Only a lower bound: each escaped character adds one more, e.g. a_b becomes %a\_b%.
    pattern.reserve(text.size() + 2);
    pattern += QLatin1Char('%');
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    pattern += QLatin1Char('%');
    return pattern;
}

Query build(const Filter &filter) {
    Query query;
    query.sql = QStringLiteral("SELECT time, profile, server, action, player, address, "
                               "console_id, text, outcome FROM actions");
    QStringList conditions;
    if (filter.profile) {
        conditions << QStringLiteral("profile = ?");
        query.values << *filter.profile;
    }
    if (filter.since) {
        conditions << QStringLiteral("time >= ?");
        query.values << storedTime(*filter.since);
    }
    if (filter.player) {
        conditions << QStringLiteral("player LIKE ? ESCAPE '\\'");
        query.values << containsPattern(*filter.player);
    }
    // Conditions and values are appended in the same order, so the n-th '?' gets the n-th value;
    // with no filter there is no WHERE.
    if (!conditions.isEmpty())
        query.sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    // The order of writing, not of the times: a clock set back must not reorder the record.
    query.sql += QStringLiteral(" ORDER BY id");
    return query;
}

} // namespace History
