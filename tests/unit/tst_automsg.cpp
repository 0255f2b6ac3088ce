// Auto messages without widgets: the turn the schedule takes minute by minute, the
// message file of a server (created when missing, an unreadable one kept aside, saved at
// once and for its owner only), the default message while the maker's address is a
// placeholder, and the minute timer on a clock moved by hand.

#include "automsg/automessages.h"
#include "automsg/automsgfile.h"
#include "automsg/schedule.h"
#include "storage/storedfile.h"
#include "support/fakeclock.h"
#include "support/fakedialogs.h"
#include "support/profilefixtures.h"
#include "util/clocktimer.h"
#include "util/environment.h"
#include "util/links.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ProfileFixtures;

namespace {

using Sends = QList<QPair<int, int>>; // minute, 0-based position

// Holds a temporary program folder, fake dialogs and the Environment that an AutoMessages list is
// built over; dir, dialogs and env are declared before list, so they exist when list's initialiser
// calls makeEnv.
struct FileFixture {
    QTemporaryDir dir;
    FakeDialogs dialogs;
    Environment env;
    AutoMessages list;
    FileFixture() : list(makeEnv()) {}
    // Fills the member env and returns it by value, so a test can build a second AutoMessages from
    // f.env over the same folder and dialogs.
    Environment makeEnv() {
        env.dialogs = &dialogs;
        env.programFolder = dir.path();
        return env;
    }
    QString path(const QString &name) const { return dir.filePath(name); }
};

} // namespace

class TestAutoMsg : public QObject {
    Q_OBJECT
private slots:
    void schedule_data();
    void schedule();
    void cycleLoweredFiresAtNextMinute();
    void listShorterThanCounterStartsAgain();

    void roundTrip();
    void notFoundCreatesTheDefault();
    void unreadableFileIsKeptAside_data();
    void unreadableFileIsKeptAside();
    void emptyListSavesAndReloadsQuietly();
    void saveIsOwnerOnlyAndRefusesPaths();
    void defaultMessageNamesNoPlaceholder();
    void placeholderAddresses_data();
    void placeholderAddresses();

    void timerFollowsTheClock();
};

void TestAutoMsg::schedule_data() {
    // Columns: the list length, whether sending is on, the cycle in minutes, how many one-minute
    // ticks to run, and the expected (minute, position) sends.
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("cycle");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<Sends>("sends");
    // Three messages every five minutes give one send per cycle, with positions 0, 1, 2 and then
    // back to 0 at minute 20.
    QTest::newRow("three messages every 5")
        << 3 << true << 5 << 20 << Sends{{5, 0}, {10, 1}, {15, 2}, {20, 0}};
    QTest::newRow("one message every 5") << 1 << true << 5 << 15 << Sends{{5, 0}, {10, 0}, {15, 0}};
    // A cycle of 99 minutes with two messages needs 198 ticks for both to go out.
    QTest::newRow("99 minutes") << 2 << true << 99 << 198 << Sends{{99, 0}, {198, 1}};
    // With sending switched off or an empty list, no tick sends anything.
    QTest::newRow("switched off") << 3 << false << 5 << 20 << Sends{};
    QTest::newRow("empty list") << 0 << true << 5 << 20 << Sends{};
    // A profile edited by hand counts as the nearest cycle the window accepts.
    QTest::newRow("cycle 0 counts as 5") << 2 << true << 0 << 10 << Sends{{5, 0}, {10, 1}};
    QTest::newRow("cycle 500 counts as 99") << 1 << true << 500 << 99 << Sends{{99, 0}};
}

// Calls tick once for each simulated minute from 1 to minutes and records the minute and position
// of every tick that returns a value.
void TestAutoMsg::schedule() {
    QFETCH(int, entries);
    QFETCH(bool, enabled);
    QFETCH(int, cycle);
    QFETCH(int, minutes);
    QFETCH(Sends, sends);
    AutoMsgSchedule s;
    Sends seen;
    for (int minute = 1; minute <= minutes; ++minute) {
        if (const auto position = s.tick(entries, enabled, cycle))
            seen.append({minute, *position});
    }
    QCOMPARE(seen, sends);
}

// Eight ticks at a ten-minute cycle leave iMinCounter at 8; once the cycle is lowered to 5 the
// counter is already past it, so the very next tick sends position 0 and sets the counter back to
// 0.
void TestAutoMsg::cycleLoweredFiresAtNextMinute() {
    AutoMsgSchedule s;
    for (int minute = 0; minute < 8; ++minute)
        QVERIFY(!s.tick(3, true, 10));
    QCOMPARE(s.iMinCounter, qint16(8));
    QCOMPARE(s.tick(3, true, 5), std::optional(0));
    QCOMPARE(s.iMinCounter, qint16(0));
}

