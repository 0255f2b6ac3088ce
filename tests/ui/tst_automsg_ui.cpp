// The auto-message window frmAutoMsg and its schedule: built with a server context and no
// main window for the editing rules (duplicates, the line-count preview, the cycle box,
// Del, Clear ALL, Done, the close box); against the practice server in this process for
// the turn of the messages in its chat log; and inside the main window for the Auto
// Messages button and a server switch on the Options tab.

#include "automsg/automessages.h"
#include "automsg/automsgfile.h"
#include "automsg/scheduler.h"
#include "console/bfcp.h"
#include "profiles/profile.h"
#include "server/servercontext.h"
#include "support/fakeclock.h"
#include "support/fakedialogs.h"
#include "support/practice.h"
#include "support/profilefixtures.h"
#include "support/windowenvironment.h"
#include "ui/actionbutton.h"
#include "ui/application.h"
#include "ui/automsgwindow.h"
#include "ui/optionstab.h"
#include "util/clocktimer.h"
#include "util/consolelog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using namespace ProfileFixtures;

namespace {

// The loopback address the session is aimed at when it talks to the practice server.
const QHostAddress kHost(QStringLiteral("127.0.0.47"));

// Catches every line the server context writes to its console log, so the failure tests can
// compare the exact log text.
struct RecordingLog final : ConsoleLog {
    QStringList lines;
    void appendLine(const QString &line) override { lines << line; }
};

// The window with everything it needs and no main window.
struct Rig {
    // A private folder holds the Office profile and its message file; the clock starts at 10000
    // and moves only when a test advances it.
    QTemporaryDir dir;
    FakeClock clock{10000};
    FakeDialogs dialogs;
    Environment env;
    ActiveSettings settings;
    RecordingLog log;
    std::unique_ptr<ServerContext> context;
    std::unique_ptr<Profile> profile;
    std::unique_ptr<AutoMessages> list;
    std::unique_ptr<AutoMsgScheduler> scheduler;
    std::unique_ptr<frmAutoMsg> window;

    // Writes Office.cfg and an Office.varn holding the given messages before the message list and
    // window exist, then opens the window on "Office", so each test starts from that file.
    explicit Rig(const QStringList &messages = {}) {
        env.clock = &clock;
        env.dialogs = &dialogs;
        env.programFolder = dir.path();
        context = std::make_unique<ServerContext>(env, settings);
        context->setConsoleLog(&log);
        profile = std::make_unique<Profile>(settings, &dialogs, dir.path());
        QVERIFY(profile->SaveProfile("Office.cfg", false));
        QVERIFY(AutoMsgFile::save(path("Office.varn"), messages).isEmpty());
        list = std::make_unique<AutoMessages>(env);
        scheduler = std::make_unique<AutoMsgScheduler>(*context, *list);
        window = std::make_unique<frmAutoMsg>(nullptr, *context, *profile, *list, *scheduler);
        window->open("Office");
    }
    // The window goes first, then the scheduler: the window was built on references to the
    // scheduler, list, profile and context, and the scheduler on the context and list.
    ~Rig() {
        window.reset();
        scheduler.reset();
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    // Box 0 is the message text and box 2 the cycle time in minutes.
    QLineEdit *message() const { return window->txtAutoMsg(0); }
    QLineEdit *cycle() const { return window->txtAutoMsg(2); }
    // Button indices follow the captions: 0 Add, 1 Del, 2 Clear ALL, 3 Done, 4 Change.
    void click(int button) const { window->cmdAddDel_Click(button); }
    // Advances the clock one scheduler minute per step, n steps in all, rather than by n minutes
    // at once.
    void minutes(int n) {
        for (int i = 0; i < n; ++i)
            clock.advance(AutoMsgScheduler::kMinuteMs);
    }
};

} // namespace

class TestAutoMsgUi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Application::prepare(); }

    void controlsAsDesigned();
    void addAndDuplicates_data();
    void addAndDuplicates();
    void preview_data();
    void preview();
    void cycleBox_data();
    void cycleBox();
    void cycleKeys();
    void changeReplacesTheClickedEntry();
    void delAndClearAllResetTheCounters();
    void doneStoresListAndProfile();
    void closeBoxKeepsTheFile();
    void check1FollowsTheBox();

    void practiceServerGetsTheTurn();
    void failedMessageIsLoggedAndTheTurnGoesOn_data();
    void failedMessageIsLoggedAndTheTurnGoesOn();

    void mainWindowButtonAndServerSwitch();
};

