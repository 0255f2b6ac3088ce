/*
 * Converts the waiting actions to and from the journal's JSON document. encode writes each action
 * as an object with the field names that fromJson requires, with times in History's stored text
 * form. decode checks size, JSON syntax, the format marker, the version and the actions list in
 * turn, and stops with a problem at the first that fails. It then reads each entry on its own,
 * counting the ones it cannot read instead of giving up the whole file.
 */
#include "recordjournal.h"

#include "record/historyquery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <optional>

namespace RecordJournal {

namespace {

const QString kFormat = QStringLiteral("sentrel waiting actions");

// The fields, in the order the record's columns have them.
const QString kTime = QStringLiteral("time");
const QString kProfile = QStringLiteral("profile");
const QString kServer = QStringLiteral("server");
const QString kPlayer = QStringLiteral("player");
const QString kAddress = QStringLiteral("address");
const QString kConsoleId = QStringLiteral("consoleId");
const QString kAction = QStringLiteral("action");
const QString kText = QStringLiteral("text");
const QString kOutcome = QStringLiteral("outcome");

QJsonObject toJson(const RecordedAction &a) {
    // An invalid time becomes an empty string, which fromJson reads back as an action without a
    // time.
    return {{kTime, History::storedTime(a.time)},
            {kProfile, a.profile},
            {kServer, a.server},
            {kPlayer, a.playerName},
            {kAddress, a.playerAddress},
            {kConsoleId, a.consoleId},
            {kAction, a.action},
            {kText, a.text},
            {kOutcome, a.outcome}};
}

std::optional<RecordedAction> fromJson(const QJsonValue &value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    // consoleId is left out here because it must be a number, checked below.
    for (const QString &key :
         {kTime, kProfile, kServer, kPlayer, kAddress, kAction, kText, kOutcome})
        if (!o.value(key).isString())
            return std::nullopt;
    // A console id is a small whole number (-1 for none); anything else is not ours.
    const QJsonValue id = o.value(kConsoleId);
    // JSON numbers are doubles, and toInt(-2) gives -2 for a fraction or an out-of-range value. So
    // 3.5 fails the equality and 2.0 passes as 2, while -2 itself passes the equality but fails
    // the lower bound.
    if (!id.isDouble() || id.toDouble() != double(id.toInt(-2)) || id.toInt() < -1 ||
        id.toInt() > 32767)
        return std::nullopt;
    RecordedAction a;
    // An action without a time (none is made so) is stored without one, not dropped.
    const QString time = o.value(kTime).toString();
    a.time = History::fromStoredTime(time);
    // Only an empty time may stay invalid; any other text not in the stored form rejects the
    // entry.
    if (!a.time.isValid() && !time.isEmpty())
        return std::nullopt;
    a.profile = o.value(kProfile).toString();
    a.server = o.value(kServer).toString();
    a.playerName = o.value(kPlayer).toString();
    a.playerAddress = o.value(kAddress).toString();
    a.consoleId = id.toInt();
    a.action = o.value(kAction).toString();
    a.text = o.value(kText).toString();
    a.outcome = o.value(kOutcome).toString();
    return a;
}

} // namespace

QByteArray encode(const QList<RecordedAction> &actions) {
    QJsonArray list;
    for (const RecordedAction &a : actions)
        list.append(toJson(a));
    const QJsonObject root{{QStringLiteral("format"), kFormat},
                           {QStringLiteral("version"), kVersion},
                           {QStringLiteral("actions"), list}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

Decoded decode(QByteArrayView bytes) {
    Decoded out;
    // Checked before parsing, so oversized input never reaches the JSON parser.
    if (bytes.size() > kMaxBytes) {
        out.problem = QStringLiteral("the file is too large");
        return out;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError) {
        out.problem = QStringLiteral("it is not readable (%1 at byte %2)")
                          .arg(error.errorString())
                          .arg(error.offset);
        return out;
    }
    // For a document that is not an object, object() gives an empty object, so the isObject test
    // is what rejects a top-level array.
    const QJsonObject root = document.object();
    if (!document.isObject() || root.value(QStringLiteral("format")).toString() != kFormat ||
        !root.value(QStringLiteral("version")).isDouble()) {
        out.problem = QStringLiteral("it is not a journal of waiting actions");
        return out;
    }
    // Any version other than kVersion, older or newer, is refused whole; 1.0 in the file equals 1
    // and passes.
    if (root.value(QStringLiteral("version")).toDouble() != kVersion) {
        out.problem = QStringLiteral("it was written by another version (journal %1)")
                          .arg(root.value(QStringLiteral("version")).toDouble());
        return out;
    }
    if (!root.value(QStringLiteral("actions")).isArray()) {
        out.problem = QStringLiteral("it holds no list of actions");
        return out;
    }
    // One bad entry does not end the read: the rest are kept in their order and the bad ones are
    // counted in unreadable.
    for (const QJsonValue &value : root.value(QStringLiteral("actions")).toArray()) {
        if (const std::optional<RecordedAction> a = fromJson(value))
            out.actions.append(*a);
        else
            ++out.unreadable;
    }
    return out;
}

} // namespace RecordJournal
