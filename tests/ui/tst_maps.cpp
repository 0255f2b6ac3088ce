// The map buttons, the Pause toggle and the console panel, built with a server context
// and the tabs' widgets but no main window, against the practice server in this process.
// The clock is a fake one: a banner stays up until the test moves it on.

#include "console/bfcp.h"
#include "maps/maplistmodel.h"
#include "server/servercontext.h"
#include "simserver.h"
#include "support/bannerhost.h"
#include "support/fakeclock.h"
#include "support/practice.h"
#include "ui/actionbutton.h"
#include "ui/admintab.h"
#include "ui/anilabel.h"
#include "ui/application.h"
#include "ui/banner.h"
#include "ui/colors.h"
#include "ui/consolepanel.h"
#include "ui/imagelist.h"
#include "ui/layout.h"
#include "ui/mapcontrols.h"
#include "ui/mapstab.h"
#include "ui/picturebox.h"
#include "ui/playercounts.h"
#include "ui/playerdisplay.h"
#include "ui/playerstab.h"
#include "ui/twips.h"

#include "profiles/profile.h"

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// The practice server listens on this loopback address, and the session is pointed at it in
// monitor.
const QHostAddress kAddress(QStringLiteral("127.0.0.33"));
// Upper bound, in real milliseconds, for every wait on the server or on a handler.
constexpr int kWaitMs = 5000;

// The rotation as the list holds it after a retrieval, plus an entry the server does
// not know and one that is not a plain map name.
QList<MapEntry> rotation() {
    // The default maps come first, in the server's order, so their rows line up with the maps the
    // server knows. The test entries follow after them.
    QList<MapEntry> out;
    for (const SimMap &m : SimConfig::defaultMaps())
        out.append({m.name, m.name});
    out.append({QStringLiteral("atlantis"), QStringLiteral("atlantis")});
    out.append({QStringLiteral("wake admin.clearbanlist"), QStringLiteral("wake")});
    out.append(
        {QStringLiteral("wake;admin.clearbanlist"), QStringLiteral("wake;admin.clearbanlist")});
    out.append({QStringLiteral("maps\\wake"), QStringLiteral("maps\\wake")});
    return out;
}

// Returns the first row whose console name matches, so "wake" resolves to the default map's row
// and not to the test entries built on it. A name that is absent gives -1.
int row(const QString &consoleName) {
    const QList<MapEntry> all = rotation();
    for (int i = 0; i < all.size(); ++i)
        if (all[i].consoleName == consoleName)
            return i;
    return -1;
}

// One practice server, one session context and the tabs' widgets wired together for a single test.
// Members are built in declaration order, so the clock exists before ui takes its address and ui
// exists before host and banner are read from it. Members are destroyed in reverse order, so the
// widgets parented to host go with ui before context and sim.
struct Rig {
    SimServer sim{Practice::config(4, 3)};
    FakeClock clock{1000};
    Environment env;
    ActiveSettings settings;
    std::unique_ptr<ServerContext> context;
    BannerHost ui{&clock};
    QWidget &host = ui.host;
    Banner *banner = ui.banner;
    MapsTab *maps = nullptr;
    AdminTab *admin = nullptr;
    PlayerCounts *counts = nullptr;
    ActionButton *pause = nullptr;
    PlayerDisplay *display = nullptr;
    MapControls *controls = nullptr;
    ConsolePanel *panel = nullptr;
    // Each command the practice server receives, in order, as recorded by
    // Practice::recordCommands.
    QStringList commands;

    Rig() {
        // Port 0 is passed here, and the console port is read back from the server in monitor. A
        // failed start ends the whole run through qFatal.
        if (!sim.start(kAddress, 0, 0))
            qFatal("practice server: %s", qPrintable(sim.errorString()));
        Practice::recordCommands(sim, commands);
        // The clock has to be in env before the context is built from env.
        env.clock = &clock;
        context = std::make_unique<ServerContext>(env, settings);
        maps = new MapsTab(&host, *context->mapList(), *context->banlist());
        admin = new AdminTab(&host);
        counts = new PlayerCounts(&host);
        // Checkable, because the pause tests read isChecked to see which state the button shows.
        pause = new ActionButton(QStringLiteral("cmdPause"), QStringLiteral("Pause"), &host);
        pause->setCheckable(true);
        context->setBanner(banner);
        context->setConsoleLog(admin);
        maps->followSession(*context);
        players = new PlayersTab(&host);
        display = new PlayerDisplay(*context, *players, *counts, *banner, &host);
        controls = new MapControls(*context, *maps, *pause, *counts->lblMap(), &host);
        // The lambda captures this and reads controls only when called, so it can be set before
        // controls is used.
        display->setMarkNextMap([this](const QString &map) { controls->MarkNextMap(map); });
        panel = new ConsolePanel(*context, *admin, *banner, &host);
        // Entries are set after the tabs and controls are wired, so they see the full rotation.
        context->mapList()->setEntries(rotation());
        // The host is shown because bannerUp tests isVisible, which is false while an ancestor is
        // hidden.
        host.show();
    }

