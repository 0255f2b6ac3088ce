// The settings values and what changes them: edits and pending changes, the retrieval's
// batches and replies, the map list and banlist replies, Apply's replies and the round
// count of the rules reply.
#include "settings/apply.h"
#include "settings/retrieval.h"
#include "settings/roundcount.h"
#include "settings/settingsvalues.h"
#include "support/statusfixtures.h"

#include <QTest>

using namespace Settings;

namespace {

// A single NUL character; in these fixtures a reply that reached the server ends with it, while an
// empty string stands for an exchange that failed (see the "failed send" and "an empty reply is no
// success" rows).
const QString kNul(QChar(u'\0'));

// Appends the NUL, so nul("10") is three characters long and compares unequal to the bare "10"
// that Apply stores for accepted values.
QString nul(const QString &text) {
    return text + kNul;
}

// Flattens each change into "command;page;row", e.g. "admin.TimeLimit 1800;0;0", so whole lists
// compare in one QCOMPARE and a failure prints the differing entry.
QStringList commandsOf(const QList<PendingChange> &pending) {
    QStringList out;
    for (const PendingChange &p : pending)
        out.append(QStringLiteral("%1;%2;%3").arg(p.command).arg(p.page).arg(p.row));
    return out;
}

// Records edits given as "page/row/text".
void edit(SettingsValues &values, const QStringList &edits) {
    for (const QString &e : edits) {
        // Only the first three parts are read, so the cell texts given here must contain no '/'.
        const QStringList parts = e.split(QLatin1Char('/'));
        // Each edit goes through the same conversion and merge as a real cell edit; a text the row
        // cannot convert leaves the pending list as it was.
        RecordSettingChange(values.pending, parts[0].toInt(), parts[1].toInt(), parts[2]);
    }
}

// The replies of a server whose every query answers with its row number.
QStringList numberedReplies(int count) {
    QStringList replies;
    // Reply i is i plus NUL, so a stored value names the index of the query whose reply landed in
    // that row.
    for (int i = 0; i < count; ++i)
        replies.append(nul(QString::number(i)));
    return replies;
}

} // namespace

// Checks the settings state without a network: each test feeds prepared replies or edits into
// SettingsValues and compares the stored values, pending changes and log text.
class TestSettingsState : public QObject {
    Q_OBJECT
private slots:
    // Each *_data slot adds rows with QTest::newRow, and QTest runs the slot of the same name once
    // per row, fetching its columns with QFETCH.
    void pendingChanges_data();
    void pendingChanges();
    void mergeComparesVariablesExactly();
    void finishEdit_data();
    void finishEdit();
    void queryBatches();
    void storeBatches();
    void storeBatchFailures_data();
    void storeBatchFailures();
    void retrievalLog();
    void mapList_data();
    void mapList();
    void banlist_data();
    void banlist();
    void applyReplies_data();
    void applyReplies();
    void applyStoresSentValues();
    void applyFailureKeepsEverything_data();
    void applyFailureKeepsEverything();
    void applyKeepsEditsMadeMeanwhile();
    void roundCount_data();
    void roundCount();
};

