/*
 * Builds the two console query batches from the pages' query lists and stores each batch's replies
 * back onto its two pages by position. It also parses the map list and banlist replies and formats
 * the console log text. The replies must come back in the same order and number as the queries,
 * because the i-th reply goes to the i-th row of the first page and the rest continue on the
 * second page.
 */
#include "retrieval.h"

#include "util/strutil.h"

namespace Settings {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QStringList batchOf(int firstPage, int secondPage) {
    return queryList(firstPage) + queryList(secondPage);
}

bool storeReplies(SettingsValues &values, int firstPage, int secondPage,
                  const QStringList &replies) {
    // A reply list of another length cannot be matched to the queries.
    const qsizetype first = queryList(firstPage).size();
    // Example: the first batch has 7 Server and 6 FF queries, so exactly 13 replies are needed,
    // and reply 7 lands on FF row 0.
    if (replies.size() != first + queryList(secondPage).size())
        return false;
    for (qsizetype i = 0; i < first; ++i)
        values.setValue(firstPage, int(i), replies[i]);
    for (qsizetype i = 0; i < queryList(secondPage).size(); ++i)
        values.setValue(secondPage, int(i), replies[first + i]);
    return true;
}

// The lines of a reply; the text after the last LF is not one.
QStringList linesOf(const QString &reply) {
    QStringList lines = reply.split(QLatin1Char('\n'));
    // Split gives at least one part, the text after the last LF (empty when the reply ends in LF),
    // so there is always a last part to drop.
    lines.removeLast();
    return lines;
}

} // namespace

QStringList firstQueryBatch() {
    return batchOf(ServerPage, FFPage);
}

QStringList secondQueryBatch() {
    return batchOf(MiscPage, VotePage);
}

bool storeFirstBatchReplies(SettingsValues &values, const QStringList &replies) {
    if (!storeReplies(values, ServerPage, FFPage, replies))
        return false;
    // Rows 7 and 8 are not in the Server query list, so no reply reaches them; they are set here
    // after the stores.
    values.setValue(ServerPage, kRoundsPerLevelRow, QString());
    values.setValue(ServerPage, kTicketRatioRow, QStringLiteral("NA"));
    return true;
}

bool storeSecondBatchReplies(SettingsValues &values, const QStringList &replies) {
    values.resetPage(MiscPage);
    values.resetPage(VotePage);
    return storeReplies(values, MiscPage, VotePage, replies);
}

QStringList parseMapList(const QString &reply) {
    QStringList maps;
    for (const QString &line : linesOf(reply)) {
        const QString name = Str::MapDisplayName(Str::Field(line, QStringLiteral(" "), 2));
        if (!name.isEmpty())
            maps.append(name);
    }
    return maps;
}

QList<QStringList> parseBanlist(const QString &reply) {
    QList<QStringList> rows;
    for (const QString &line : linesOf(reply))
        rows.append(line.split(QLatin1Char('\t')));
    return rows;
}

QString retrievalHeader(const QTime &now, const QString &mapName) {
    return kCrLf + kCrLf + now.toString(QStringLiteral("hh:mm")) + QLatin1Char(' ') + mapName +
           QStringLiteral(" Retrieving Settings") + kCrLf;
}

QString pageLog(const SettingsValues &values, int page) {
    QString log;
    const QStringList &variables = queryList(page);
    for (int row = 0; row < variables.size(); ++row) {
        // A NUL would end the text in many viewers and hide what follows.
        const QString reply = values.value(page, row).remove(QChar(u'\0'));
        log += kCrLf + QStringLiteral("> ") + variables[row] + kCrLf + reply;
    }
    return log;
}

} // namespace Settings