    // Logs the session in and starts monitoring, as Start would.
    bool monitor() {
        BFCP *session = context->BfCon();
        Practice::aim(*session, kAddress, 500ms);
        session->setPort(sim.consolePort());
        // Connect and Login are awaited one after the other. If either fails, monitor returns
        // false and init's QVERIFY stops the test.
        if (!QCoro::waitFor(session->Connect()) || !QCoro::waitFor(session->Login()))
            return false;
        // Monitoring is the state in which the map buttons and Pause are enabled.
        context->setState(ServerContext::SessionState::Monitoring);
        // Login traffic is dropped, so each test's commands list holds only what that test
        // triggers.
        commands.clear();
        return true;
    }

    // The server goes away, and the session has seen its connection close.
    bool stopServer() {
        sim.stop();
        // Returns false if the session has not seen the close within kWaitMs.
        return QTest::qWaitFor([this] { return !context->BfCon()->isConnected(); }, kWaitMs);
    }
    // A row of -1 gives an invalid index, which leaves nothing current.
    void choose(int r) { maps->lstMaps()->setCurrentIndex(context->mapList()->index(r)); }
    // Button 0 changes the map, 1 restarts it and 2 sets the next map, as the tests below use
    // them.
    ActionButton *button(int i) const { return maps->cmdAdminMaps(i); }
    QString line(int i) const { return banner->lblMsg(i)->text(); }
    bool bannerUp() const { return banner->lblMsg(0)->isVisible(); }
    // The banner the handler under way shows; false when none comes.
    bool waitForBanner(const QString &one) {
        // True only once label 0 is visible and shows exactly this text.
        return QTest::qWaitFor([&] { return bannerUp() && line(0) == one; }, kWaitMs);
    }
    // Moves the clock past any banner so the handler under way can finish.
    void endBanner() {
        // Six seconds on the fake clock, and the one-millisecond wait lets the queued events run
        // so the handler can resume.
        clock.advance(6000);
        QTest::qWait(1);
    }
    // Gives the row text, such as "omaha_beach <== Next", of every entry marked as next.
    QStringList markedRows() const {
        QStringList out;
        for (int r = 0; r < context->mapList()->rowCount(); ++r)
            if (context->mapList()->entry(r).next)
                out << context->mapList()->text(r);
        return out;
    }
    QStringList logLines() const {
        // Empty lines are skipped, so an empty log gives an empty list.
        return admin->consoleLog()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Declared last, but its default initializer runs before the constructor body, so the
    // assignment there is what stays.
    PlayersTab *players = nullptr;
};

} // namespace

class TestMaps : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Application::prepare(); }
    // Every test gets a new server and context, already logged in and monitoring.
    void init() {
        m_rig = std::make_unique<Rig>();
        QVERIFY(m_rig->monitor());
    }
    void cleanup() { m_rig.reset(); }

    void buttonsFollowTheSession();
    void selectionRules();
    void change_data();
    void change();
    void setNext();
    void setNextRefusesANameThatIsNotPlain();
    void setNextFailureLeavesNoMark();
    void restart();
    void commandAfterMapChangeReconnects();
    void mapChangeInStatusMarksNext();
    void pauseToggle();
    void consoleEnterAndUp();
    void consoleLongTextIsOneLine();
    void consoleFailure();
    void consoleFocusHint();
    void outcomesWhenRepliesAreLost_data();
    void outcomesWhenRepliesAreLost();

private:
    std::unique_ptr<Rig> m_rig;
};

