// The settings rules against the practice server: every query of both batches answers in
// a form the display rules read, every value the send rules make is accepted and reads
// back as it was entered, refused values get the server's own error, and a connection
// lost between the batches leaves the first batch's values.
#include "simquery.h"
#include "simserver.h"

#include "console/bfcp.h"
#include "server/servercontext.h"
#include "settings/apply.h"
#include "settings/retrieval.h"
#include "settings/roundcount.h"
#include "settings/valuerules.h"

#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>

using namespace std::chrono_literals;
using namespace Settings;

namespace {

// A loopback address of its own for the simulated console server in these tests.
const QHostAddress kHost(QStringLiteral("127.0.0.51"));

// A static server whose user and password match those that loggedIn and applyWhenTheReplyIsLost
// log in with.
SimConfig staticConfig() {
    SimConfig c;
    c.isStatic = true;
    c.user = QStringLiteral("admin");
    c.password = QStringLiteral("s3cret");
    return c;
}

// Returns nullptr when connecting or logging in fails, which each test catches with
// QVERIFY(session). The 1000 ms wait limit and 2000 ms connect limit bound how long a failing test
// hangs.
std::unique_ptr<BFCP> loggedIn(const SimServer &sim) {
    auto s = std::make_unique<BFCP>();
    s->setWaitLimit(1000ms);
    s->setConnectLimit(2000ms);
    s->setHostname(kHost.toString());
    s->setPort(sim.consolePort());
    if (!QCoro::waitFor(s->Connect()) ||
        !QCoro::waitFor(s->Login(QStringLiteral("admin"), QStringLiteral("s3cret"))))
        return nullptr;
    return s;
}

// Because of &&, the second query batch is sent only after the first batch's replies have been
// stored. Both batches fill the same values.
bool retrieve(BFCP &session, SettingsValues &values) {
    return storeFirstBatchReplies(values,
                                  QCoro::waitFor(session.SendCommandEx(firstQueryBatch()))) &&
           storeSecondBatchReplies(values,
                                   QCoro::waitFor(session.SendCommandEx(secondQueryBatch())));
}

// The cell text a probe enters in a row: numeric rows cycle through their lower bound,
// upper bound and middle; choice rows through their choices.
QString probeText(const SettingEntry &e, int probe) {
    // Rows with choices take a choice. Their bounds are not used.
    const QStringList choices = e.choiceList();
    if (!choices.isEmpty())
        return choices[probe % choices.size()];
    // For a row from 0 to 7, the middle is 7/2 = 3 by integer division. Probe 4 gives 4 % 3 = 1,
    // which picks the upper bound 7.
    const int values[] = {e.minValue, e.maxValue, (e.minValue + e.maxValue) / 2};
    return QString::number(values[probe % 3]);
}

} // namespace

class TestSettingsSim : public QObject {
    Q_OBJECT
private slots:
    void retrievalReadsEveryPage();
    void appliedValuesReadBack_data();
    void appliedValuesReadBack();
    void refusedValuesKeepTheServersValue();
    void connectionLostBetweenBatches();
    void cutBatchIsNotStored();
    void applyWhenTheReplyIsLost_data();
    void applyWhenTheReplyIsLost();
};

void TestSettingsSim::retrievalReadsEveryPage() {
    SimServer sim(staticConfig());
    QVERIFY(sim.start(kHost, 0, 0));
    // A ban is placed before login, so the banlist reply parsed below has exactly one entry.
    QVERIFY(sim.game().ban(QStringLiteral("10.0.0.7")));
    auto session = loggedIn(sim);
    QVERIFY(session);
    SettingsValues values;
    QVERIFY(retrieve(*session, values));
    for (int page = 0; page < kPageCount; ++page)
        QVERIFY2(values.displayPage(page), qPrintable(pageCaption(page)));
    QCOMPARE(values.display(ServerPage, 0), QStringLiteral("30"));
    QCOMPARE(values.display(ServerPage, 6), QStringLiteral("Lan T1"));
    // The ticket ratio row is set-only, and after retrieval it shows "NA".
    QCOMPARE(values.display(ServerPage, kTicketRatioRow), QStringLiteral("NA"));
    QCOMPARE(values.display(FFPage, 3), QStringLiteral("50"));
    QCOMPARE(values.display(VotePage, 2), QStringLiteral("60"));

    // The parsed map names must match the simulated game's maps in the same order.
    const QStringList maps =
        parseMapList(QCoro::waitFor(session->SendCommand2(QString::fromLatin1(kListMapsCommand))));
    QCOMPARE(maps.size(), sim.game().maps().size());
    for (qsizetype i = 0; i < maps.size(); ++i)
        QCOMPARE(maps[i], sim.game().maps()[i].name);
    const QList<QStringList> bans =
        parseBanlist(QCoro::waitFor(session->SendCommand2(QString::fromLatin1(kListBansCommand))));
    QCOMPARE(bans, QList<QStringList>{{QStringLiteral("10.0.0.7")}});
}

