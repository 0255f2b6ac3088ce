/*
 * Tests the start-up settings path: AppSettings reads an ini that names the active profile file,
 * falls back to creating Default.cfg and rewriting the ini when it cannot use it, and writes the
 * selected profile back out. Each test builds a Run over a temporary folder, which joins fake
 * dialogs, the active settings, one Profile, a ProfileList over it and AppSettings over both. The
 * checks cover the boxes FakeDialogs recorded, the files left in the folder, the list's selection
 * and the settings that were loaded.
 */
#include "profiles/appsettings.h"
#include "profiles/profilelist.h"
#include "support/fakedialogs.h"
#include "support/profilefixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ProfileFixtures;

namespace {

// What one run of the program holds, started over a folder the test keeps.
struct Run {
    // Members are built in declaration order, so dialogs and settings exist before the constructor
    // builds profile from them, and list and app bind to profile because they are declared after
    // it.
    FakeDialogs dialogs;
    ActiveSettings settings;
    Profile profile;
    ProfileList list{profile};
    AppSettings app{profile, list};

    // The folder is the program folder, where sentrel.ini and the .cfg profiles are read and
    // written; each test declares its QTemporaryDir before the Run, so the folder outlives it.
    explicit Run(const QString &folder) : profile(settings, &dialogs, folder) {}
    // Start-up steps 10 and 14.
    void start() {
        // The ini is read first so that ListProfiles can then select the profile it named, as
        // profilesSurviveRestart checks.
        app.ReadAppSettings();
        list.ListProfiles();
    }
};

} // namespace

class TestAppSettings : public QObject {
    Q_OBJECT
private slots:
    void firstStartInEmptyFolder();
    void iniNamingDeletedProfile();
    void unusableIni_data();
    void unusableIni();
    void existingDefaultIsKept();
    void writeSelected();
    void writeWithoutSelectionKeepsFile();
    void profilesSurviveRestart();
};

void TestAppSettings::firstStartInEmptyFolder() {
    QTemporaryDir dir;
    Run run(dir.path());
    // No ini exists, so the read fails and the fallback creates Default.cfg and an ini that names
    // it.
    QVERIFY(!run.app.ReadAppSettings());

    QCOMPARE(run.dialogs.messages.size(), 1);
    QCOMPARE(run.dialogs.messages[0].text,
             QString("Error Reading SENTREL.INI or File Not Found\r\nCreating Default.cfg"));
    QCOMPARE(run.dialogs.messages[0].title, QString("VARN Error"));
    QCOMPARE(run.dialogs.messages[0].icon, Dialogs::Icon::Information);
    // Hidden files are listed too, so any extra file left in the folder fails the check; only
    // these two names may be there, in name order.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             QStringList({"Default.cfg", "sentrel.ini"}));
    QCOMPARE(readFile(dir.filePath("Default.cfg")), kDefaultProfile);
    // The ini holds the file name in double quotes, ended by CRLF.
    QCOMPARE(readFile(dir.filePath("sentrel.ini")), QByteArray("\"Default.cfg\"\r\n"));
    QCOMPARE(run.list.entries(), QStringList({"Default"}));
    QCOMPARE(run.list.selectedIndex(), 0);
    QCOMPARE(run.settings.CurrentProfileFile, QString("Default.cfg"));

    // The rest of start-up adds no further box.
    run.list.ListProfiles();
    QCOMPARE(run.dialogs.messages.size(), 1);
    QCOMPARE(run.list.selectedName(), QString("Default"));
}

void TestAppSettings::iniNamingDeletedProfile() {
    QTemporaryDir dir;
    // The ini names a profile file that is not on disk.
    QVERIFY(writeFile(dir.filePath("sentrel.ini"), "\"Gone.cfg\"\r\n"));
    Run run(dir.path());
    // This case returns true: the named file is created from the default fields under its own
    // name, and the ini is left as it was.
    QVERIFY(run.app.ReadAppSettings());

    QCOMPARE(run.dialogs.messages.size(), 1);
    QCOMPARE(run.dialogs.messages[0].title, QString("Creating New Config File"));
    QCOMPARE(readFile(dir.filePath("Gone.cfg")), kDefaultProfile);
    QCOMPARE(run.settings.CurrentProfileFile, QString("Gone.cfg"));
    QCOMPARE(readFile(dir.filePath("sentrel.ini")), QByteArray("\"Gone.cfg\"\r\n"));
}

// Every row is ini content that must be rejected: nothing, a blank line, a name with nothing
// before .cfg, a path that leaves the folder, and a file that is no profile.
void TestAppSettings::unusableIni_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("blank line") << QByteArray("\r\n");
    QTest::newRow("no server name") << QByteArray("\".cfg\"\r\n");
    QTest::newRow("outside the folder") << QByteArray("\"../Office.cfg\"\r\n");
    QTest::newRow("not a profile") << QByteArray("\"sentrel.ini\"\r\n");
}

