// Every item of the player menu in the main window against the practice server in this
// process: what the players read, which commands the server received and what the banner
// said; and the kick and ban countdown called off at each of its steps, the last second
// included, with a click on the banner or with Escape. The clock moves only when the
// test moves it.

#include "server/servercontext.h"
#include "simserver.h"
#include "support/practicewindow.h"
#include "support/stallmeter.h"
#include "ui/actionbutton.h"
#include "ui/anilabel.h"
#include "ui/application.h"
#include "ui/banner.h"
#include "ui/colors.h"
#include "ui/form1.h"
#include "ui/monitorsession.h"
#include "ui/picturebox.h"
#include "ui/playerstab.h"
#include "ui/textbox.h"

#include <QAction>
#include <QLoggingCategory>
#include <QMenu>
#include <QTableView>
#include <QTest>

#include <functional>

namespace {

const QHostAddress kAddress(QStringLiteral("127.0.0.45"));

// The messages of the three reasons, each its own, so that an item announcing another
// item's reason shows.
const QString kReasonMessages[] = {QStringLiteral("for reason one\r\n"),
                                   QStringLiteral("for reason two\r\n"),
                                   QStringLiteral("for reason three\r\n")};

struct BannerShown {
    QString one;
    QString two;
    bool error = false;
    bool operator==(const BannerShown &) const = default;
};

// The window monitoring a practice server of four players, with the first player of the
// roster chosen by a right-click.
struct MenuWindow : PracticeWindow {
    FakeClock &clock = outside.clock;
    StallMeter meter;
    QList<BannerShown> banners;
    QString name;
    qint16 id = -1;
    QString address;

    MenuWindow() : PracticeWindow(kAddress, Practice::config(4)) {
        ProfileFields fields = window->profile().fields();
        for (int k = 0; k < 3; ++k)
            fields.txtMnuOpt[2 * k + 1] = kReasonMessages[k];
        window->profile().setFields(fields);
        window->show();
        window->activateWindow();
    }

    PlayersTab *players() const { return window->playersTab(); }
    Banner *banner() const { return window->banner(); }

    void sampleBanner() {
        AniLabel *one = banner()->lblMsg(0);
        if (one->isHidden())
            return;
        const BannerShown now{one->text(), banner()->lblMsg(1)->text(),
                              one->foreColor() == colorFromBgr(Banner::ErrorFore)};
        if (banners.isEmpty() || banners.last() != now)
            banners.append(now);
    }
    // Runs the window, the clock moving a quarter second whenever something sleeps on it.
    bool runUntil(const std::function<bool()> &done, qint64 simulatedMs = 60000) {
        return ::runUntil(
            meter, clock,
            [&] {
                sampleBanner();
                return done();
            },
            simulatedMs);
    }
    // Runs the window without moving the clock until done() holds.
    bool settle(const std::function<bool()> &done, int realMs = 5000) {
        return meter.waitFor(
            [&] {
                sampleBanner();
                return done();
            },
            realMs);
    }
    // Moves the clock on by ms half a second at a time, the window running in between.
    void runFor(qint64 ms) {
        for (qint64 moved = 0; moved < ms; moved += 500) {
            clock.advance(500);
            settle([] { return false; }, StallMeter::BeatMs);
        }
    }
    bool shown(const QString &one, const QString &two, bool error = false) const {
        return banners.contains(BannerShown{one, two, error});
    }

    bool startAndChoose(int kickDelay) {
        QTest::mouseClick(players()->cmdStart(), Qt::LeftButton);
        if (!runUntil([this] {
                return window->monitorSession()->state() == MonitorSession::State::Monitoring &&
                       players()->cmdRefresh()->isEnabled() &&
                       players()->flexgridStats()->model()->rowCount() == 4;
            }))
            return false;
        window->activeSettings().KickDelay = qint16(kickDelay);
        QTableView *grid = players()->flexgridStats();
        QTest::mousePress(grid->viewport(), Qt::RightButton, {},
                          grid->visualRect(grid->model()->index(0, 0)).center());
        // The item is chosen below; the window is the active one again, as when the menu
        // closes on a choice.
        players()->mnuAction()->hide();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            return false;
        const SelectedPlayer &p = window->context()->selectedPlayer();
        name = p.SelectedPlayerName;
        id = p.SelectedPlayerId;
        address = p.SelectedPlayerAddress;
        // What the start itself sent and showed is not the action's.
        commands.clear();
        banners.clear();
        return id >= 0 && sim.game().playerById(id);
    }