void TestSettingsSim::appliedValuesReadBack_data() {
    QTest::addColumn<int>("probe");
    // Eight probes reach every bound, every middle and every choice of every row.
    for (int probe = 0; probe < 8; ++probe)
        QTest::addRow("probe %d", probe) << probe;
}

void TestSettingsSim::appliedValuesReadBack() {
    QFETCH(int, probe);
    SimServer sim(staticConfig());
    QVERIFY(sim.start(kHost, 0, 0));
    auto session = loggedIn(sim);
    QVERIFY(session);

    SettingsValues values;
    for (int page = 0; page < kPageCount; ++page) {
        for (int row = 0; row < rowCount(page); ++row) {
            const QString text = probeText(*entry(page, row), probe);
            // Every probe text must pass validation first, so a failure here points at probeText,
            // not at the server.
            QCOMPARE(validateEntry(page, row, text, false).verdict, EntryCheck::Accept);
            QVERIFY(RecordSettingChange(values.pending, page, row, text));
        }
    }
    // All rows on all pages recorded a change, for 28 in total. A change to the row tables must
    // update this count.
    QCOMPARE(values.pending.size(), 28);
    // A copy of what is sent, because values is passed to readApplyReplies together with this
    // list.
    const QList<PendingChange> sent = values.pending;
    const ApplyResult result =
        readApplyReplies(values, sent, QCoro::waitFor(session->SendCommandEx(applyBatch(sent))));
    QVERIFY(result.ok);
    // An "Unable" line in the log would mean the server refused one of the probe values.
    QVERIFY2(!result.log.contains(QLatin1String("Unable")), qPrintable(result.log));

    SettingsValues read;
    QVERIFY(retrieve(*session, read));
    // The rules reply comes straight from SimQuery for the game's current state, not over the
    // console session.
    storeRulesReply(read, SimQuery::reply(sim.game(), rulesRequest(), 1).first());
    for (int page = 0; page < kPageCount; ++page) {
        for (int row = 0; row < rowCount(page); ++row) {
            if (page == ServerPage && row == kTicketRatioRow)
                continue; // set only, and not in the rules reply
            QCOMPARE(read.display(page, row), probeText(*entry(page, row), probe));
        }
    }
    // The set-only ticket ratio is checked in the server's own settings instead. The server must
    // hold what sendValue makes from the same probe text.
    QCOMPARE(sim.game().settings().value(QStringLiteral("admin.SetTicketRatio")),
             *sendValue(*entry(ServerPage, kTicketRatioRow),
                        probeText(*entry(ServerPage, kTicketRatioRow), probe)));

    // The older servers' rules reply gives the same round count.
    SettingsValues older;
    storeRulesReply(older, SimQuery::reply(sim.game(), rulesRequest(), 2, {true, false}).first());
    // The round count read from the older reply must equal the probe text entered for that row.
    QCOMPARE(older.display(ServerPage, kRoundsPerLevelRow),
             probeText(*entry(ServerPage, kRoundsPerLevelRow), probe));
}

