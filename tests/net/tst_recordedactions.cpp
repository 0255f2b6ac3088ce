// What the player actions leave in the record, against the practice server in this
// process and a record file in a scratch folder: every action that reached the server is
// in it (also those that name no player), with the text the players read, whole.
#include "admin/actionrecord.h"
#include "admin/banlistmodel.h"
#include "admin/broadcast.h"
#include "admin/playeractions.h"
#include "record/banrecord.h"
#include "record/banrecordstore.h"
#include "server/servercontext.h"
#include "simserver.h"
#include "support/fakeclock.h"
#include "support/fakedialogs.h"
#include "support/practice.h"
#include "util/consolelog.h"
#include "util/statusbanner.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

const QHostAddress kHost(QStringLiteral("127.0.0.48"));

// Every banner message finishes at once and shows nothing, so actions that await the banner do not
// hold up the test.
struct QuietBanner final : StatusBanner {
    QCoro::Task<> ShowStatusMessage(QString, QString, int, int) override { co_return; }
};

struct QuietCountdown final : CountdownDisplay {
    void startCountdown(const QString &, const QString &, bool) override {}
    void setCountdownLine(const QString &) override {}
    void endCountdown(int) override {}
};

// Discards console lines. The context is given this log so it has somewhere to write.
struct QuietLog final : ConsoleLog {
    void appendLine(const QString &) override {}
};

// Selects which PlayerActions call a data row makes. It is stored in the data table as an int and
// cast back in the switch of recorded().
enum class Act { Warn, Message, Ban, RemoveUnknownBan, ClearBanlist };

// Each test row builds a fresh fixture, so no record, ban or selected player carries over from one
// row to the next.
struct Fixture {
    SimServer sim{Practice::config(3)};
    FakeClock clock{5000};
    FakeDialogs dialogs;
    Environment env;
    ActiveSettings settings;
    std::unique_ptr<ServerContext> context;
    QuietBanner banner;
    QuietCountdown countdown;
    QuietLog log;
    QTemporaryDir folder;
    BanRecord record;
    std::unique_ptr<PlayerActions> actions;

    Fixture() {
        clock.setAutoAdvance(true);
        env.clock = &clock;
        env.dialogs = &dialogs;
        // With a zero kick delay, the actions under test are not held up by one.
        settings.KickDelay = 0;
        // Must match kHost, because the test expects the record's server field to be this same
        // text.
        settings.ServerAddress = kHost.toString();
        // The test expects the record's profile to be "Practice", which is this file name without
        // its ".cfg" ending.
        settings.CurrentProfileFile = QStringLiteral("Practice.cfg");
        // Built only after env and settings are filled in, because the context is constructed from
        // both.
        context = std::make_unique<ServerContext>(env, settings);
        context->setBanner(&banner);
        context->setConsoleLog(&log);
        // Without the recorder, the actions would leave nothing in the record folder, and
        // history() would come back empty.
        context->setRecorder(&record);
        // Created last, once the context has its banner, log and recorder.
        actions = std::make_unique<PlayerActions>(*context, countdown);
        // Points the context's console connection at kHost before open() connects it.
        Practice::aim(*context->BfCon(), kHost, 100ms);
    }
    // Both steps must succeed. Because of &&, the practice connection is not tried when the record
    // folder fails to open.
    bool open() {
        return record.open(folder.path()).opened() && Practice::open(sim, *context->BfCon(), kHost);
    }
    // Flushes the record first so written actions reach the file. It then reads them back through
    // a separate read-only store, so the test sees what is on disk. A store that won't open, or a
    // failed history read, gives an empty list, which fails the size check later rather than
    // crashing.
    QList<RecordedAction> history() {
        record.flush();
        BanRecordStore reader;
        if (!reader.open(BanRecordStore::pathIn(folder.path()), BanRecordStore::Mode::ReadOnly)
                 .opened())
            return {};
        return reader.history({}).value_or(QList<RecordedAction>{});
    }
};

} // namespace

class TestRecordedActions : public QObject {
    Q_OBJECT
private slots:
    void recorded_data();
    void recorded();
};