// Change stays disabled until an entry is clicked; the cycle box starts at 10 and takes two
// characters, the message box takes 126, and the scheduler's timer beats once a minute.
void TestAutoMsgUi::controlsAsDesigned() {
    Rig rig;
    QCOMPARE(rig.window->windowTitle(), QString("Office - Auto Messages"));
    QVERIFY(rig.window->isModal());
    const QStringList captions = {"Add", "Del", "Clear ALL", "Done", "Change"};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(rig.window->cmdAddDel(i)->text(), captions[i]);
        QCOMPARE(rig.window->cmdAddDel(i)->objectName(), QString("cmdAddDel_%1").arg(i));
    }
    QVERIFY(!rig.window->cmdAddDel(4)->isEnabled());
    QCOMPARE(rig.window->lblLines(1)->text(),
             QString("This message will display on the Server as:"));
    QCOMPARE(rig.window->lblLines(2)->text(), QString("Enable Auto Messages"));
    QCOMPARE(rig.window->Check1()->accessibleName(), rig.window->lblLines(2)->text());
    QCOMPARE(rig.window->findChild<QLabel *>("label1_16")->text(), QString("Cycle Time:"));
    QCOMPARE(rig.cycle()->accessibleName(), QString("Cycle Time"));
    QCOMPARE(rig.cycle()->text(), QString("10"));
    QCOMPARE(rig.cycle()->maxLength(), 2);
    QCOMPARE(rig.cycle()->toolTip(), QString("The minimum amount of minutes between messages."));
    QCOMPARE(rig.message()->maxLength(), 126);
    QCOMPARE(rig.window->lstAutoMsg()->objectName(), QString("lstAutoMsg"));
    QCOMPARE(rig.scheduler->tmrMSG()->interval(), 60000);
}

// The list already holds "Welcome to the server": only the exact same text is refused with a box,
// a change of letter case is added, and an empty box is neither added nor refused.
void TestAutoMsgUi::addAndDuplicates_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("added");
    QTest::addColumn<bool>("refused");
    QTest::newRow("new") << "Visit our forum" << true << false;
    QTest::newRow("other letter case") << "welcome to the server" << true << false;
    QTest::newRow("same text") << "Welcome to the server" << false << true;
    QTest::newRow("empty box") << "" << false << false;
}

void TestAutoMsgUi::addAndDuplicates() {
    QFETCH(QString, text);
    QFETCH(bool, added);
    QFETCH(bool, refused);
    Rig rig({"Welcome to the server"});
    rig.message()->setText(text);
    // DuplicateMsg is asked before Add, on the text in the box; the box is cleared only when the
    // text went into the list.
    QCOMPARE(rig.window->DuplicateMsg(), refused);
    rig.click(0);
    QCOMPARE(rig.list->count(), added ? 2 : 1);
    QCOMPARE(rig.message()->text(), added ? QString() : text);
    QCOMPARE(rig.dialogs.messages.size(), refused ? 1 : 0);
    if (refused) {
        QCOMPARE(rig.dialogs.messages[0].text, QString("Duplicate Message."));
        QCOMPARE(rig.dialogs.messages[0].title, QString("VARN Error"));
    }
    // Add stores nothing: the file keeps the one message.
    QCOMPARE(AutoMsgFile::load(rig.path("Office.varn")), QStringList{"Welcome to the server"});
}

// 62 characters fit on one line and show white; 63 need two and show yellow. A trailing " -
// [12:00]" is left out of the text put back in the box.
void TestAutoMsgUi::preview_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QColor>("color");
    const QString s62 = QString("x").repeated(62);
    const QString s63 = QString("x").repeated(63);
    QTest::newRow("62") << s62 << s62 << "1 Line" << QColor(Qt::white);
    QTest::newRow("63") << s63 << s63 << "2 Lines" << QColor(Qt::yellow);
    QTest::newRow("time mark dropped") << "Rules at the forum - [12:00]"
                                       << "Rules at the forum"
                                       << "1 Line" << QColor(Qt::white);
}