void TestAppSettings::unusableIni() {
    QFETCH(QByteArray, ini);
    QTemporaryDir dir;
    // The program folder is a subfolder, so a ../Office.cfg escape would land in dir itself, where
    // the last check looks for it.
    QVERIFY(QDir(dir.path()).mkdir("program"));
    const QString folder = dir.filePath("program");
    QVERIFY(writeFile(QDir(folder).filePath("sentrel.ini"), ini));
    Run run(folder);
    QVERIFY(!run.app.ReadAppSettings());

    QCOMPARE(run.dialogs.messages.size(), 1);
    QCOMPARE(run.dialogs.messages[0].title, QString("VARN Error"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             QStringList({"Default.cfg", "sentrel.ini"}));
    // Each rejected ini is rewritten to name Default.cfg.
    QCOMPARE(readFile(QDir(folder).filePath("sentrel.ini")), QByteArray("\"Default.cfg\"\r\n"));
    QVERIFY(!QFile::exists(dir.filePath("Office.cfg")));
}

void TestAppSettings::existingDefaultIsKept() {
    QTemporaryDir dir;
    {
        // A separate Profile with its own scratch settings and quiet dialogs saves the office
        // fields as Default.cfg; the block ends before the Run starts.
        FakeDialogs quiet;
        ActiveSettings scratch;
        Profile writer(scratch, &quiet, dir.path());
        writer.setFields(officeFields());
        QVERIFY(writer.SaveProfile("Default.cfg", false));
    }
    const QByteArray stored = readFile(dir.filePath("Default.cfg"));
    Run run(dir.path());
    // Without an ini the read still fails, but the existing Default.cfg is loaded rather than
    // replaced: its bytes stay the same, and its fields reach both the profile and the active
    // settings.
    QVERIFY(!run.app.ReadAppSettings());
    QCOMPARE(readFile(dir.filePath("Default.cfg")), stored);
    QCOMPARE(run.profile.fields(), officeFields());
    QCOMPARE(run.settings.ConsolePassword, QString("hunter22"));
}

void TestAppSettings::writeSelected() {
    QTemporaryDir dir;
    Run run(dir.path());
    run.start();
    // The queued answer is taken by the name prompt of AddServer, so the new profile becomes
    // Office.cfg.
    run.dialogs.inputAnswers.append(QString("Office"));
    QVERIFY(run.list.AddServer());
    QVERIFY(run.app.WriteAppSettings());
    QCOMPARE(readFile(dir.filePath("sentrel.ini")), QByteArray("\"Office.cfg\"\r\n"));
}

void TestAppSettings::writeWithoutSelectionKeepsFile() {
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("sentrel.ini"), "\"Office.cfg\"\r\n"));
    Run run(dir.path());
    run.list.ListProfiles(); // an empty folder: nothing selected
    QCOMPARE(run.list.selectedIndex(), -1);
    // With no selection the write still reports success and leaves the earlier ini bytes
    // unchanged.
    QVERIFY(run.app.WriteAppSettings());
    QCOMPARE(readFile(dir.filePath("sentrel.ini")), QByteArray("\"Office.cfg\"\r\n"));
}

// A first Run adds and saves an edited Office profile and writes the ini. A second Run over the
// same folder must then start with no box, select Office, and load the edited values.
void TestAppSettings::profilesSurviveRestart() {
    QTemporaryDir dir;
    {
        Run first(dir.path());
        first.start();
        first.dialogs.inputAnswers.append(QString("Office"));
        QVERIFY(first.list.AddServer());
        ProfileFields edited = first.profile.fields();
        // Options 0 and 2 arrive as ServerAddress and ConsolePassword in the second run's
        // settings.
        edited.txtOptions[0] = "game.example.org";
        edited.txtOptions[2] = "s3cret";
        first.profile.setFields(edited);
        QVERIFY(first.list.SaveSelected());
        QVERIFY(first.app.WriteAppSettings());
    }
    Run second(dir.path());
    second.start();
    QVERIFY(second.dialogs.messages.isEmpty());
    QCOMPARE(second.list.entries(), QStringList({"Default", "Office"}));
    QCOMPARE(second.list.selectedName(), QString("Office"));
    QCOMPARE(second.settings.ServerAddress, QString("game.example.org"));
    QCOMPARE(second.settings.ConsolePassword, QString("s3cret"));
    // cycleText is not edited, so its value came through from the fields the profile held after
    // AddServer.
    QCOMPARE(second.profile.fields().cycleText, QString("15"));
}

QTEST_GUILESS_MAIN(TestAppSettings)
#include "tst_appsettings.moc"