void TestSettingsState::pendingChanges_data() {
    QTest::addColumn<QStringList>("edits"); // page/row/cell text
    QTest::addColumn<QStringList>("pending");

    // Page 1 row 0 takes a percent: 50 is sent as 0.5.
    QTest::newRow("percent") << QStringList{"1/0/50"}
                             << QStringList{"admin.soldierFFRatio 0.5;1;0"};
    // The third edit hits page 1 row 0 again, so it replaces the first entry where it stands and
    // the TimeLimit change stays second; 30 minutes is sent as 1800 seconds.
    QTest::newRow("same row again replaces in place")
        << QStringList{"1/0/50", "0/0/30", "1/0/60"}
        << QStringList{"admin.soldierFFRatio 0.6;1;0", "admin.TimeLimit 1800;0;0"};
    // Worked conversions: 1024 Kbps becomes 128, "Lan T1" becomes the word CTLanT1, "Yes" becomes
    // 1 and a ticket ratio of 150 becomes 1.5.
    QTest::newRow("other rows are added in order")
        << QStringList{"0/5/1024 Kbps", "0/6/Lan T1", "3/1/Yes", "0/8/150"}
        << QStringList{"admin.BandwidthChokeLimit 128;0;5",
                       "admin.MaxAllowedConnectionType CTLanT1;0;6", "admin.EnableMapVote 1;3;1",
                       "admin.SetTicketRatio 1.5;0;8"};
    // The set command keeps this spelling even though the query for the same row is spelt
    // admin.VehicleFFRatioOnSplash.
    QTest::newRow("misspelt splash variable is the table's")
        << QStringList{"1/3/25"} << QStringList{"admin.VehicleFFRatiOonSplash 0.25;1;3"};
    // "NA" on the ticket row, a text carrying a second command after ';', page 9 and row 9 of page
    // 0 each record nothing; only the first, valid edit remains.
    QTest::newRow("a text the row cannot send records nothing")
        << QStringList{"0/0/30", "0/8/NA", "1/0/5; admin.x", "9/0/1", "0/9/1"}
        << QStringList{"admin.TimeLimit 1800;0;0"};
}

void TestSettingsState::pendingChanges() {
    QFETCH(QStringList, edits);
    QFETCH(QStringList, pending);
    SettingsValues values;
    edit(values, edits);
    QCOMPARE(commandsOf(values.pending), pending);
}

void TestSettingsState::mergeComparesVariablesExactly() {
    const QList<PendingChange> pending{{QStringLiteral("admin.TimeLimit 60"), 0, 0},
                                       {QStringLiteral("admin.ScoreLimit 5"), 0, 1}};
    // The first word decides; a different letter case is another word.
    const auto merged =
        mergePendingChange(pending, PendingChange{QStringLiteral("admin.timelimit 120"), 0, 0});
    // "admin.timelimit" does not match "admin.TimeLimit", so the change is appended and the list
    // grows from two entries to three.
    QCOMPARE(merged.size(), 3);
    const auto replaced =
        mergePendingChange(pending, PendingChange{QStringLiteral("admin.ScoreLimit 9"), 0, 1});
    // Same first word: the new command takes index 1 in place and the other entry is untouched.
    QCOMPARE(commandsOf(replaced),
             (QStringList{"admin.TimeLimit 60;0;0", "admin.ScoreLimit 9;0;1"}));
    // variable() is the command's first word and value() the text after it.
    QCOMPARE(replaced[1].variable(), QStringLiteral("admin.ScoreLimit"));
    QCOMPARE(replaced[1].value(), QStringLiteral("9"));
}

void TestSettingsState::finishEdit_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("cell");
    // before is the cell text shown when editing began; kept is what the cell must show once
    // finishEdit returns.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("recorded"); // empty: nothing
    QTest::addColumn<int>("rounds");       // roundsPerLevelEntered afterwards

    // Empty or all-blank input is treated as cancelled: the cell gets "30" back and nothing is
    // queued.
    QTest::newRow("empty puts the old text back") << 0 << 0 << ""
                                                  << "30"
                                                  << "30"
                                                  << "" << 0;
    QTest::newRow("blanks put the old text back") << 0 << 0 << "  "
                                                  << "30"
                                                  << "30"
                                                  << "" << 0;
    QTest::newRow("unchanged records nothing") << 0 << 0 << "30"
                                               << "30"
                                               << "30"
                                               << "" << 0;
    // 31 minutes gives 31 × 60 = 1860 seconds.
    QTest::newRow("changed") << 0 << 0 << "31"
                             << "30"
                             << "31"
                             << "admin.TimeLimit 1860" << 0;
    // Zero is a valid count and is sent, unlike an empty cell.
    QTest::newRow("zero") << 0 << 1 << "0"
                          << "5"
                          << "0"
                          << "admin.ScoreLimit 0" << 0;
    QTest::newRow("choice") << 0 << 6 << "Lan T1"
                            << "Cable 128 Kbps"
                            << "Lan T1"
                            << "admin.MaxAllowedConnectionType CTLanT1" << 0;
    QTest::newRow("same choice") << 2 << 0 << "Yes"
                                 << "Yes"
                                 << "Yes"
                                 << "" << 0;
    // The Rounds Per Level row also stores the typed count in roundsPerLevelEntered, which later
    // overrides the count read from the rules reply.
    QTest::newRow("rounds") << 0 << 7 << "3"
                            << ""
                            << "3"
                            << "admin.SetNrOfRounds 3" << 3;
    // Even with no change queued, the typed count is remembered.
    QTest::newRow("rounds unchanged still counts") << 0 << 7 << "3"
                                                   << "3"
                                                   << "3"
                                                   << "" << 3;
    // The number conversion stops at a NUL, so this would read as 4.
    const QString nulInside = QString::fromLatin1("4\0 x", 4);
    // Nothing is queued, the count stays 0 and the cell keeps the text as typed.
    QTest::newRow("rounds with a NUL inside is no number")
        << 0 << 7 << nulInside << "" << nulInside << "" << 0;
    // The cell may show "NA", but the row cannot send it, so no change is queued.
    QTest::newRow("ticket ratio abandoned to NA") << 0 << 8 << "NA"
                                                  << "150"
                                                  << "NA"
                                                  << "" << 0;
}