    QStringList sent(const QString &prefix) const {
        QStringList out;
        for (const QString &c : commands)
            if (c.startsWith(prefix, Qt::CaseInsensitive))
                out << c;
        return out;
    }
    // The address's host: the part the server's banlist keeps.
    QString host() const { return address.section(QLatin1Char(':'), 0, 0); }
    bool kickSent() const { return !sent(QStringLiteral("admin.kickplayer")).isEmpty(); }
    bool banSent() const { return !sent(QStringLiteral("admin.addAddressToBanList")).isEmpty(); }
};

QString named(QString text, const QString &name) {
    return text.replace(QLatin1String("{name}"), name);
}

} // namespace

class TestPlayerMenuServer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyItem_data();
    void everyItem();
    void countdownCalledOff_data();
    void countdownCalledOff();
};

void TestPlayerMenuServer::initTestCase() {
    Application::prepare();
    QLoggingCategory::setFilterRules(QStringLiteral("sentrel.*.debug=false\nqt.qpa.*=false"));
}

void TestPlayerMenuServer::everyItem_data() {
    QTest::addColumn<QString>("item");
    // For the items that open the custom panel: what the administrator adds before Send.
    QTest::addColumn<QString>("typed");
    // What the players read ({name} the chosen player's name).
    QTest::addColumn<QString>("announced");
    QTest::addColumn<bool>("kicked");
    QTest::addColumn<bool>("banned");
    // The countdown's first line, empty when the item has none on the banner.
    QTest::addColumn<QString>("countdown");
    QTest::addColumn<QString>("reportOne");
    QTest::addColumn<QString>("reportTwo");

    const QString none;
    const auto row = [](const char *tag, const char *item, const QString &typed,
                        const QString &announced, bool kicked, bool banned,
                        const QString &countdown, const QString &one, const QString &two) {
        QTest::newRow(tag) << QString::fromLatin1(item) << typed << announced << kicked << banned
                           << countdown << one << two;
    };
    const QString warned = QStringLiteral("Warned");
    const QString kickedLine = QStringLiteral("Kicked");
    const QString bannedLine = QStringLiteral("Banned");
    const QString player = QStringLiteral("{name}");
    const QString kicking = QStringLiteral("2 Kicking");
    const QString banning = QStringLiteral("2 Banning");

    row("warn, reason 1", "mnuWarnTK", none, "WARNING!!! {name} for reason one", false, false, none,
        warned, player);
    row("warn, reason 2", "mnuWarnWhore", none, "WARNING!!! {name} for reason two", false, false,
        none, warned, player);
    row("warn, reason 3", "mnuWarnLanguage", none, "WARNING!!! {name} for reason three", false,
        false, none, warned, player);
    row("warn, name violation", "mnuWarnName", none,
        "WARNING!!! {name} for Name Violation! In the console type: Game.ChangePlayerName "
        "''newname''",
        false, false, none, warned, player);
    row("warn, custom", "mnuWarnCust", "stop that", "WARNING!! {name} stop that", false, false,
        none, warned, player);
    row("kick, reason 1", "mnuKickTK", none, "KICKING {name} for reason one", true, false, kicking,
        kickedLine, player);
    row("kick, reason 2", "mnuKickPlaneWhore", none, "KICKING {name} for reason two", true, false,
        kicking, kickedLine, player);
    row("kick, reason 3", "mnuKickLanuguage", none, "KICKING {name} for reason three", true, false,
        kicking, kickedLine, player);
    row("kick, name violation", "mnuKickName", none, "KICKING {name} Please Change Your Name!",
        true, false, kicking, kickedLine, player);
    row("kick, make room for admin", "mnuKickAdmin", none,
        "RANDOM KICKING {name} Admin/Member Entering. Sorry, Please Rejoin.", true, false, kicking,
        kickedLine, player);
    row("kick, custom", "mnuKickCust", "bye", "KICKING!! {name} bye", true, false, kicking,
        kickedLine, player);
    row("instant kick", "mnuInstaKick", none, none, true, false, none, kickedLine, player);
    row("instant ban", "mnuInstaBan", none, "BANNING {name}", true, true, none, bannedLine, player);
    row("ban, reason 1", "mnuBanTK", none, "BANNING {name} for reason one", true, true, banning,
        bannedLine, player);
    row("ban, reason 2", "mnuBanWhore", none, "BANNING {name} for reason two", true, true, banning,
        bannedLine, player);
    row("ban, reason 3", "mnuBanLanguage", none, "BANNING {name} for reason three", true, true,
        banning, bannedLine, player);
    row("ban, custom", "mnuBanCust", "cheating", "BANNING!! {name} cheating", true, true, banning,
        bannedLine, player);
    row("custom message", "mnuCustMsg", "hello", "{name} hello", false, false, none,
        QStringLiteral("Message"), QStringLiteral("Sent"));
}