// With a session all three map buttons and Pause are enabled, and NotConnected turns all of them
// off.
void TestMaps::buttonsFollowTheSession() {
    Rig &r = *m_rig;
    for (int i = 0; i < 3; ++i)
        QVERIFY(r.button(i)->isEnabled());
    QVERIFY(r.pause->isEnabled());
    r.context->setState(ServerContext::SessionState::NotConnected);
    for (int i = 0; i < 3; ++i)
        QVERIFY(!r.button(i)->isEnabled());
    QVERIFY(!r.pause->isEnabled());
    // A choice in the list does not switch them on without a session.
    r.choose(row("berlin"));
    QVERIFY(!r.button(0)->isEnabled() && !r.button(2)->isEnabled());
}

void TestMaps::selectionRules() {
    Rig &r = *m_rig;
    // The running map is read from this label. "El Alamein" here counts as the entry el_alamein in
    // the cases below.
    r.counts->lblMap()->setText(QStringLiteral("El Alamein"));
    r.context->mapList()->setNextMark(row("wake"), true);
    struct Case {
        const char *entry;
        bool change, setNext;
    };
    // Running el_alamein allows Set Next but not Change. Marked wake allows Change but not Set
    // Next, and berlin allows both. Restart stays on for every choice.
    for (const Case &c :
         {Case{"el_alamein", false, true}, Case{"wake", true, false}, Case{"berlin", true, true}}) {
        r.choose(row(QString::fromLatin1(c.entry)));
        QCOMPARE(r.button(0)->isEnabled(), c.change);
        QCOMPARE(r.button(2)->isEnabled(), c.setNext);
        QVERIFY(r.button(1)->isEnabled());
    }
    // The marked entry that is also the running map allows neither.
    r.counts->lblMap()->setText(QStringLiteral("wake"));
    r.choose(row("wake"));
    QVERIFY(!r.button(0)->isEnabled() && !r.button(2)->isEnabled());
}

void TestMaps::change_data() {
    QTest::addColumn<QString>("entry"); // empty: nothing chosen
    QTest::addColumn<bool>("marked");
    QTest::addColumn<QStringList>("banner");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("mapAfter");
    // The entry is marked next, and Change still sends the plain name and leaves wake running.
    QTest::newRow("marked entry sends the bare name")
        << "wake" << true << QStringList{"Changing to ", "wake"}
        << QStringList{"admin.changemap wake"} << "wake";
    // Nothing chosen sends nothing, and the server stays on berlin, the map it runs after login.
    QTest::newRow("nothing chosen")
        << "" << false << QStringList{"Choose a Map", ""} << QStringList{} << "berlin";
    // The server refuses atlantis, and the command is sent a second time after a reconnect before
    // the failure banner.
    QTest::newRow("refused, sent once more after a reconnect")
        << "atlantis" << false << QStringList{"Unable to", "Change Maps"}
        << QStringList{"admin.changemap atlantis", "admin.changemap atlantis"} << "berlin";
    // Each of these entries holds a space, a semicolon or a backslash, and none reaches the
    // server.
    for (const char *name : {"wake admin.clearbanlist", "wake;admin.clearbanlist", "maps\\wake"})
        QTest::addRow("not a plain name is never sent: %s", name)
            << name << false << QStringList{"Map Name Not Sent", "Only Letters, Digits, _ - ."}
            << QStringList{} << "berlin";
}

void TestMaps::change() {
    QFETCH(QString, entry);
    QFETCH(bool, marked);
    QFETCH(QStringList, banner);
    QFETCH(QStringList, sent);
    QFETCH(QString, mapAfter);
    Rig &r = *m_rig;
    // A ban made before the click lets the test see the ban list unchanged afterwards, so no
    // admin.clearbanlist slipped through with the map name.
    r.sim.game().ban(QStringLiteral("10.9.9.9"));
    // An empty entry skips the choice, so nothing is current when Change is clicked.
    if (!entry.isEmpty()) {
        r.choose(row(entry));
        r.context->mapList()->setNextMark(row(entry), marked);
    }
    r.button(0)->click();
    QVERIFY(r.waitForBanner(banner[0]));
    QCOMPARE(r.line(1), banner[1]);
    // Only the success banner starts with "Changing to ", and every other first line must be in
    // the error color.
    const bool failed = banner[0] != QLatin1String("Changing to ");
    QCOMPARE(r.banner->lblMsg(0)->foreColor(),
             colorFromBgr(failed ? Banner::ErrorFore : Banner::SuccessFore));
    QCOMPARE(r.commands, sent);
    QCOMPARE(r.sim.game().currentMap().name, mapAfter);
    QCOMPARE(r.sim.game().banList(), QStringList{"10.9.9.9"});
    // Change writes nothing to the console log, on success or on failure.
    r.endBanner();
    QVERIFY(!r.bannerUp());
    QVERIFY(r.logLines().isEmpty());
}