void TestSettingsState::finishEdit() {
    QFETCH(int, page);
    QFETCH(int, row);
    QFETCH(QString, cell);
    QFETCH(QString, before);
    QFETCH(QString, kept);
    QFETCH(QString, recorded);
    QFETCH(int, rounds);
    SettingsValues values;
    // A fresh SettingsValues has no pending changes and an entered count of 0, so every effect
    // seen below comes from this one call.
    const SettingsValues::EditResult result = values.finishEdit(page, row, cell, before);
    QCOMPARE(result.cellText, kept);
    // recorded is empty when no change was queued; that case maps to an empty command so it
    // compares with the empty column.
    QCOMPARE(result.recorded ? result.recorded->command : QString(), recorded);
    // A recorded change is also the single entry added to pending.
    QCOMPARE(values.pending.size(), recorded.isEmpty() ? 0 : 1);
    QCOMPARE(values.roundsPerLevelEntered, rounds);
}

void TestSettingsState::queryBatches() {
    const QStringList first = firstQueryBatch();
    const QStringList second = secondQueryBatch();
    // Both batches hold exactly kBatchSize queries, so reply i of a batch answers query i.
    QCOMPARE(first.size(), kBatchSize);
    QCOMPARE(second.size(), kBatchSize);
    // The first batch is the Server page's 7 queries followed by the FF page's 6; the second is
    // Misc's 6 followed by Voting's 7.
    QCOMPARE(first.mid(0, 7), queryList(ServerPage));
    QCOMPARE(first.mid(7, 6), queryList(FFPage));
    // Index 10 is 7 + 3, FF row 3, asked for under the "OnSplash" spelling.
    QCOMPARE(first[10], QStringLiteral("admin.VehicleFFRatioOnSplash"));
    QCOMPARE(second.mid(0, 6), queryList(MiscPage));
    QCOMPARE(second.mid(6, 7), queryList(VotePage));
    // Nothing but the queries: every reply answers one of them.
    QVERIFY(!first.contains(QString()));
    QVERIFY(!second.contains(QString()));
}