void TestPlayerMenuServer::everyItem() {
    QFETCH(QString, item);
    QFETCH(QString, typed);
    QFETCH(QString, announced);
    QFETCH(bool, kicked);
    QFETCH(bool, banned);
    QFETCH(QString, countdown);
    QFETCH(QString, reportOne);
    QFETCH(QString, reportTwo);
    MenuWindow w;
    QVERIFY(w.startAndChoose(2));
    const QString name = w.name;
    SimGame &game = w.sim.game();
    const QStringList bansBefore = game.banList();
    const qsizetype chatBefore = game.chatLog().size();

    QAction *action = w.players()->menuItem(item);
    QVERIFY(action);
    QVERIFY(action->isEnabled());
    action->trigger();
    if (!typed.isNull()) {
        // The panel opened with its prefix; the administrator completes it and sends.
        QVERIFY(w.players()->pctCust()->isVisible());
        QTest::keyClicks(w.players()->txtCust(), typed);
        QTest::mouseClick(w.players()->cmdCust(1), Qt::LeftButton);
    }
    const QString one = named(reportOne, name);
    const QString two = named(reportTwo, name);
    QVERIFY2(w.runUntil([&] { return w.shown(one, two); }),
             qPrintable(QStringLiteral("sent: ") + w.commands.join(QStringLiteral(", "))));
    // Whatever the action still does after its report (a refresh) comes to its end.
    QVERIFY(w.runUntil([&] { return w.players()->cmdRefresh()->isEnabled(); }));

    const QString expectedChat = named(announced, name);
    // A long announcement reaches the players in two lines.
    QCOMPARE(game.chatLog().mid(chatBefore).join(QString()), expectedChat);
    QCOMPARE(w.sent(QStringLiteral("admin.kickplayer")),
             kicked ? QStringList{QStringLiteral("admin.kickplayer %1").arg(w.id)} : QStringList());
    QCOMPARE(bool(game.playerById(w.id)), !kicked);
    const QStringList bans = w.sent(QStringLiteral("admin.addAddressToBanList"));
    QCOMPARE(bans.size(), banned ? 1 : 0);
    if (banned) {
        QVERIFY2(bans.first().contains(w.host()), qPrintable(bans.first()));
        QCOMPARE(game.banList(), bansBefore + QStringList{w.host()});
    } else {
        QCOMPARE(game.banList(), bansBefore);
    }
    // Nothing else that changes the server went out.
    for (const QString &c : w.sent(QStringLiteral("admin.")))
        QVERIFY2(c.startsWith(QLatin1String("admin.kickplayer"), Qt::CaseInsensitive) ||
                     c.startsWith(QLatin1String("admin.addAddressToBanList"), Qt::CaseInsensitive),
                 qPrintable(c));

    if (countdown.isEmpty()) {
        for (const BannerShown &b : std::as_const(w.banners))
            QVERIFY2(!b.one.endsWith(QLatin1String(" Kicking")) &&
                         !b.one.endsWith(QLatin1String(" Banning")),
                     qPrintable(b.one));
    } else {
        QVERIFY(w.shown(countdown, name));
    }
    for (const BannerShown &b : std::as_const(w.banners))
        QVERIFY2(!b.error, qPrintable(b.one + QLatin1Char('|') + b.two));
}