void TestMaps::setNext() {
    Rig &r = *m_rig;
    // Another row holds the mark first, so the test can see the mark move rather than just appear.
    r.context->mapList()->setNextMark(row("el_alamein"), true);
    r.choose(row("omaha_beach"));
    QVERIFY(r.button(2)->isEnabled());
    r.button(2)->click();
    QVERIFY(QTest::qWaitFor([&] { return !r.logLines().isEmpty(); }, kWaitMs));
    // The log shows admin.SetNextLevel while the wire command is admin.setNextLevel, so the two
    // texts are checked separately.
    QCOMPARE(r.logLines(), QStringList{"> admin.SetNextLevel omaha_beach"});
    QCOMPARE(r.commands, QStringList{"admin.setNextLevel omaha_beach"});
    QCOMPARE(r.markedRows(), QStringList{"omaha_beach <== Next"});
    // The chosen entry is now the marked one, and that turns Set Next off.
    QVERIFY(!r.button(2)->isEnabled());
    QVERIFY(!r.bannerUp()); // success shows no banner
    QCOMPARE(r.sim.game().nextMapIndex(), r.sim.game().findMap(QStringLiteral("omaha_beach")));

    // A map the server refuses: three sends, a reconnect between each, then the banner.
    r.commands.clear();
    r.choose(row("atlantis"));
    r.button(2)->click();
    QVERIFY(r.waitForBanner(QStringLiteral("Unable to Set")));
    QCOMPARE(r.line(1), QStringLiteral("Next Map"));
    QCOMPARE(r.commands, QStringList(3, QStringLiteral("admin.setNextLevel atlantis")));
    r.endBanner();

    // An invalid current index and no selection count as nothing chosen. This banner splits its
    // text as "Choose a" and "Map", unlike Change's.
    r.choose(-1);
    r.maps->lstMaps()->clearSelection();
    r.button(2)->click();
    QVERIFY(r.waitForBanner(QStringLiteral("Choose a")));
    QCOMPARE(r.line(1), QStringLiteral("Map"));
    r.endBanner();
}

void TestMaps::setNextRefusesANameThatIsNotPlain() {
    Rig &r = *m_rig;
    r.context->mapList()->setNextMark(row("el_alamein"), true);
    // The semicolon makes the name not plain, so it is refused before anything is sent.
    r.choose(row("wake;admin.clearbanlist"));
    r.button(2)->click();
    QVERIFY(r.waitForBanner(QStringLiteral("Map Name Not Sent")));
    QCOMPARE(r.line(1), QStringLiteral("Only Letters, Digits, _ - ."));
    QVERIFY(r.commands.isEmpty());
    // Nothing was sent, so the next map is still the one marked.
    QCOMPARE(r.markedRows(), QStringList{"el_alamein <== Next"});
    QVERIFY(r.logLines().isEmpty());
    r.endBanner();
}

void TestMaps::setNextFailureLeavesNoMark() {
    Rig &r = *m_rig;
    // Wake is marked before the failure, so the test can see the old mark removed as well as no
    // new one added.
    r.context->mapList()->setNextMark(row("wake"), true);
    QVERIFY(r.stopServer());
    r.choose(row("berlin"));
    r.button(2)->click();
    QVERIFY(r.waitForBanner(QStringLiteral("Unable to Set")));
    // A failed set next leaves no row marked at all.
    QCOMPARE(r.markedRows(), QStringList{});
    QVERIFY(r.logLines().isEmpty());
    r.endBanner();
}

