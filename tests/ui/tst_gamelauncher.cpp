/*
 * Checks the game launcher and the Wine registry reader through Qt Test data tables. JoinGame runs
 * against fake dialogs and a fake desktop placed in an Environment, so each case can see whether a
 * message was shown or a program was started, and with what. The parameter tests hold the text
 * form and the list form of the join arguments to each other. The registry rows feed system.reg
 * text with its doubled backslashes to the reader and check which value comes back for two keys,
 * and unixPath maps a Windows path under a prefix. The last test runs the real desktop against a
 * temporary WINEPREFIX on Linux.
 */
#include "support/fakedesktop.h"
#include "support/fakedialogs.h"
#include "ui/gamelauncher.h"
#include "ui/systemdesktop.h"
#include "ui/wineregistry.h"
#include "util/environment.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Joining the game: the three outcomes, the parameters, and where the game's folder is
// found on Linux (the Wine registry).
class TestGameLauncher : public QObject {
    Q_OBJECT
private slots:
    void joinOutcomes_data();
    void joinOutcomes();
    void parameters_data();
    void parameters();
    void readString_data();
    void readString();
    void unixPath_data();
    void unixPath();
    void gameDirectoryFromWinePrefix();
};

// Each row gives the game folder (empty means not installed), the player counts and the expected
// outcome. A refusal row also gives the one message's text and title, and an empty text means the
// game must start.
void TestGameLauncher::joinOutcomes_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("numPlayers");
    QTest::addColumn<int>("maxPlayers");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");

    const QString folder = QStringLiteral("C:\\Program Files\\EA GAMES\\Battlefield 1942");
    // Outcomes are stored as int so the table column is a plain int.
    const int notInstalled = int(GameLauncher::Outcome::NotInstalled);
    const int full = int(GameLauncher::Outcome::ServerFull);
    const int started = int(GameLauncher::Outcome::Started);
    QTest::newRow("not installed") << QString() << 3 << 32 << notInstalled
                                   << "Cannot Find BF1942.EXE\r\nMake sure the game is installed."
                                   << "VARN - Error";
    // Not installed wins over a full server: at 32 of 32 the outcome is still NotInstalled, so the
    // folder is checked before the counts.
    QTest::newRow("not installed and full") << QString() << 32 << 32 << notInstalled
                                            << "Cannot Find BF1942.EXE\r\nMake sure the game "
                                               "is installed."
                                            << "VARN - Error";
    // Before any reply both counts are 0, and 0 of 0 counts as full, so any player count not below
    // the maximum refuses the join.
    QTest::newRow("before the first reply")
        << folder << 0 << 0 << full << "Kick a Player then Join."
        << "Server is Full";
    QTest::newRow("32 of 32") << folder << 32 << 32 << full << "Kick a Player then Join."
                              << "Server is Full";
    // One free slot, 31 of 32, is enough to start.
    QTest::newRow("31 of 32") << folder << 31 << 32 << started << QString() << QString();
    QTest::newRow("empty server") << folder << 0 << 16 << started << QString() << QString();
}

void TestGameLauncher::joinOutcomes() {
    QFETCH(QString, folder);
    QFETCH(int, numPlayers);
    QFETCH(int, maxPlayers);
    QFETCH(int, outcome);
    QFETCH(QString, text);
    QFETCH(QString, title);
    FakeDialogs dialogs;
    FakeDesktop desktop;
    // Started is still expected with this false, which shows the outcome does not depend on the
    // start's success.
    desktop.startResult = false; // the start's result is not looked at
    Environment env;
    env.dialogs = &dialogs;
    env.desktop = &desktop;

    const auto result = GameLauncher::JoinGame(env, folder, QStringLiteral("0.0.0.0"),
                                               QStringLiteral("14567"), numPlayers, maxPlayers);
    QCOMPARE(int(result), outcome);
    // A case either starts the game or shows one message, never both, so each branch also checks
    // that the other side stayed empty.
    if (text.isEmpty()) {
        QVERIFY(dialogs.messages.isEmpty());
        QCOMPARE(desktop.started.size(), 1);
        // The program path is the folder with a backslash and BF1942.exe appended, and the working
        // folder is the game folder itself.
        QCOMPARE(desktop.started[0].program, folder + QStringLiteral("\\BF1942.exe"));
        QCOMPARE(desktop.started[0].arguments,
                 (QStringList{"+restart", "1", "+joinServer", "0.0.0.0:14567"}));
        QCOMPARE(desktop.started[0].workingFolder, folder);
    } else {
        QVERIFY(desktop.started.isEmpty());
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages[0].text, text);
        QCOMPARE(dialogs.messages[0].title, title);
        // Both refusals use the Information icon with a single OK button, including the error.
        QCOMPARE(dialogs.messages[0].icon, Dialogs::Icon::Information);
        QCOMPARE(dialogs.messages[0].buttons, Dialogs::Buttons::Ok);
    }
}