void TestAutoMsgUi::preview() {
    QFETCH(QString, entry);
    QFETCH(QString, shown);
    QFETCH(QString, lines);
    QFETCH(QColor, color);
    // The entry sits at row 1 after "first", so clicking it must leave iLineHolder at 1; the
    // line-count label stays hidden until that click.
    Rig rig({"first", entry});
    QVERIFY(rig.window->lblLines(0)->isHidden());
    rig.window->lstAutoMsg_Click(1);
    QCOMPARE(rig.message()->text(), shown);
    QCOMPARE(rig.window->lblLines(0)->text(), lines);
    QCOMPARE(rig.window->lblLines(0)->palette().color(QPalette::WindowText), color);
    QVERIFY(!rig.window->lblLines(0)->isHidden());
    QVERIFY(!rig.window->lblLines(1)->isHidden());
    QVERIFY(rig.window->cmdAddDel(4)->isEnabled());
    QCOMPARE(rig.window->iLineHolder(), 1);
}

// Accepted values run from 5 to 99: 4 and 0 fall below, and an empty box is refused as well.
void TestAutoMsgUi::cycleBox_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("4") << "4" << false;
    QTest::newRow("5") << "5" << true;
    QTest::newRow("99") << "99" << true;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("empty") << "" << false;
}

void TestAutoMsgUi::cycleBox() {
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    Rig rig;
    // The focus call comes before the typing; a refused value puts "10" back in the box and raises
    // one information box.
    rig.window->txtAutoMsg_GotFocus(2);
    rig.cycle()->setText(typed);
    bool cancel = false;
    rig.window->txtAutoMsg_Validate(2, cancel);
    QCOMPARE(cancel, !accepted);
    QCOMPARE(rig.cycle()->text(), accepted ? typed : QString("10"));
    QCOMPARE(rig.dialogs.messages.size(), accepted ? 0 : 1);
    if (!accepted) {
        QCOMPARE(rig.dialogs.messages[0].text,
                 QString("Please enter a number between 5 and 99 minutes."));
        QCOMPARE(rig.dialogs.messages[0].title, QString("Cycle Time Invalid Entry"));
        QCOMPARE(rig.dialogs.messages[0].icon, Dialogs::Icon::Information);
    }

    // Done takes what the box holds then, and stores it in the profile.
    rig.click(3);
    // What Done stores: the typed number when it was accepted, else 10; for "4" the settings get
    // 10 and the profile "10".
    const qint16 expected = accepted ? qint16(typed.toInt()) : qint16(10);
    QCOMPARE(rig.settings.CycleMinutes, expected);
    QCOMPARE(rig.profile->fields().cycleText, QString::number(expected));
    QVERIFY(rig.window->AutoMsgDone());
    // After Done the box is not checked again until the window opens next.
    rig.cycle()->setText("3");
    cancel = false;
    rig.window->txtAutoMsg_Validate(2, cancel);
    QVERIFY(!cancel);
}

void TestAutoMsgUi::cycleKeys() {
    Rig rig;
    rig.window->show();
    rig.cycle()->clear();
    // "a" and "-" are dropped with a beep each, giving two beeps and "12"; Backspace is not
    // refused.
    QTest::keyClicks(rig.cycle(), "1a-2");
    QCOMPARE(rig.cycle()->text(), QString("12"));
    QCOMPARE(rig.dialogs.beeps, 2);
    QTest::keyClick(rig.cycle(), Qt::Key_Backspace);
    QCOMPARE(rig.cycle()->text(), QString("1"));
    // Three digits do not fit: 100 cannot be typed.
    rig.cycle()->clear();
    // The box holds two characters, so the last "0" never goes in.
    QTest::keyClicks(rig.cycle(), "100");
    QCOMPARE(rig.cycle()->text(), QString("10"));
    // Enter never reaches the message.
    QTest::keyClicks(rig.message(), "hi");
    // Return in the message box neither adds the text nor clears it.
    QTest::keyClick(rig.message(), Qt::Key_Return);
    QCOMPARE(rig.message()->text(), QString("hi"));
    QCOMPARE(rig.list->count(), 0);
}