void TestMaps::restart() {
    Rig &r = *m_rig;
    ServerStatus status;
    // The restart banner's second line is this status map name, as given, and not the name from
    // the list.
    status.MapName = QStringLiteral("El Alamein");
    r.context->setServerStatus(status);
    const quint64 loads = r.sim.game().mapLoads();
    r.button(1)->click();
    QVERIFY(r.waitForBanner(QStringLiteral("Restarting ")));
    QCOMPARE(r.line(1), QStringLiteral("El Alamein"));
    QCOMPARE(r.commands, QStringList{"admin.RestartMap"});
    // mapLoads counts the server's map loads, so one restart adds exactly one.
    QCOMPARE(r.sim.game().mapLoads(), loads + 1);
    QCOMPARE(r.logLines(), QStringList{"> admin.RestartMap"});
    r.endBanner();

    QVERIFY(r.stopServer());
    r.button(1)->click();
    QVERIFY(r.waitForBanner(QStringLiteral("Unable to")));
    QCOMPARE(r.line(1), QStringLiteral("Restart"));
    // The failed restart adds no log line, and the count stays at the one line from the first
    // restart.
    QCOMPARE(r.logLines().size(), qsizetype(1));
    r.endBanner();
}

void TestMaps::commandAfterMapChangeReconnects() {
    Rig &r = *m_rig;
    // The practice server must be set to drop the console on a map change, or this test checks
    // nothing.
    QVERIFY(r.sim.config().dropConsoleOnMapChange);
    r.choose(row("wake"));
    r.button(0)->click();
    QVERIFY(r.waitForBanner(QStringLiteral("Changing to ")));
    // The server closes the console once its reply is out.
    QVERIFY(QTest::qWaitFor([&] { return r.sim.loggedInCount() == 0; }, kWaitMs));
    r.endBanner();

    r.choose(row("stalingrad"));
    r.button(2)->click();
    // Set Next turning off is the sign that stalingrad got the mark, which happens only on
    // success.
    QVERIFY(QTest::qWaitFor([&] { return !r.button(2)->isEnabled(); }, kWaitMs));
    QVERIFY(!r.bannerUp());
    QCOMPARE(r.sim.game().nextMapIndex(), r.sim.game().findMap(QStringLiteral("stalingrad")));
    // Exactly one login on the server shows the session reconnected once for the command.
    QCOMPARE(r.sim.loggedInCount(), 1);

    // And the console panel's next message goes through too.
    r.button(1)->click();
    QVERIFY(r.waitForBanner(QStringLiteral("Restarting ")));
    r.endBanner();
    // waitFor below blocks until the handler ends, and the Message Sent banner would otherwise
    // wait on a fake clock nobody moves.
    r.clock.setAutoAdvance(true);
    r.admin->consoleInput()->setText(QStringLiteral("after the restart"));
    QCoro::waitFor(r.panel->txtConsole_KeyDown(1, ConsolePanel::KeyEnter));
    QCOMPARE(r.sim.game().chatLog().value(0), QStringLiteral("after the restart"));
}

void TestMaps::mapChangeInStatusMarksNext() {
    Rig &r = *m_rig;
    ServerStatus status;
    status.MapName = QStringLiteral("El Alamein");
    status.MaxPlayers = 32;
    // With El Alamein running, the row after el_alamein, wake, gets the mark.
    r.display->ShowEmptyServer(status);
    QCOMPARE(r.markedRows(), QStringList{"wake <== Next"});
    status.MapName = QStringLiteral("Guadalcanal");
    // The mark moves to the row after Guadalcanal, atlantis, and wake loses it, so only one row is
    // ever marked.
    r.display->ShowEmptyServer(status);
    // The map list's last real map is followed by the two test entries.
    QCOMPARE(r.markedRows(), QStringList{"atlantis <== Next"});
}

void TestMaps::pauseToggle() {
    Rig &r = *m_rig;
    r.pause->click();
    // The server's state and the button's color are checked separately, since each follows the
    // click in its own time.
    QVERIFY(QTest::qWaitFor([&] { return r.sim.game().paused(); }, kWaitMs));
    QVERIFY(QTest::qWaitFor(
        [&] { return r.pause->hoverTextColor() == colorFromBgr(MapControls::PausedHoverColor); },
        kWaitMs));
    QVERIFY(r.pause->isChecked());

    r.pause->click();
    QVERIFY(QTest::qWaitFor(
        [&] { return r.pause->hoverTextColor() == colorFromBgr(MapControls::RunningHoverColor); },
        kWaitMs));
    QVERIFY(!r.sim.game().paused());
    QVERIFY(!r.pause->isChecked());

    // Not taken: the button goes back to what the game is, with no banner.
    QVERIFY(r.stopServer());
    // With the server gone, the toggle fails and the button returns to unchecked with the running
    // color and no banner.
    r.pause->click();
    QVERIFY(QTest::qWaitFor([&] { return !r.pause->isChecked(); }, kWaitMs));
    QCOMPARE(r.pause->hoverTextColor(), colorFromBgr(MapControls::RunningHoverColor));
    QVERIFY(!r.bannerUp());
}