void TestSettingsState::storeBatches() {
    SettingsValues values;
    // A value set before retrieval, used to show that storing the batch overwrites the Rounds Per
    // Level row.
    values.setValue(ServerPage, kRoundsPerLevelRow, QStringLiteral("4"));
    values.pending.append({QStringLiteral("admin.TimeLimit 60"), 0, 0});
    QVERIFY(storeFirstBatchReplies(values, numberedReplies(kBatchSize)));
    // Rows 0 to 6 take replies 0 to 6 with their NUL; the two rows that are only set, never
    // queried, end up as "" and "NA", so the earlier "4" is gone.
    QCOMPARE(values.lists[ServerPage], (QStringList{nul("0"), nul("1"), nul("2"), nul("3"),
                                                    nul("4"), nul("5"), nul("6"), "", "NA"}));
    // The reply to admin.VehicleFFRatioOnSplash fills the row of admin.VehicleFFRatiOonSplash.
    QCOMPARE(values.value(FFPage, 3), nul("10"));
    // The FF page takes replies 7 to 12 and keeps exactly its 6 rows.
    QCOMPARE(values.lists[FFPage].size(), 6);

    // Misc takes replies 0 to 5 and Voting replies 6 to 12 of the second batch.
    QVERIFY(storeSecondBatchReplies(values, numberedReplies(kBatchSize)));
    QCOMPARE(values.lists[MiscPage],
             (QStringList{nul("0"), nul("1"), nul("2"), nul("3"), nul("4"), nul("5")}));
    QCOMPARE(values.lists[VotePage], (QStringList{nul("6"), nul("7"), nul("8"), nul("9"), nul("10"),
                                                  nul("11"), nul("12")}));
    // Retrieval leaves the pending changes alone.
    QCOMPARE(values.pending.size(), 1);
}

void TestSettingsState::storeBatchFailures_data() {
    QTest::addColumn<QStringList>("replies");
    // A store accepts only exactly kBatchSize replies: none, one short and one extra are each
    // rejected.
    QTest::newRow("exchange failed") << QStringList{};
    QTest::newRow("one reply short") << numberedReplies(kBatchSize - 1);
    QTest::newRow("one reply too many") << numberedReplies(kBatchSize + 1);
}

void TestSettingsState::storeBatchFailures() {
    QFETCH(QStringList, replies);
    SettingsValues values;
    // resetPage leaves the lists with 9 and 6 empty strings, which a failed store must keep,
    // storing none of the partial replies.
    values.resetPage(ServerPage);
    values.resetPage(FFPage);
    QVERIFY(!storeFirstBatchReplies(values, replies));
    QCOMPARE(values.lists[ServerPage], QStringList(9, QString()));
    QCOMPARE(values.lists[FFPage], QStringList(6, QString()));

    // A connection lost between the batches: batch 1 stays, Misc and Voting are empty.
    QVERIFY(storeFirstBatchReplies(values, numberedReplies(kBatchSize)));
    // A value set beforehand, so the check below shows that a failed second batch blanks Misc
    // rather than leaving old values.
    values.setValue(MiscPage, 0, nul("1"));
    QVERIFY(!storeSecondBatchReplies(values, replies));
    // The first batch's stored replies survive the second batch's failure.
    QCOMPARE(values.value(ServerPage, 0), nul("0"));
    QCOMPARE(values.lists[MiscPage], QStringList(6, QString()));
    QCOMPARE(values.lists[VotePage], QStringList(7, QString()));
    // Such lists cannot be shown: the page display asks whether to try again.
    QCOMPARE(values.displayPage(MiscPage), std::nullopt);
}

void TestSettingsState::retrievalLog() {
    // Two CRLFs, the time as zero-padded hh:mm, the map name and the label; an empty name leaves
    // two spaces between time and label.
    QCOMPARE(retrievalHeader(QTime(9, 5), QStringLiteral("wake")),
             QStringLiteral("\r\n\r\n09:05 wake Retrieving Settings\r\n"));
    QCOMPARE(retrievalHeader(QTime(21, 40), QString()),
             QStringLiteral("\r\n\r\n21:40  Retrieving Settings\r\n"));

    SettingsValues values;
    // Row 2 holds an empty reply and row 3 an error text with its own CRLFs.
    values.lists[FFPage] = {nul("1"), nul("0.5"), "", nul("Error  (1): x\r\nError : y\r\n"),
                            nul("0"), nul("0")};
    // Each row is logged as CRLF, "> " and the query name, then CRLF and the reply without its
    // NUL; an empty reply logs nothing after the name, and error text is copied unchanged.
    QCOMPARE(pageLog(values, FFPage),
             QStringLiteral("\r\n> admin.soldierFFRatio\r\n1"
                            "\r\n> admin.SoldierFFRatioOnSplash\r\n0.5"
                            "\r\n> admin.VehicleFFRatio\r\n"
                            "\r\n> admin.VehicleFFRatioOnSplash\r\nError  (1): x\r\nError : y\r\n"
                            "\r\n> admin.Kickback\r\n0"
                            "\r\n> admin.KickbackOnSplash\r\n0"));
    // The set-only rows are not asked for, so not logged.
    QCOMPARE(pageLog(values, ServerPage).count(QStringLiteral("> ")), 7);
}