void TestAutoMsgUi::changeReplacesTheClickedEntry() {
    Rig rig({"one", "two", "three"});
    // Clicking row 1 picks it for Change; Change then writes the box's text over that row only,
    // empties the box and disables itself again.
    rig.window->lstAutoMsg_Click(1);
    rig.message()->setText("TWO");
    rig.click(4);
    QCOMPARE(rig.list->messages(), (QStringList{"one", "TWO", "three"}));
    QVERIFY(rig.message()->text().isEmpty());
    QVERIFY(!rig.window->cmdAddDel(4)->isEnabled());
    // An emptied box does not blank an entry.
    rig.window->lstAutoMsg_Click(0);
    // With the box emptied, Change leaves row 0 as it was.
    rig.message()->clear();
    rig.click(4);
    QCOMPARE(rig.list->messages(), (QStringList{"one", "TWO", "three"}));
}

void TestAutoMsgUi::delAndClearAllResetTheCounters() {
    Rig rig({"one", "two", "three"});
    // Enabled with a 5-minute cycle and no server behind the session, the message of minute 5
    // fails and logs one line; after 7 minutes the message counter is 1 and the minute counter 7 -
    // 5 = 2.
    rig.settings.AutoMsgEnabled = true;
    rig.settings.CycleMinutes = 5;
    rig.context->setState(ServerContext::SessionState::Monitoring);
    rig.minutes(7);
    // The message of minute 5 went to a server that is not there.
    QTRY_COMPARE(rig.log.lines.size(), 1);
    QCOMPARE(rig.scheduler->iMsgCounter(), qint16(1));
    QCOMPARE(rig.scheduler->iMinCounter(), qint16(2));

    // Del removes the selected entries, stores the list and starts the count again.
    QItemSelectionModel *selection = rig.window->lstAutoMsg()->selectionModel();
    // Rows 0 and 2 are selected together, so one Del removes both and leaves "two"; the draft in
    // the box goes as well.
    selection->select(rig.list->index(0), QItemSelectionModel::Select);
    selection->select(rig.list->index(2), QItemSelectionModel::Select);
    rig.message()->setText("draft");
    rig.click(1);
    QCOMPARE(rig.list->messages(), QStringList{"two"});
    QCOMPARE(AutoMsgFile::load(rig.path("Office.varn")), QStringList{"two"});
    QVERIFY(rig.message()->text().isEmpty());
    QCOMPARE(rig.scheduler->iMsgCounter(), qint16(0));
    QCOMPARE(rig.scheduler->iMinCounter(), qint16(0));

    rig.minutes(3);
    QCOMPARE(rig.scheduler->iMinCounter(), qint16(3));
    // Clear ALL asks first; No keeps everything.
    rig.dialogs.answers = {Dialogs::Answer::No};
    rig.click(2);
    QCOMPARE(rig.list->count(), 1);
    QCOMPARE(rig.scheduler->iMinCounter(), qint16(3));
    rig.click(2);
    QCOMPARE(rig.dialogs.messages.last().text, QString("Delete all AutoMessages?"));
    QCOMPARE(rig.dialogs.messages.last().title, QString("Confirm Delete"));
    QCOMPARE(rig.dialogs.messages.last().buttons, Dialogs::Buttons::YesNo);
    QCOMPARE(rig.list->count(), 0);
    QCOMPARE(rig.scheduler->iMinCounter(), qint16(0));
    // Clear ALL stores nothing.
    QCOMPARE(AutoMsgFile::load(rig.path("Office.varn")), QStringList{"two"});
}