void TestMaps::consoleEnterAndUp() {
    Rig &r = *m_rig;
    QLineEdit *input = r.admin->consoleInput();
    // Enter on an empty box sends nothing. The one-millisecond wait gives any handler a chance to
    // run before the checks.
    QTest::keyClick(input, Qt::Key_Return);
    QTest::qWait(1);
    QVERIFY(r.commands.isEmpty());
    QCOMPARE(r.panel->LastConsoleMessage(), QString());

    const QString text = QStringLiteral("say \"hi\" now");
    input->setText(text);
    QTest::keyClick(input, Qt::Key_Return);
    QVERIFY(r.waitForBanner(QStringLiteral("Message Sent")));
    QCOMPARE(r.line(1), QString());
    QCOMPARE(input->text(), QString());
    QCOMPARE(r.logLines(), QStringList{"> game.sayall \"say \"hi\" now\""});
    // The server's chat log has each double quote as two single quotes, while the log line keeps
    // the text as typed.
    QCOMPARE(r.sim.game().chatLog(), QStringList{"say ''hi'' now"});
    r.endBanner();

    // Up puts the last sent message back with the cursor at its end.
    QTest::keyClick(input, Qt::Key_Up);
    QCOMPARE(input->text(), text);
    QCOMPARE(input->cursorPosition(), int(text.size()));
    // An empty box still sends nothing and keeps the last message.
    input->clear();
    QCoro::waitFor(r.panel->txtConsole_KeyDown(1, ConsolePanel::KeyEnter));
    QCOMPARE(r.panel->LastConsoleMessage(), text);
    QCOMPARE(r.sim.game().chatLog().size(), qsizetype(1));
}

void TestMaps::consoleLongTextIsOneLine() {
    Rig &r = *m_rig;
    // "abcde " repeated 21 times is 126 characters, and left(124) keeps 124. The extra "xyz" is
    // cut by the input box.
    const QString text = QStringLiteral("abcde ").repeated(21).left(124);
    r.admin->consoleInput()->setText(text + QStringLiteral("xyz"));
    QCOMPARE(r.admin->consoleInput()->text(), text); // the box's limit
    QTest::keyClick(r.admin->consoleInput(), Qt::Key_Return);
    QVERIFY(r.waitForBanner(QStringLiteral("Message Sent")));
    // One message gives two commands at the server, while the log keeps a single line with the
    // whole text.
    QCOMPARE(r.commands.size(), qsizetype(2));
    QCOMPARE(r.logLines(), QStringList{"> game.sayall \"" + text + "\""});
    r.endBanner();
}

void TestMaps::consoleFailure() {
    Rig &r = *m_rig;
    QVERIFY(r.stopServer());
    r.admin->consoleInput()->setText(QStringLiteral("anyone?"));
    QTest::keyClick(r.admin->consoleInput(), Qt::Key_Return);
    QVERIFY(r.waitForBanner(QStringLiteral("Unable to")));
    QCOMPARE(r.line(1), QStringLiteral("Send Message"));
    // The log line follows once the banner is gone.
    QVERIFY(r.logLines().isEmpty());
    r.endBanner();
    QVERIFY(QTest::qWaitFor([&] { return !r.logLines().isEmpty(); }, kWaitMs));
    // The failed text stays in the box and as the last message, so Up or Enter can send it again.
    QCOMPARE(r.logLines(), QStringList{"Error: Unable to broadcase message."});
    QCOMPARE(r.admin->consoleInput()->text(), QStringLiteral("anyone?"));
    QCOMPARE(r.panel->LastConsoleMessage(), QStringLiteral("anyone?"));
}