void TestSettingsState::mapList_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("maps");
    // Each line feed ends an entry and the map name is the second space-separated word.
    QTest::newRow("numbered lines") << nul("1 wake conquest\n2 el_alamein conquest\n3 Berlin ctf\n")
                                    << QStringList{"wake", "el_alamein", "Berlin"};
    QTest::newRow("no line feed") << nul("1 wake conquest") << QStringList{};
    QTest::newRow("nothing but the NUL") << nul("") << QStringList{};
    QTest::newRow("failed send") << "" << QStringList{};
    // Text after the last line feed is dropped, so "2 midway" is lost.
    QTest::newRow("text after the last line") << nul("1 wake\n2 midway") << QStringList{"wake"};
    // A CR before the line feed is not part of the name.
    QTest::newRow("CR LF lines") << nul("1 wake conquest\r\n2 midway\r\n")
                                 << QStringList{"wake", "midway"};
    // "wake" has no second word, the empty line has none, and "1  midway" has an empty word
    // between its two spaces, so only "kursk" is taken.
    QTest::newRow("line without a name")
        << nul("wake\n\n1  midway\n2 kursk\n") << QStringList{"kursk"};
}

void TestSettingsState::mapList() {
    QFETCH(QString, reply);
    QFETCH(QStringList, maps);
    QCOMPARE(parseMapList(reply), maps);
}

void TestSettingsState::banlist_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::newRow("only the NUL") << nul("") << QList<QStringList>{};
    // Each line feed ends a row and a tab starts a new cell; spaces are kept as printed.
    QTest::newRow("one line") << nul("10.0.0.5\n") << QList<QStringList>{{"10.0.0.5"}};
    QTest::newRow("kept as printed") << nul("10.0.0.5\n 10.0.0.6:14567 \n")
                                     << QList<QStringList>{{"10.0.0.5"}, {" 10.0.0.6:14567 "}};
    QTest::newRow("tab starts a cell")
        << nul("10.0.0.5\tBob\n") << QList<QStringList>{{"10.0.0.5", "Bob"}};
    // Text with no closing line feed forms no row.
    QTest::newRow("no line feed") << nul("10.0.0.5") << QList<QStringList>{};
}

void TestSettingsState::banlist() {
    QFETCH(QString, reply);
    QFETCH(QList<QStringList>, rows);
    QCOMPARE(parseBanlist(reply), rows);
}

void TestSettingsState::applyReplies_data() {
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<QString>("log");
    // A refusal carries the server's error text before its NUL; only a reply that is the bare NUL
    // counts as accepted here.
    const QString refused = nul("Error  (1): admin.TimeLimit 99999\r\nError : Wrong syntax!\r\n");
    const QString ff = QStringLiteral("admin.soldierFFRatio 0.5");
    const QString tl = QStringLiteral("admin.TimeLimit 1800");

    // Each change is logged in send order, refused ones prefixed "Unable to set".
    QTest::newRow("both accepted")
        << QStringList{kNul, kNul}
        << "\r\n> " + ff + "\r\n> " + tl + "\r\n\r\n========= New Settings Applied ========";
    QTest::newRow("first refused") << QStringList{refused, kNul}
                                   << "\r\n> Unable to set " + ff + "\r\n> " + tl +
                                          "\r\n\r\n========= New Settings Applied ========";
    // In these rows the footer follows the last reply: a refused last change gives "Unable to
    // Connect" even though the first was accepted.
    QTest::newRow("last refused") << QStringList{kNul, refused}
                                  << "\r\n> " + ff + "\r\n> Unable to set " + tl +
                                         "\r\n\r\n========= Unable to Connect ========";
    // An empty reply is logged as a refusal like an error text.
    QTest::newRow("an empty reply is no success")
        << QStringList{"", kNul}
        << "\r\n> Unable to set " + ff + "\r\n> " + tl +
               "\r\n\r\n========= New Settings Applied ========";
}