void TestAutoMsgUi::doneStoresListAndProfile() {
    Rig rig({"one"});
    rig.window->show();
    // The comma stays inside one entry through the file.
    rig.message()->setText("two, with a comma");
    rig.click(0);
    rig.cycle()->setText("7");
    rig.window->Check1()->setChecked(true);
    // Done hides the window and writes the list, the cycle time and the switch; a fresh Profile
    // reading Office.cfg then sees the same fields.
    rig.click(3);
    QVERIFY(rig.window->isHidden());
    QCOMPARE(AutoMsgFile::load(rig.path("Office.varn")), (QStringList{"one", "two, with a comma"}));
    QCOMPARE(rig.settings.CycleMinutes, qint16(7));
    QVERIFY(rig.settings.AutoMsgEnabled);
    Profile stored(rig.settings, &rig.dialogs, rig.dir.path());
    QVERIFY(stored.LoadProfile("Office.cfg"));
    QCOMPARE(stored.fields().cycleText, QString("7"));
    QVERIFY(stored.fields().autoMsgChecked);
    // The message file is left readable and writable by its owner only.
    QCOMPARE(modeOf(rig.path("Office.varn")), 0600);
}

void TestAutoMsgUi::closeBoxKeepsTheFile() {
    Rig rig({"one", "two"});
    rig.window->show();
    // Clear ALL and Add change only the list in memory; closing with the close box reloads it from
    // the file and puts the cycle box and the settings back to 10.
    rig.click(2);
    rig.message()->setText("three");
    rig.click(0);
    rig.cycle()->setText("50");
    QCOMPARE(rig.list->messages(), QStringList{"three"});
    rig.window->close();
    // Nothing stored, and the turn goes on with what the file holds.
    QCOMPARE(AutoMsgFile::load(rig.path("Office.varn")), (QStringList{"one", "two"}));
    QCOMPARE(rig.list->messages(), (QStringList{"one", "two"}));
    QCOMPARE(rig.cycle()->text(), QString("10"));
    QCOMPARE(rig.settings.CycleMinutes, qint16(10));
}

void TestAutoMsgUi::check1FollowsTheBox() {
    Rig rig;
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    QCheckBox *check = rig.window->Check1();
    QVERIFY(!check->isChecked());
    // Pressed on the box and let go beside it: the box stays as it was, and so does the
    // switch.
    QTest::mousePress(check, Qt::LeftButton, {}, check->rect().center());
    QTest::mouseRelease(check, Qt::LeftButton, {}, check->rect().bottomRight() + QPoint(40, 40));
    QVERIFY(!check->isChecked());
    QVERIFY(!rig.settings.AutoMsgEnabled);
    // Each click flips the box, the settings switch and the profile field together.
    QTest::mouseClick(check, Qt::LeftButton, {}, check->rect().center());
    QVERIFY(check->isChecked());
    QVERIFY(rig.settings.AutoMsgEnabled);
    QVERIFY(rig.profile->fields().autoMsgChecked);
    QTest::mouseClick(check, Qt::LeftButton, {}, check->rect().center());
    QVERIFY(!rig.settings.AutoMsgEnabled);
    // The keyboard turns it over as well.
    check->setFocus();
    QTest::keyClick(check, Qt::Key_Space);
    QVERIFY(check->isChecked());
    QVERIFY(rig.settings.AutoMsgEnabled);
}

void TestAutoMsgUi::practiceServerGetsTheTurn() {
    // The session is opened on the practice server before auto messages are switched on.
    SimServer sim(Practice::config(4));
    Rig rig({"first, with a comma"});
    // The double quotes in the second message reach the chat log as pairs of single quotes.
    for (const QString &typed : {QString("second \"quoted\""), QString("third")}) {
        rig.message()->setText(typed);
        rig.click(0);
    }
    Practice::aim(*rig.context->BfCon(), kHost, 200ms);
    QVERIFY(Practice::open(sim, *rig.context->BfCon(), kHost));
    rig.settings.AutoMsgEnabled = true;
    rig.settings.CycleMinutes = 5;
    rig.context->setState(ServerContext::SessionState::Monitoring);

    const QStringList said = {"first, with a comma", "second ''quoted''", "third",
                              "first, with a comma"};
    // With a 5-minute cycle the k-th message goes at minute 5k, so after minute m the chat log
    // holds m / 5 messages: none at minute 4, one at 5, and four at 20, where the turn has come
    // round to the first again.
    for (int minute = 1; minute <= 20; ++minute) {
        rig.minutes(1);
        QTRY_COMPARE(sim.game().chatLog(), said.mid(0, minute / 5));
    }

    // Stop pauses the count; monitoring again takes it up where it was.
    rig.minutes(3);
    // Three minutes are counted first, so the minute counter stands at 3 when monitoring stops; 30
    // minutes later it is still 3.
    rig.context->setState(ServerContext::SessionState::NotConnected);
    QVERIFY(!rig.scheduler->tmrMSG()->isActive());
    rig.minutes(30);
    QCOMPARE(rig.scheduler->iMinCounter(), qint16(3));
    rig.context->setState(ServerContext::SessionState::Monitoring);
    // 3 + 2 makes the next 5 minutes, so the fifth message goes out, the second of the list; the
    // empty log shows none failed.
    rig.minutes(2);
    QTRY_COMPARE(sim.game().chatLog().size(), 5);
    QCOMPARE(sim.game().chatLog().last(), QString("second ''quoted''"));
    QVERIFY(rig.log.lines.isEmpty());
}