void TestMaps::consoleFocusHint() {
    Rig &r = *m_rig;
    ServerStatus status;
    status.MapName = QStringLiteral("wake");
    // An empty-server update on wake puts a notice in the banner, which the focus events then have
    // to replace.
    r.display->ShowEmptyServer(status);
    QVERIFY(r.bannerUp());
    // Both the log and the input box show the same hint. The casts give the initializer list a
    // single element type.
    for (QWidget *box : {static_cast<QWidget *>(r.admin->consoleLog()),
                         static_cast<QWidget *>(r.admin->consoleInput())}) {
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(box, &in);
        QVERIFY(!r.bannerUp());
        QVERIFY(!r.banner->lblMsg(0)->isPulsing());
        QVERIFY(r.banner->lblInfo()->isVisible());
        QCOMPARE(r.banner->lblInfo()->text(), QStringLiteral("Broadcast a Message to the Server"));
        QVERIFY(r.banner->hasBackground(ImageList::Banner));
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(box, &out);
        QVERIFY(r.banner->lblInfo()->isHidden());
        QCOMPARE(r.banner->lblInfo()->text(), QStringLiteral("Broadcast a Message to the Server"));
        // The notice is put back before the next box, so each pass starts with the banner up.
        r.display->ShowEmptyServer(status);
    }
    // The notice comes back with the next display update.
    QVERIFY(r.bannerUp());
}

namespace {

// The order matters: the value picks the button index at the click and the command in the list
// below, and Pause is 3 for admin.togglegamepause.
enum class MapAct { Change, Restart, SetNext, Pause };
enum class Trouble { CutAfterRun, SilentAfterRun, ClosedBefore, ClosedOnArrival };

} // namespace

void TestMaps::outcomesWhenRepliesAreLost_data() {
    QTest::addColumn<int>("act");
    QTest::addColumn<int>("trouble");
    QTest::addColumn<QStringList>("banner"); // empty: none
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("ran");
    const QStringList changing{"Changing to ", "wake"};
    const QStringList setNextLog{"> admin.SetNextLevel omaha_beach"};
    const QStringList restartUnknown{"Restart Sent", "No reply"};
    const QStringList pauseUnknown{"Pause Sent", "No reply"};
    struct Case {
        const char *name;
        MapAct act;
        Trouble trouble;
        QStringList banner;
        QStringList log;
        bool ran;
    };
    // Banner and log give what the user sees, and ran says whether the server carried out the
    // command.
    const Case cases[] = {
        // The status, asked again after the command, shows the map it loaded.
        {"change, reply cut after it ran",
         MapAct::Change,
         Trouble::CutAfterRun,
         changing,
         {},
         true},
        {"change, no reply after it ran",
         MapAct::Change,
         Trouble::SilentAfterRun,
         changing,
         {},
         true},
        {"change, closed before it was written",
         MapAct::Change,
         Trouble::ClosedBefore,
         changing,
         {},
         true},
        {"change, closed as it arrived",
         MapAct::Change,
         Trouble::ClosedOnArrival,
         {"Map Change Sent", "No reply"},
         {},
         false},
        // The running map stays the same: nothing tells a restart.
        {"restart, reply cut after it ran",
         MapAct::Restart,
         Trouble::CutAfterRun,
         restartUnknown,
         {"> No reply to admin.RestartMap"},
         true},
        {"restart, closed before it was written",
         MapAct::Restart,
         Trouble::ClosedBefore,
         {"Restarting ", "berlin"},
         {"> admin.RestartMap"},
         true},
        // The next map reads back.
        {"set next, reply cut after it ran",
         MapAct::SetNext,
         Trouble::CutAfterRun,
         {},
         setNextLog,
         true},
        {"set next, no reply after it ran",
         MapAct::SetNext,
         Trouble::SilentAfterRun,
         {},
         setNextLog,
         true},
        {"set next, closed before it was written",
         MapAct::SetNext,
         Trouble::ClosedBefore,
         {},
         setNextLog,
         true},
        {"set next, closed as it arrived",
         MapAct::SetNext,
         Trouble::ClosedOnArrival,
         {"Unable to Set", "Next Map"},
         {},
         false},
        // A toggle cannot be checked and is never sent twice.
        {"pause, reply cut after it ran",
         MapAct::Pause,
         Trouble::CutAfterRun,
         pauseUnknown,
         {},
         true},
        {"pause, no reply after it ran",
         MapAct::Pause,
         Trouble::SilentAfterRun,
         pauseUnknown,
         {},
         true},
        {"pause, closed before it was written", MapAct::Pause, Trouble::ClosedBefore, {}, {}, true},
        {"pause, closed as it arrived",
         MapAct::Pause,
         Trouble::ClosedOnArrival,
         pauseUnknown,
         {},
         false},
    };
    // Enum values go into int columns, as in the rows above.
    for (const Case &c : cases)
        QTest::newRow(c.name) << int(c.act) << int(c.trouble) << c.banner << c.log << c.ran;
}