void TestSettingsState::applyReplies() {
    QFETCH(QStringList, replies);
    QFETCH(QString, log);
    SettingsValues values;
    // Server-reported values with their NUL, which a refused change must leave as they are.
    values.setValue(FFPage, 0, nul("1"));
    values.setValue(ServerPage, 0, nul("2400"));
    // The edits queue soldierFFRatio 0.5 and TimeLimit 1800 (30 × 60).
    edit(values, {"1/0/50", "0/0/30"});
    const QList<PendingChange> sent = values.pending;
    // The commands go out in pending order, so reply i answers sent[i].
    QCOMPARE(applyBatch(sent), (QStringList{"admin.soldierFFRatio 0.5", "admin.TimeLimit 1800"}));
    const ApplyResult result = readApplyReplies(values, sent, replies);
    // ok reports that every change got a reply; refusals still leave it true.
    QVERIFY(result.ok);
    QCOMPARE(result.log, log);
    // Accepted and refused changes alike leave the pending list.
    QVERIFY(values.pending.isEmpty());
    // A refused value shows as the server last reported it.
    QCOMPARE(values.value(FFPage, 0), result.accepted[0] ? QStringLiteral("0.5") : nul("1"));
    QCOMPARE(values.value(ServerPage, 0),
             result.accepted[1] ? QStringLiteral("1800") : nul("2400"));
}

void TestSettingsState::applyStoresSentValues() {
    // The header puts the zero-padded time between two runs of '='.
    QCOMPARE(applyHeader(QTime(7, 3)),
             QStringLiteral("\r\n\r\n====== 07:03 Applying New Settings =====\r\n"));
    SettingsValues values;
    edit(values, {"0/6/Cable 256 Kbps", "1/0/50", "0/7/3", "0/8/150", "2/0/Yes"});
    const QList<PendingChange> sent = values.pending;
    // One bare NUL per change means every change was accepted.
    QVERIFY(readApplyReplies(values, sent, QStringList(sent.size(), kNul)).ok);
    // A choice is stored as the command word with a NUL appended and shown as the label it came
    // from.
    QCOMPARE(values.value(ServerPage, 6), nul("CTCable256Kbps"));
    QCOMPARE(values.display(ServerPage, 6), QStringLiteral("Cable 256 Kbps"));
    // The FF percent is stored as the sent ratio 0.5 and shown again as 50.
    QCOMPARE(values.value(FFPage, 0), QStringLiteral("0.5"));
    QCOMPARE(values.display(FFPage, 0), QStringLiteral("50"));
    // The set-only rows show the values just sent instead of "" and "NA".
    QCOMPARE(values.display(ServerPage, kRoundsPerLevelRow), QStringLiteral("3"));
    QCOMPARE(values.display(ServerPage, kTicketRatioRow), QStringLiteral("150"));
    QCOMPARE(values.display(MiscPage, 0), QStringLiteral("Yes"));
}

void TestSettingsState::applyFailureKeepsEverything_data() {
    QTest::addColumn<QStringList>("replies");
    QTest::newRow("exchange failed") << QStringList{};
    // One reply for two changes counts as a failure like a lost exchange.
    QTest::newRow("fewer replies than changes") << QStringList{kNul};
}

void TestSettingsState::applyFailureKeepsEverything() {
    QFETCH(QStringList, replies);
    SettingsValues values;
    values.setValue(FFPage, 0, nul("1"));
    edit(values, {"1/0/50", "0/0/30"});
    const QList<PendingChange> sent = values.pending;
    const ApplyResult result = readApplyReplies(values, sent, replies);
    QVERIFY(!result.ok);
    // The log holds only the error line, without the per-change lines.
    QCOMPARE(result.log, QStringLiteral("\r\n> Error Applying New Settings\r\n"));
    // Nothing is removed or stored, so the same changes stay pending and the FF row keeps the
    // server's last value.
    QCOMPARE(values.pending, sent);
    QCOMPARE(values.value(FFPage, 0), nul("1"));
}