void TestAutoMsg::listShorterThanCounterStartsAgain() {
    AutoMsgSchedule s;
    // With only two messages, a message counter of 2 is out of range, so the tick sends position 0
    // and moves the counter on to 1.
    s.iMsgCounter = 2; // the third of a longer list is next
    // Four minutes already counted, so the next tick reaches the cycle of 5.
    s.iMinCounter = 4;
    QCOMPARE(s.tick(2, true, 5), std::optional(0));
    QCOMPARE(s.iMsgCounter, qint16(1));
    s.reset();
    QCOMPARE(s.iMsgCounter, qint16(0));
    QCOMPARE(s.iMinCounter, qint16(0));
}

// Messages with blanks at both ends, runs of commas and embedded quotes must come back after a
// save and a load through a second AutoMessages on the same folder.
void TestAutoMsg::roundTrip() {
    FileFixture f;
    const QStringList messages = {"Welcome, soldier, to the server", "  blanks at both ends  ",
                                  "commas,,,", "say \"hi\""};
    for (const QString &m : messages)
        f.list.append(m);
    QVERIFY(f.list.SaveAutoMessages("Office"));
    AutoMessages again(f.env);
    QVERIFY(again.LoadAutoMessages("Office"));
    // A double quote cannot stand inside a record: it is kept as the broadcast sends it.
    QStringList expected = messages;
    expected[3] = "say ''hi''";
    QCOMPARE(again.messages(), expected);
    // Saving also changes the list in memory, so the original holds the replaced quotes as well.
    QCOMPARE(f.list.messages(), expected);
    QVERIFY(f.dialogs.messages.isEmpty());
}

// With no file for the server, the load returns false, shows one information box, takes the
// default messages and writes them to My Server.varn at once.
void TestAutoMsg::notFoundCreatesTheDefault() {
    FileFixture f;
    QVERIFY(!f.list.LoadAutoMessages("My Server"));
    QCOMPARE(f.dialogs.messages.size(), 1);
    const FakeDialogs::Message &box = f.dialogs.messages[0];
    QCOMPARE(box.text, QString("AutoMessages for My Server not found.\r\n"
                               "VARN Sentrel will generate a new file for 'My Server'"));
    QCOMPARE(box.title, QString("VARN - File Not Found"));
    QCOMPARE(box.icon, Dialogs::Icon::Information);
    QCOMPARE(f.list.messages(), AutoMsgFile::defaultMessages());
    QCOMPARE(readFile(f.path("My Server.varn")),
             AutoMsgFile::encode(AutoMsgFile::defaultMessages()));

    // Found the next time, without a box.
    QVERIFY(f.list.LoadAutoMessages("My Server"));
    QCOMPARE(f.dialogs.messages.size(), 1);
}

void TestAutoMsg::unreadableFileIsKeptAside_data() {
    // Columns: the file's bytes, whether the name .bad is already taken, and the reason the box
    // must start with.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("badTaken");
    QTest::addColumn<QString>("why");
    const QString unreadable = "AutoMessages for Office could not be read.";
    // The encoding of an empty list serves as a valid header, so the rows that append message
    // lines fail only because of those lines.
    const QByteArray header = AutoMsgFile::encode({});
    QTest::newRow("three header lines")
        << QByteArray("\"\"\r\n\"x\"\r\n\"y\"\r\n") << false << unreadable;
    QTest::newRow("empty, .bad already taken") << QByteArray() << true << unreadable;
    // Text that would reach the players as garbage.
    QTest::newRow("control character in a message")
        << header + "\"hello\"\r\n\"ring \x07 ring\"\r\n"
        << false << unreadable;
    QTest::newRow("a message running over two lines")
        << header + "\"no closing quote\r\n\"next\"\r\n"
        << false << unreadable;
    // A single message of kMaxBytes bytes, with the header and quotes added, goes past the read
    // cap and gives the too-large reason instead of the plain one.
    QTest::newRow("over the read cap")
        << header + "\"" + QByteArray(StoredFile::kMaxBytes, 'x') + "\"\r\n"
        << false
        << "AutoMessages for Office could not be read: the file is too large (over 1 MiB).";
}

// The unreadable file is moved to the first free name, .bad or else .bad.1, kept byte for byte and
// owner-only, and a new default file is written under the original name.
void TestAutoMsg::unreadableFileIsKeptAside() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, badTaken);
    QFETCH(QString, why);
    FileFixture f;
    QVERIFY(writeFile(f.path("Office.varn"), bytes));
    if (badTaken)
        QVERIFY(writeFile(f.path("Office.varn.bad"), "older"));
    const QString kept = badTaken ? "Office.varn.bad.1" : "Office.varn.bad";

    QVERIFY(!f.list.LoadAutoMessages("Office"));
    QCOMPARE(readFile(f.path(kept)), bytes);
    // 0600 means read and write for the owner only.
    QCOMPARE(modeOf(f.path(kept)), 0600);
    if (badTaken)
        QCOMPARE(readFile(f.path("Office.varn.bad")), QByteArray("older"));
    QCOMPARE(f.dialogs.messages.size(), 1);
    // The box says what was wrong, never that a file standing there was not found.
    QCOMPARE(f.dialogs.messages[0].text, why +
                                             "\r\nVARN Sentrel will generate a new file for "
                                             "'Office'\r\nThe unreadable file was kept as " +
                                             kept + ".");
    QCOMPARE(f.dialogs.messages[0].title, QString("VARN - Sentrel Error"));
    QCOMPARE(f.list.messages(), AutoMsgFile::defaultMessages());
    // The default list is written to disk as well as loaded into memory.
    QCOMPARE(AutoMsgFile::load(f.path("Office.varn")), AutoMsgFile::defaultMessages());
}