// Each row names the trouble, the expected log lines, how many times the first message reached the
// chat log and how many fresh log-ins the server saw.
void TestAutoMsgUi::failedMessageIsLoggedAndTheTurnGoesOn_data() {
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<int>("seen"); // how often the players saw the first message
    QTest::addColumn<int>("logins");
    // Written and unanswered: the players may have seen it, so it is not sent again.
    QTest::newRow("no reply after it ran")
        << "silent" << QStringList{"14:05 Auto message sent, no reply: one"} << 1 << 0;
    QTest::newRow("reply cut after it ran")
        << "cut" << QStringList{"14:05 Auto message sent, no reply: one"} << 1 << 0;
    // Certainly not written: it goes over a fresh log-in, once.
    QTest::newRow("closed before it was written") << "closed" << QStringList() << 1 << 1;
    QTest::newRow("closed, log-in refused")
        << "refused" << QStringList{"14:05 Auto message not sent: one"} << 0 << 1;
}

void TestAutoMsgUi::failedMessageIsLoggedAndTheTurnGoesOn() {
    QFETCH(QString, trouble);
    QFETCH(QStringList, log);
    QFETCH(int, seen);
    QFETCH(int, logins);
    SimServer sim(Practice::config(4));
    Rig rig({"one", "two"});
    BFCP *session = rig.context->BfCon();
    // The session is opened before any fault is set and before the log-in spy exists, so only
    // log-ins after the trouble are counted.
    Practice::aim(*session, kHost, 100ms);
    QVERIFY(Practice::open(sim, *session, kHost));
    QStringList commands;
    Practice::recordCommands(sim, commands);
    QSignalSpy loginSpy(&sim, &SimServer::loginAttempt);
    rig.settings.AutoMsgEnabled = true;
    rig.settings.CycleMinutes = 5;
    rig.context->setState(ServerContext::SessionState::Monitoring);
    SimFaults faults;
    faults.silentConsole = trouble == QLatin1String("silent");
    faults.refuseLogin = trouble == QLatin1String("refused");
    sim.setFaults(faults);
    if (trouble == QLatin1String("cut"))
        sim.loseNextReply(SimReplyLoss::Cut, QStringLiteral("game.sayall"));
    // For closed and refused the server drops the connection before the message is due, and the
    // test waits until the session sees it.
    if (trouble == QLatin1String("closed") || trouble == QLatin1String("refused")) {
        sim.dropConnections();
        QTRY_VERIFY(!session->isConnected());
    }
    QSignalSpy sent(rig.scheduler.get(), &AutoMsgScheduler::messageSent);

    rig.minutes(5);
    QTRY_COMPARE(sent.size(), 1);
    // The second signal argument is true exactly when no line was logged, which for "closed" means
    // the resend over the fresh log-in went through.
    QCOMPARE(sent[0], (QVariantList{"one", log.isEmpty()}));
    QCOMPARE(rig.log.lines, log);
    QCOMPARE(sim.game().chatLog(), QStringList(seen, "one"));
    QCOMPARE(commands.size(), seen);
    QCOMPARE(loginSpy.size(), logins);
    QCOMPARE(rig.dialogs.messages.size(), 0);
    // Nothing more until the next turn.
    rig.minutes(4);
    // The extra 50 ms of real time give any retry a chance to arrive before the command count is
    // checked again.
    QTest::qWait(50);
    QCOMPARE(commands.size(), seen);

    // With the faults cleared, minute 10 sends "two" normally and adds nothing to the log.
    sim.setFaults({});
    rig.minutes(1);
    QTRY_COMPARE(sent.size(), 2);
    QCOMPARE(sent[1], (QVariantList{"two", true}));
    QCOMPARE(sim.game().chatLog(), QStringList(seen, "one") << "two");
    QCOMPARE(rig.log.lines, log);
}