// A "*" in the player or address column stands for the selected player. recorded() fills it in,
// because that player is known only after the server is open.
void TestRecordedActions::recorded_data() {
    QTest::addColumn<int>("act");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("player");  // "*": the selected player's name
    QTest::addColumn<QString>("address"); // "*": the selected player's address
    QTest::addColumn<QString>("kept");    // the text the record keeps
    // A text of two broadcast pieces: the record keeps all of it, not the first piece.
    const QString twoPieces =
        QStringLiteral("WARNING!!! Stop spawn killing at the main base or you will be kicked "
                       "from this server now");
    // Checks that the text is longer than one broadcast piece but within the maximum. Otherwise
    // the first row would not show that the record keeps more than the first piece.
    QVERIFY(twoPieces.size() > Broadcast::kPieceLength && twoPieces.size() < Broadcast::kMaxLength);
    const QString tooLong = twoPieces + QStringLiteral(" ") + twoPieces;
    QTest::newRow("warning of two pieces")
        << int(Act::Warn) << twoPieces << RecordedAction::Warn << "*"
        << "*" << twoPieces;
    // The record keeps only the first kMaxLength characters, the part players read. It does not
    // keep the whole tooLong text.
    QTest::newRow("message cut where the players' text ends")
        << int(Act::Message) << tooLong << RecordedAction::Message << "*"
        << "*" << tooLong.left(Broadcast::kMaxLength);
    // The %1 becomes the selected player's trimmed name. The kept text is the same without its
    // trailing "\r\n".
    QTest::newRow("ban announcement of two pieces")
        << int(Act::Ban)
        << QStringLiteral("BANNING %1 for TeamKilling, spawn camping and abusing "
                          "the other players!!!\r\n")
        << RecordedAction::InstantBan << "*"
        << "*"
        << QStringLiteral("BANNING %1 for TeamKilling, spawn camping and abusing the other "
                          "players!!!");
    // Actions that name no player: an empty name, not nothing.
    QTest::newRow("removal of a ban the record does not know")
        << int(Act::RemoveUnknownBan) << QString() << RecordedAction::RemoveBan << ""
        << "10.5.5.5"
        << "";
    QTest::newRow("banlist cleared")
        << int(Act::ClearBanlist) << QString() << RecordedAction::ClearBanlist << ""
        << ""
        << "";
}

void TestRecordedActions::recorded() {
    QFETCH(int, act);
    QFETCH(QString, text);
    QFETCH(QString, kind);
    QFETCH(QString, player);
    QFETCH(QString, address);
    QFETCH(QString, kept);
    Fixture f;
    QVERIFY(f.open());
    // Takes the second player of the practice game, so the game must have at least two players.
    const SimPlayer p = f.sim.game().players().at(1);
    // The player is selected before any action runs, with the trimmed name the expected player
    // column uses.
    f.context->selectedPlayer() = {p.name.trimmed(), qint16(p.id), p.address};
    // For rows without a %1, arg leaves the text as it is (Qt prints a warning).
    text = text.arg(p.name.trimmed());
    kept = kept.arg(p.name.trimmed());
    if (player == "*")
        player = p.name.trimmed();
    if (address == "*")
        address = p.address;

    switch (Act(act)) {
    case Act::Warn:
        QCoro::waitFor(f.actions->warn(text));
        break;
    case Act::Message:
        QCoro::waitFor(f.actions->message(text));
        break;
    case Act::Ban:
        QCoro::waitFor(f.actions->BanPlayer(text, PlayerAdmin::kInstantBan));
        break;
    case Act::RemoveUnknownBan:
        // The address is banned on the server, and the banlist model holds a matching entry with
        // an empty second field. That entry is what removeBan is given.
        f.sim.game().ban(address);
        f.context->banlist()->setEntries({{address, QString()}});
        QVERIFY(QCoro::waitFor(f.actions->removeBan(f.context->banlist()->entry(0))));
        break;
    case Act::ClearBanlist:
        f.sim.game().ban(QStringLiteral("10.5.5.5"));
        f.context->banlist()->setEntries({{QStringLiteral("10.5.5.5"), QString()}});
        // Queues a Yes for the confirmation that clearBanlist asks through the dialogs.
        f.dialogs.answers << Dialogs::Answer::Yes;
        QVERIFY(QCoro::waitFor(f.actions->clearBanlist()));
        break;
    }

    const QList<RecordedAction> history = f.history();
    // Exactly one entry is expected: the action itself and nothing recorded alongside it.
    QCOMPARE(history.size(), 1);
    const RecordedAction &a = history.first();
    QCOMPARE(a.action, kind);
    QCOMPARE(a.outcome, RecordedAction::Done);
    QCOMPARE(a.playerName, player);
    QCOMPARE(a.playerAddress, address);
    QCOMPARE(a.text, kept);
    QCOMPARE(a.profile, QStringLiteral("Practice"));
    QCOMPARE(a.server, kHost.toString());
    // After the flush, no action may be left waiting to be written.
    QCOMPARE(f.record.waiting(), 0);
}

QTEST_GUILESS_MAIN(TestRecordedActions)
#include "tst_recordedactions.moc"