void TestPlayerMenuServer::countdownCalledOff_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("delay");
    // The countdown's number on the banner while it is called off.
    QTest::addColumn<int>("at");
    // Escape just before the number would change, or a click on the banner as it shows.
    QTest::addColumn<bool>("late");
    for (const char *item : {"mnuKickTK", "mnuBanTK"}) {
        for (int delay = 1; delay <= 3; ++delay) {
            for (int at = delay; at >= 1; --at) {
                for (const bool late : {false, true}) {
                    QTest::addRow("%s, delay %d, at %d, %s", item, delay, at,
                                  late ? "Escape late in the second" : "click as it shows")
                        << QString::fromLatin1(item) << delay << at << late;
                }
            }
        }
    }
}

void TestPlayerMenuServer::countdownCalledOff() {
    QFETCH(QString, item);
    QFETCH(int, delay);
    QFETCH(int, at);
    QFETCH(bool, late);
    MenuWindow w;
    QVERIFY(w.startAndChoose(delay));
    const QString name = w.name;
    const QString word = item.startsWith(QLatin1String("mnuKick")) ? QStringLiteral(" Kicking")
                                                                   : QStringLiteral(" Banning");
    const QStringList bansBefore = w.sim.game().banList();
    AniLabel *line = w.banner()->lblMsg(0);
    const auto showing = [&](int n) {
        return line->isVisible() && line->text() == QString::number(n) + word;
    };

    w.players()->menuItem(item)->trigger();
    // The announcement goes out before the countdown starts; the clock stands still.
    QVERIFY(w.settle([&] { return showing(delay); }));
    // Down to the number asked for, a tenth of a second at a time.
    for (int n = delay; n > at; --n) {
        while (!showing(n - 1)) {
            QVERIFY2(showing(n), qPrintable(line->text()));
            w.clock.advance(100);
            QVERIFY(w.settle([&] { return showing(n) || showing(n - 1); }));
        }
    }
    if (late) {
        // A tenth of a second before the tick counter's next whole second, where a
        // countdown's second ends (and never more than that second's length on).
        const qint64 toNext = 1000 - w.clock.tickMs() % 1000;
        if (toNext > 100)
            w.clock.advance(toNext - 100);
        QVERIFY(w.settle([&] { return showing(at); }));
        QTest::keyClick(w.window.get(), Qt::Key_Escape);
    } else {
        QTest::mouseClick(line, Qt::LeftButton);
    }

    w.runUntil(
        [&] { return w.shown(QStringLiteral("Cancelled"), name) || w.kickSent() || w.banSent(); });
    // Long after the countdown would have ended, nothing has gone out.
    w.runFor(4000);
    QVERIFY2(!w.kickSent() && !w.banSent(),
             qPrintable(QStringLiteral("sent: ") + w.commands.join(QStringLiteral(", "))));
    QVERIFY(w.shown(QStringLiteral("Cancelled"), name));
    QVERIFY(w.sim.game().playerById(w.id));
    QCOMPARE(w.sim.game().banList(), bansBefore);
    QVERIFY(!w.shown(QStringLiteral("Kicked"), name));
    QVERIFY(!w.shown(QStringLiteral("Banned"), name));
    QVERIFY(!w.shown(QString::number(at - 1) + word, name));
}

QTEST_MAIN(TestPlayerMenuServer)
#include "tst_playermenu_server.moc"