void TestAutoMsgUi::mainWindowButtonAndServerSwitch() {
    TestWindowEnvironment te;
    {
        // Two profiles are written with their own settings object inside this block: Alpha with
        // cycle 20 and the switch off, Beta with cycle 6 and the switch on.
        ActiveSettings settings;
        Profile writer(settings, &te.dialogs, te.env.programFolder);
        ProfileFields alpha = ProfileFields::defaults();
        alpha.cycleText = "20";
        writer.setFields(alpha);
        QVERIFY(writer.SaveProfile("Alpha.cfg", false));
        ProfileFields beta = ProfileFields::defaults();
        beta.autoMsgChecked = true;
        beta.cycleText = "6";
        writer.setFields(beta);
        QVERIFY(writer.SaveProfile("Beta.cfg", false));
    }
    const QString folder = te.env.programFolder;
    QVERIFY(AutoMsgFile::save(QDir(folder).filePath("Alpha.varn"), {"alpha"}).isEmpty());
    QVERIFY(AutoMsgFile::save(QDir(folder).filePath("Beta.varn"), {"beta 1", "beta 2"}).isEmpty());
    // The ini file names Alpha.cfg, and the window loads that profile and its messages first.
    QVERIFY(writeFile(QDir(folder).filePath("sentrel.ini"), "\"Alpha.cfg\"\r\n"));

    const auto window = te.loadWindow();
    QVERIFY(te.dialogs.messages.isEmpty());
    frmAutoMsg *autoMsg = window->autoMsgWindow();
    QVERIFY(autoMsg);
    QVERIFY(autoMsg->isHidden());
    QCOMPARE(window->autoMessages(), QStringList{"alpha"});
    QCOMPARE(autoMsg->txtAutoMsg(2)->text(), QString("20"));
    QVERIFY(!autoMsg->Check1()->isChecked());

    window->pressTab(form1::OptionsTabIndex);
    OptionsTab *options = window->optionsTab();
    QCOMPARE(options->Combo1()->itemText(1), QString("Beta"));
    // Choosing Beta brings its messages, cycle text and switch into the auto-message window and
    // the active settings.
    options->Combo1_Click(1);
    QCOMPARE(window->autoMessages(), (QStringList{"beta 1", "beta 2"}));
    QCOMPARE(autoMsg->txtAutoMsg(2)->text(), QString("6"));
    QVERIFY(autoMsg->Check1()->isChecked());
    QVERIFY(window->activeSettings().AutoMsgEnabled);
    QCOMPARE(window->activeSettings().CycleMinutes, qint16(6));

    // A new server brings its default message, without a "not found" box.
    te.dialogs.inputAnswers << QString("Gamma");
    // The new server's name comes from the scripted input answer "Gamma".
    options->cmdServer_Click(0);
    QCOMPARE(window->autoMessages(), AutoMsgFile::defaultMessages());
    QVERIFY(te.dialogs.messages.isEmpty());
    // Switching back to Beta before the button is pressed, so the window opens on Beta's two
    // messages.
    options->Combo1_Click(1);
    QCOMPARE(window->profileList().selectedName(), QString("Beta"));

    QVERIFY(options->cmdAutoMsg()->isEnabled());
    options->cmdAutoMsg()->click();
    QVERIFY(autoMsg->isVisible());
    QCOMPARE(autoMsg->windowTitle(), QString("Beta - Auto Messages"));
    QCOMPARE(autoMsg->lstAutoMsg()->model()->rowCount(), 2);
    // Only the new server's unsaved fields were asked about, never a missing file.
    for (const FakeDialogs::Message &box : te.dialogs.messages)
        QVERIFY2(box.text.contains("Gamma settings"), qPrintable(box.text));
}

QTEST_MAIN(TestAutoMsgUi)
#include "tst_automsg_ui.moc"