void TestSettingsSim::refusedValuesKeepTheServersValue() {
    SimServer sim(staticConfig());
    QVERIFY(sim.start(kHost, 0, 0));
    auto session = loggedIn(sim);
    QVERIFY(session);
    SettingsValues values;
    QVERIFY(retrieve(*session, values));

    // Values the server refuses: a time beyond its range, a bandwidth that is no whole
    // number ("100 Kbps" sends 12.5).
    const QList<PendingChange> sent{{QStringLiteral("admin.TimeLimit 99999"), 0, 0},
                                    *makePendingChange(ServerPage, 5, QStringLiteral("100 Kbps")),
                                    *makePendingChange(FFPage, 0, QStringLiteral("50"))};
    // The changes are placed in pending as if they had been entered, before the apply batch is
    // built from the same list.
    values.pending = sent;
    ApplyResult result =
        readApplyReplies(values, sent, QCoro::waitFor(session->SendCommandEx(applyBatch(sent))));
    QVERIFY(result.ok);
    // One flag per change, in the order sent. Only the friendly-fire ratio is accepted.
    QCOMPARE(result.accepted, (QList<bool>{false, false, true}));
    // The log follows the sent order, and the refused bandwidth appears as the 12.5 actually sent.
    QCOMPARE(result.log, QStringLiteral("\r\n> Unable to set admin.TimeLimit 99999"
                                        "\r\n> Unable to set admin.BandwidthChokeLimit 12.5"
                                        "\r\n> admin.soldierFFRatio 0.5"
                                        "\r\n\r\n========= New Settings Applied ========"));
    // Refused rows keep the values retrieved earlier, while the accepted row shows 50.
    QCOMPARE(values.display(ServerPage, 0), QStringLiteral("30"));
    QCOMPARE(values.display(ServerPage, 5), QStringLiteral("No Limit"));
    QCOMPARE(values.display(FFPage, 0), QStringLiteral("50"));

    // The same two changes are sent with the refused time limit last. This time the log closes
    // with the "Unable to Connect" line instead of "New Settings Applied".
    const QList<PendingChange> last{sent[2], sent[0]};
    result =
        readApplyReplies(values, last, QCoro::waitFor(session->SendCommandEx(applyBatch(last))));
    QVERIFY(result.log.endsWith(QLatin1String("========= Unable to Connect ========")));
}

void TestSettingsSim::connectionLostBetweenBatches() {
    SimServer sim(staticConfig());
    QVERIFY(sim.start(kHost, 0, 0));
    // The map changes while the first batch is being answered; a real server then closes
    // every console connection once the reply is out.
    const QString lastOfFirstBatch = firstQueryBatch()[12];
    // Runs as the simulated server receives each command, so the map changes before the last reply
    // of the first batch goes out.
    connect(&sim, &SimServer::commandReceived, this, [&](const QString &, const QString &command) {
        if (command == lastOfFirstBatch)
            sim.game().changeMap(sim.game().maps()[1].name);
    });
    auto session = loggedIn(sim);
    QVERIFY(session);
    SettingsValues values;
    QVERIFY(
        storeFirstBatchReplies(values, QCoro::waitFor(session->SendCommandEx(firstQueryBatch()))));
    // The second batch fails because the server closed the connection after the first batch.
    QVERIFY(!storeSecondBatchReplies(values,
                                     QCoro::waitFor(session->SendCommandEx(secondQueryBatch()))));
    QVERIFY(values.displayPage(ServerPage));
    QVERIFY(values.displayPage(FFPage));
    // A page with nothing stored displays as std::nullopt, not as empty values.
    QCOMPARE(values.displayPage(MiscPage), std::nullopt);

    // One reconnection brings the second batch.
    QVERIFY(QCoro::waitFor(ReconnectConsole(session.get())));
    QVERIFY(storeSecondBatchReplies(values,
                                    QCoro::waitFor(session->SendCommandEx(secondQueryBatch()))));
    QVERIFY(values.displayPage(MiscPage));
    QVERIFY(values.displayPage(VotePage));
}

void TestSettingsSim::cutBatchIsNotStored() {
    SimServer sim(staticConfig());
    QVERIFY(sim.start(kHost, 0, 0));
    auto session = loggedIn(sim);
    QVERIFY(session);
    // The connection closes half-way through the reply: some values arrived whole, the
    // others never did and must not become empty values.
    sim.loseNextReply(SimReplyLoss::Cut, firstQueryBatch().first());
    SettingsValues values;
    QVERIFY(
        !storeFirstBatchReplies(values, QCoro::waitFor(session->SendCommandEx(firstQueryBatch()))));
    // Nothing from the cut batch is stored, not even the values that arrived whole.
    QCOMPARE(values.displayPage(ServerPage), std::nullopt);
}