void TestMaps::outcomesWhenRepliesAreLost() {
    QFETCH(int, act);
    QFETCH(int, trouble);
    QFETCH(QStringList, banner);
    QFETCH(QStringList, log);
    QFETCH(bool, ran);
    Rig &r = *m_rig;
    ServerStatus status;
    status.MapName = QStringLiteral("berlin");
    // Berlin is the running map in the status, so the restart banner's second line is berlin.
    r.context->setServerStatus(status);
    // The status cycles the window runs after Change or Restart, reduced to their result.
    QObject::connect(r.controls, &MapControls::mapCommandSent, r.controls, [&r] {
        ServerStatus now;
        now.MapName = r.sim.game().currentMap().name;
        r.context->setServerStatus(now);
    });
    const quint64 loads = r.sim.game().mapLoads();
    // Indexed by act in MapAct order: 0 change, 1 restart, 2 set next, 3 pause.
    const QString command =
        QStringList{"admin.changemap wake", "admin.RestartMap", "admin.setNextLevel omaha_beach",
                    "admin.togglegamepause"}[act];
    switch (Trouble(trouble)) {
    case Trouble::CutAfterRun:
        r.sim.loseNextReply(SimReplyLoss::Cut, command);
        break;
    case Trouble::SilentAfterRun:
        r.sim.loseNextReply(SimReplyLoss::Silent, command);
        break;
    case Trouble::ClosedOnArrival:
        r.sim.loseNextReply(SimReplyLoss::CloseFirst, command);
        break;
    // The connection is dropped before the click, and the session must have seen it close so the
    // command goes out on a new connection.
    case Trouble::ClosedBefore:
        r.sim.dropConnections();
        QVERIFY(QTest::qWaitFor([&] { return !r.context->BfCon()->isConnected(); }, kWaitMs));
        break;
    }
    if (MapAct(act) == MapAct::Change)
        r.choose(row("wake"));
    if (MapAct(act) == MapAct::SetNext)
        r.choose(row("omaha_beach"));
    if (MapAct(act) == MapAct::Pause)
        r.pause->click();
    else
        r.button(act)->click();

    // A case is settled when its banner is up, else when the log matches, else (pause closed
    // before) when the button shows the paused color.
    const auto settled = [&] {
        if (!banner.isEmpty())
            return r.bannerUp();
        if (!log.isEmpty())
            return r.logLines() == log;
        return r.pause->hoverTextColor() == colorFromBgr(MapControls::PausedHoverColor);
    };
    // Up to 20 rounds. Each waits 300 ms of real time and then moves the fake clock 1 s, so
    // handlers waiting on clock timeouts can reach their end.
    for (int second = 0; second < 20 && !settled(); ++second) {
        if (!QTest::qWaitFor(settled, 300))
            r.clock.advance(1000);
    }
    QVERIFY(settled());
    if (!banner.isEmpty()) {
        QCOMPARE(r.line(0), banner[0]);
        QCOMPARE(r.line(1), banner[1]);
    }
    QCOMPARE(r.logLines(), log);
    // A lost reply is never followed by a second send. A command closed on arrival never reaches
    // the recorder, so its count is 0.
    QCOMPARE(r.commands.count(command), ran ? 1 : 0);
    switch (MapAct(act)) {
    case MapAct::Change:
        // The server's own state must agree with ran in every case, whatever the banner said.
        QCOMPARE(r.sim.game().currentMap().name == QLatin1String("wake"), ran);
        break;
    case MapAct::Restart:
        QCOMPARE(r.sim.game().mapLoads(), loads + (ran ? 1 : 0));
        break;
    case MapAct::SetNext:
        QCOMPARE(r.sim.game().nextMapIndex() == r.sim.game().findMap(QStringLiteral("omaha_beach")),
                 ran);
        QCOMPARE(r.markedRows(), ran ? QStringList{"omaha_beach <== Next"} : QStringList());
        break;
    case MapAct::Pause:
        QCOMPARE(r.sim.game().paused(), ran);
        // The button keeps the click unless the server certainly did not take it.
        QVERIFY(r.pause->isChecked());
        break;
    }
    r.endBanner();
}

QTEST_MAIN(TestMaps)
#include "tst_maps.moc"