void TestSettingsState::applyKeepsEditsMadeMeanwhile() {
    SettingsValues values;
    edit(values, {"1/0/50", "0/0/30"});
    const QList<PendingChange> sent = values.pending;
    // While the batch is on its way the administrator edits again.
    edit(values, {"1/0/60", "3/0/90"});
    // Both sent changes are accepted; TimeLimit 1800 leaves pending because it is unchanged, but
    // soldierFFRatio now reads 0.6, not the 0.5 that was sent, so it stays.
    QVERIFY(readApplyReplies(values, sent, {kNul, kNul}).ok);
    QCOMPARE(commandsOf(values.pending),
             (QStringList{"admin.soldierFFRatio 0.6;1;0", "admin.VotingTime 90;3;0"}));
}

void TestSettingsState::roundCount_data() {
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<int>("entered");
    QTest::addColumn<QString>("row"); // Rounds Per Level afterwards, from ""

    // The rules reply is key\value pairs separated by backslashes; "number_of_rounds" or "Number
    // Of Rounds" is the count key.
    QTest::newRow("current layout")
        << QByteArray("\\active_mods\\bf1942\\number_of_rounds\\3\\spawn_delay\\6s\\final\\\\"
                      "queryid\\4.1")
        << 0 << "3";
    QTest::newRow("older layout") << QByteArray("\\Number Of Rounds\\2\\final\\\\queryid\\4.1") << 0
                                  << "2";
    QTest::newRow("captured real server")
        << StatusFixtures::capture(QStringLiteral("status-2-datagram1.bin")) << 0 << "1";
    QTest::newRow("without a count")
        << QByteArray("\\spawn_delay\\6s\\final\\\\queryid\\4.1") << 0 << "";
    // The key must match one of the two spellings exactly, letter case included.
    QTest::newRow("other spelling is not the count")
        << QByteArray("\\number of rounds\\4\\NUMBER_OF_ROUNDS\\5") << 0 << "";
    // Keys and values alternate, so a value that reads like the key is ignored and its neighbour
    // is not the count.
    QTest::newRow("count as a value is not the key")
        << QByteArray("\\hostname\\number_of_rounds\\x\\9") << 0 << "";
    // A count key whose value is not a number, or is empty, shows "NA".
    QTest::newRow("not a number") << QByteArray("\\number_of_rounds\\three") << 0 << "NA";
    QTest::newRow("empty count") << QByteArray("\\number_of_rounds\\\\final\\") << 0 << "NA";
    // A count typed into Rounds Per Level takes precedence over the reply, even with no reply at
    // all.
    QTest::newRow("entered count wins") << QByteArray("\\number_of_rounds\\3") << 5 << "5";
    QTest::newRow("entered count without a reply") << QByteArray() << 7 << "7";
}

void TestSettingsState::roundCount() {
    QFETCH(QByteArray, datagram);
    QFETCH(int, entered);
    QFETCH(QString, row);
    // The rules query is the fixed datagram \rules\.
    QCOMPARE(rulesRequest(), QByteArray("\\rules\\"));
    SettingsValues values;
    // Storing the first batch first leaves the Rounds Per Level row at its post-retrieval "", the
    // starting point of the row column.
    QVERIFY(storeFirstBatchReplies(values, numberedReplies(kBatchSize)));
    values.roundsPerLevelEntered = entered;
    storeRulesReply(values, datagram);
    QCOMPARE(values.value(ServerPage, kRoundsPerLevelRow), row);
    QCOMPARE(values.display(ServerPage, kRoundsPerLevelRow), row);
    // A failed rules exchange sets the row to "NA" in every row here, including those with a typed
    // count.
    storeRulesFailure(values);
    QCOMPARE(values.display(ServerPage, kRoundsPerLevelRow), QStringLiteral("NA"));
}

// QTEST_GUILESS_MAIN builds the test's main() with a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestSettingsState)
#include "tst_settings_state.moc"