// An empty list saves a file that loads back as empty with no box, so an empty file is not treated
// as missing.
void TestAutoMsg::emptyListSavesAndReloadsQuietly() {
    FileFixture f;
    QVERIFY(f.list.SaveAutoMessages("Office"));
    QCOMPARE(AutoMsgFile::load(f.path("Office.varn")), QStringList());
    QVERIFY(f.list.LoadAutoMessages("Office"));
    QVERIFY(f.list.messages().isEmpty());
    QVERIFY(f.dialogs.messages.isEmpty());
}

// The saved file is owner-only. A server name holding a path is refused on save with one error
// box, and on load with no further box and an empty list; only Office.varn ends up in the folder.
void TestAutoMsg::saveIsOwnerOnlyAndRefusesPaths() {
    FileFixture f;
    f.list.append("hello");
    QVERIFY(f.list.SaveAutoMessages("Office"));
    QCOMPARE(modeOf(f.path("Office.varn")), 0600);

    // A name that is no server's never becomes a path, neither to read nor to write.
    QVERIFY(!f.list.SaveAutoMessages("../Office"));
    QCOMPARE(f.dialogs.messages.size(), 1);
    QCOMPARE(f.dialogs.messages[0].title, QString("VARN - Sentrel Error"));
    QVERIFY(!f.list.LoadAutoMessages("../Office"));
    QVERIFY(f.list.messages().isEmpty());
    QCOMPARE(f.dialogs.messages.size(), 1);
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList{"Office.varn"});
}

// The expected default depends on whether the maker address built into Links is a placeholder;
// only a real address is added to the message.
void TestAutoMsg::defaultMessageNamesNoPlaceholder() {
    if (Links::isPlaceholder(Links::MakerWebAddress)) {
        QCOMPARE(AutoMsgFile::defaultMessages(), QStringList{"Monitored by VARN Sentrel"});
    } else {
        QCOMPARE(AutoMsgFile::defaultMessages(),
                 QStringList{"Monitored by VARN Sentrel - " + Links::MakerWebAddressText});
    }
}

// Rows cover the built-in address, an example domain, an empty string, a missing scheme and an ftp
// scheme, all placeholders, against a real https address and one where example appears only inside
// a longer host name.
void TestAutoMsg::placeholderAddresses_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("placeholder");
    QTest::newRow("built-in") << "https://sentrel.example.org/" << true;
    QTest::newRow("example.com") << "http://example.com" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("no scheme") << "www.varn.net" << true;
    QTest::newRow("ftp") << "ftp://varn.net/" << true;
    QTest::newRow("real") << "https://www.varn.net/sentrel/" << false;
    QTest::newRow("example only inside a word") << "https://myexample.org/" << false;
}

void TestAutoMsg::placeholderAddresses() {
    QFETCH(QString, address);
    QFETCH(bool, placeholder);
    QCOMPARE(Links::isPlaceholder(address), placeholder);
}

void TestAutoMsg::timerFollowsTheClock() {
    FakeClock clock;
    ClockTimer timer(&clock, 60000);
    QSignalSpy ticks(&timer, &ClockTimer::timeout);
    timer.start();
    // One millisecond short of the interval gives no tick; the next millisecond gives the first,
    // and every further 60000 ms gives one more.
    clock.advance(59999);
    QCOMPARE(ticks.size(), 0);
    for (int minute = 1; minute <= 3; ++minute) {
        clock.advance(minute == 1 ? 1 : 60000);
        QCOMPARE(ticks.size(), minute);
    }
    // A long gap gives one tick, not a burst, and the count goes on from there.
    clock.advance(10 * 60000);
    // Ten intervals in one step count as a single tick, and the next full interval brings the
    // fifth.
    QCOMPARE(ticks.size(), 4);
    clock.advance(60000);
    QCOMPARE(ticks.size(), 5);
    // A stopped timer ignores the clock moving on.
    timer.stop();
    clock.advance(5 * 60000);
    QCOMPARE(ticks.size(), 5);
    // Started again, it counts its interval from then.
    clock.advance(30000);
    timer.start();
    clock.advance(30000);
    // Restarted 30000 ms into a minute, it fires 60000 ms after the restart, not on the old minute
    // boundary.
    QCOMPARE(ticks.size(), 5);
    clock.advance(30000);
    QCOMPARE(ticks.size(), 6);
}

QTEST_GUILESS_MAIN(TestAutoMsg)
#include "tst_automsg.moc"