void TestGameLauncher::parameters_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lastArgument");

    // The text form starts with a space and puts the address and port after +joinServer, joined by
    // a colon.
    QTest::newRow("defaults") << "0.0.0.0"
                              << "14567"
                              << " +restart 1 +joinServer 0.0.0.0:14567"
                              << "0.0.0.0:14567";
    // A leading space in the address is kept, which shows as two spaces after +joinServer.
    QTest::newRow("a name, taken as typed") << " bf.example.org"
                                            << "14568"
                                            << " +restart 1 +joinServer  bf.example.org:14568"
                                            << " bf.example.org:14568";
    // Empty address and port still give the colon, so the last argument is a bare ":".
    QTest::newRow("empty fields") << ""
                                  << ""
                                  << " +restart 1 +joinServer :"
                                  << ":";
    // Spaces and a plus inside the address stay within the one address:port argument, so the list
    // still has four items.
    QTest::newRow("text that looks like more arguments")
        << "10.0.0.1 +game xpack1"
        << "14567"
        << " +restart 1 +joinServer 10.0.0.1 +game xpack1:14567"
        << "10.0.0.1 +game xpack1:14567";
}

void TestGameLauncher::parameters() {
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(QString, text);
    QFETCH(QString, lastArgument);
    QCOMPARE(GameLauncher::JoinParameters(address, port), text);
    const QStringList arguments = GameLauncher::JoinArguments(address, port);
    QCOMPARE(arguments.size(), 4);
    QCOMPARE(arguments.last(), lastArgument);
    // The arguments say what the parameter text says.
    QCOMPARE(QLatin1Char(' ') + arguments.join(QLatin1Char(' ')), text);
}

// Four backslashes in these literals are two in the file text, as system.reg stores them, and the
// reader must turn them into the single backslash of the expected value.
void TestGameLauncher::readString_data() {
    QTest::addColumn<QString>("reg");
    QTest::addColumn<QString>("expected");

    // The reader has to skip the header line, the ;; comment and the #arch line before the first
    // key.
    const QString header = QStringLiteral("WINE REGISTRY Version 2\n;; All keys relative to "
                                          "\\\\Machine\n\n#arch=win32\n\n");
    QTest::newRow("32-bit prefix")
        << header + "[Software\\\\EA GAMES\\\\Battlefield 1942] 1700000000\n#time=1d9\n"
                    "\"GAMEDIR\"=\"C:\\\\Program Files\\\\EA GAMES\\\\Battlefield 1942\"\n"
                    "\"Language\"=\"English\"\n\n"
        << "C:\\Program Files\\EA GAMES\\Battlefield 1942";
    // Matches the second key in the list. The value name gamedir in lower case also matches
    // GAMEDIR in the row above, so value names are compared without regard to case.
    QTest::newRow("64-bit prefix, Wow6432Node")
        << header + "[Software\\\\Wow6432Node\\\\EA GAMES\\\\Battlefield 1942] 1700000000\n"
                    "\"gamedir\"=\"D:\\\\Games\\\\BF1942\"\n"
        << "D:\\Games\\BF1942";
    // The key spelled SOFTWARE and EA Games still matches. A str(2): typed value and CR LF line
    // ends are read like a plain quoted string.
    QTest::newRow("CR LF line ends and expandable string")
        << header + "[SOFTWARE\\\\EA Games\\\\Battlefield 1942] 1\r\n"
                    "\"gamedir\"=str(2):\"C:\\\\BF\"\r\n"
        << "C:\\BF";
    // An escaped quote and a \x character escape inside the value are both decoded into the
    // resulting string.
    QTest::newRow("escaped characters")
        << header + "[Software\\\\EA GAMES\\\\Battlefield 1942] 1\n"
                    "\"gamedir\"=\"C:\\\\Spiele\\\\Schlachtfeld \\xfc\\\"1942\\\"\"\n"
        << QString::fromUtf8("C:\\Spiele\\Schlachtfeld \xC3\xBC\"1942\"");
    // Only a value under a listed key counts: gamedir under another key is ignored, and the listed
    // key has no gamedir, so the result is empty.
    QTest::newRow("value in another key")
        << header + "[Software\\\\EA GAMES\\\\Battlefield Vietnam] 1\n\"gamedir\"=\"C:\\\\BFV\"\n"
                    "[Software\\\\EA GAMES\\\\Battlefield 1942] 1\n\"Language\"=\"English\"\n"
        << "";
    // Every row from here on expects an empty string: a value that is not a string, a quote never
    // closed, a backslash at the very end of the file, an empty file and unrelated bytes.
    QTest::newRow("not a string") << header + "[Software\\\\EA GAMES\\\\Battlefield 1942] 1\n"
                                              "\"gamedir\"=dword:00000001\n"
                                  << "";
    QTest::newRow("unterminated") << header + "[Software\\\\EA GAMES\\\\Battlefield 1942] 1\n"
                                              "\"gamedir\"=\"C:\\\\BF\n"
                                  << "";
    QTest::newRow("dangling escape") << header + "[Software\\\\EA GAMES\\\\Battlefield 1942] 1\n"
                                                 "\"gamedir\"=\"C:\\\\BF\\"
                                     << "";
    QTest::newRow("empty file") << ""
                                << "";
    QTest::newRow("garbage") << "\x01\x02[[[\"\"=\"=\n]]\"gamedir\""
                             << "";
}