void TestSettingsSim::applyWhenTheReplyIsLost_data() {
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<int>("row"); // of the Server page; 7 is set-only
    QTest::addColumn<QString>("log");
    // How many times the server received the applied command.
    QTest::addColumn<int>("received");
    const QString applied = QStringLiteral("\r\n\r\n========= New Settings Applied ========");
    QTest::newRow("reply cut after it ran")
        << "cut" << 0 << "\r\n> admin.TimeLimit 2400" + applied << 1;
    QTest::newRow("no reply after it ran")
        << "silent" << 0 << "\r\n> admin.TimeLimit 2400" + applied << 1;
    QTest::newRow("closed before it was written")
        << "closed" << 0 << "\r\n> admin.TimeLimit 2400" + applied << 1;
    // The server closes as the command arrives and never runs it, so the change is logged as
    // unable and nothing was received.
    QTest::newRow("closed as it arrived")
        << "close first" << 0
        << "\r\n> Unable to set admin.TimeLimit 2400\r\n\r\n========= Unable to Connect ========"
        << 0;
    // Row 7 is set-only, so a cut reply leaves nothing that confirms the value, and the log
    // reports no reply.
    QTest::newRow("set-only setting, reply cut after it ran")
        << "cut" << 7
        << "\r\n> No reply to admin.SetNrOfRounds 3\r\n\r\n========= No Reply from the Server "
           "========"
        << 1;
}

void TestSettingsSim::applyWhenTheReplyIsLost() {
    QFETCH(QString, trouble);
    QFETCH(int, row);
    QFETCH(QString, log);
    QFETCH(int, received);
    SimServer sim(staticConfig());
    QVERIFY(sim.start(kHost, 0, 0));
    QStringList commands;
    connect(&sim, &SimServer::commandReceived, this,
            [&commands](const QString &, const QString &c) { commands << c; });
    // Nothing here waits on the clock: the context needs none.
    const Environment env;
    ActiveSettings settings;
    ServerContext context(env, settings);
    context.setState(ServerContext::SessionState::Monitoring);
    BFCP *session = context.BfCon();
    // A short wait limit keeps the silent row, which gets no reply at all, from running long.
    session->setWaitLimit(300ms);
    session->setHostname(kHost.toString());
    session->setPort(sim.consolePort());
    session->setUsername(QStringLiteral("admin"));
    session->setPassword(QStringLiteral("s3cret"));
    // Username and password are stored on the session before Login() is called without arguments.
    QVERIFY(QCoro::waitFor(session->Connect()) && QCoro::waitFor(session->Login()));

    SettingsValues values;
    QVERIFY(retrieve(*session, values));
    // Row 0 takes "40", which the expected logs show is sent as "admin.TimeLimit 2400". Row 7
    // takes "3".
    const QString text = row == 0 ? QStringLiteral("40") : QStringLiteral("3");
    QVERIFY(RecordSettingChange(values.pending, ServerPage, row, text));
    const QList<PendingChange> sent = values.pending;
    const QString command = sent.first().command;
    if (trouble == QLatin1String("cut"))
        sim.loseNextReply(SimReplyLoss::Cut, command);
    if (trouble == QLatin1String("silent"))
        sim.loseNextReply(SimReplyLoss::Silent, command);
    if (trouble == QLatin1String("close first"))
        sim.loseNextReply(SimReplyLoss::CloseFirst, command);
    // Drops every connection and waits until the session notices. A received count of 1 then shows
    // that sendChanges still got the command to the server.
    if (trouble == QLatin1String("closed")) {
        sim.dropConnections();
        QTRY_VERIFY(!session->isConnected());
    }
    // Only the commands sent during the apply are counted, not the ones from login and retrieval.
    commands.clear();

    const ApplyExchange exchange = QCoro::waitFor(sendChanges(&context, sent));
    const ApplyResult result = readApplyOutcome(values, sent, exchange);

    QVERIFY(result.ok);
    QCOMPARE(result.log, log);
    QCOMPARE(commands.count(command), received);
    // The pending list is emptied even when the reply was lost or the change was refused.
    QVERIFY(values.pending.isEmpty());
    // What the value list holds is what the server holds.
    if (row == 0)
        QCOMPARE(values.display(ServerPage, 0),
                 sim.game().settings().value(QStringLiteral("admin.TimeLimit")) == "2400"
                     ? QStringLiteral("40")
                     : QStringLiteral("30"));
}

QTEST_GUILESS_MAIN(TestSettingsSim)
#include "tst_settings_sim.moc"