void TestGameLauncher::readString() {
    QFETCH(QString, reg);
    QFETCH(QString, expected);
    // Keys are given with single backslashes and partly in upper case, while the file has doubled
    // backslashes and mixed case.
    const QStringList keys{"SOFTWARE\\EA GAMES\\Battlefield 1942",
                           "SOFTWARE\\Wow6432Node\\EA GAMES\\Battlefield 1942"};
    QCOMPARE(WineRegistry::readString(reg, keys, QStringLiteral("gamedir")), expected);
}

void TestGameLauncher::unixPath_data() {
    QTest::addColumn<QString>("windows");
    QTest::addColumn<QString>("unix");

    // The drive letter is lower-cased and becomes a folder under dosdevices in the prefix, and
    // backslashes become slashes.
    QTest::newRow("program files") << "C:\\Program Files\\EA GAMES\\Battlefield 1942"
                                   << "/p/dosdevices/c:/Program Files/EA GAMES/Battlefield 1942";
    // A trailing backslash leaves no trailing slash.
    QTest::newRow("trailing backslash") << "d:\\Games\\"
                                        << "/p/dosdevices/d:/Games";
    // A drive root maps to the drive's folder itself, with nothing after the colon.
    QTest::newRow("drive root") << "E:\\"
                                << "/p/dosdevices/e:";
    // A path without a drive letter comes back unchanged.
    QTest::newRow("no drive") << "/home/u/games"
                              << "/home/u/games";
}

void TestGameLauncher::unixPath() {
    QFETCH(QString, windows);
    QFETCH(QString, unix);
    QCOMPARE(WineRegistry::unixPath(QStringLiteral("/p"), windows), unix);
}

void TestGameLauncher::gameDirectoryFromWinePrefix() {
#if defined(Q_OS_LINUX)
    QTemporaryDir prefix;
    // Kept so the variable can be restored afterwards. isNull tells an unset variable apart from
    // one set to an empty value.
    const QByteArray saved = qgetenv("WINEPREFIX");
    // The prefix is an empty temporary folder, so no system.reg exists yet and the first read must
    // give an empty string.
    qputenv("WINEPREFIX", prefix.path().toLocal8Bit());
    SystemDesktop desktop;
    QCOMPARE(desktop.readGameDirectory(), QString());

    // Writing system.reg into the prefix is enough for the next read on the same desktop object to
    // find the folder.
    QFile reg(prefix.filePath(QStringLiteral("system.reg")));
    QVERIFY(reg.open(QIODevice::WriteOnly));
    reg.write("WINE REGISTRY Version 2\n\n[Software\\\\EA GAMES\\\\Battlefield 1942] 1\n"
              "\"gamedir\"=\"C:\\\\Games\\\\BF1942\"\n");
    reg.close();
    QCOMPARE(desktop.readGameDirectory(), QStringLiteral("C:\\Games\\BF1942"));
    // Restores the environment so later tests see WINEPREFIX as it was before this one.
    if (saved.isNull())
        qunsetenv("WINEPREFIX");
    else
        qputenv("WINEPREFIX", saved);
#else
    QSKIP("The Wine prefix is read on Linux only.");
#endif
}

QTEST_MAIN(TestGameLauncher)
#include "tst_gamelauncher.moc"
