/*
 * Unit tests for Profile, which saves the options fields to a .cfg file in its folder, loads them
 * back and makes the values active in the shared ActiveSettings. Each test builds a Profile over a
 * temporary folder, with FakeDialogs whose messages list the tests read. The tests cover file
 * contents and mode, trimming and quote replacement, and the caption and refresh-interval signals.
 * They also cover recovery from unreadable files, failed saves that must change nothing, and file
 * names that would leave the folder.
 */
#include "profiles/profile.h"
#include "support/fakedialogs.h"
#include "support/profilefixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ProfileFixtures;

namespace {

// A profile over a fresh folder, with the dialogs it talks to.
struct Fixture {
    QTemporaryDir dir;
    FakeDialogs dialogs;
    ActiveSettings settings;
    // Members are built in declaration order, so the folder, the dialogs and the settings exist
    // before profile takes them.
    Profile profile{settings, &dialogs, dir.path()};
    QString path(const QString &name) const { return dir.filePath(name); }
};

} // namespace

class TestProfile : public QObject {
    Q_OBJECT
private slots:
    void defaultsSaveAs19Lines();
    void savedFileIsOwnerOnly();
    void roundTripMakesFieldsActive();
    void confirmationBox();
    void doubleQuotesReplacedOnSave();
    void refreshIntervalOnlyFromSave();
    void menuCaptions();
    void unreadableFileIsRecreated_data();
    void unreadableFileIsRecreated();
    void unreadableFileKeptAside();
    void failedSaveKeepsFileAndSettings_data();
    void failedSaveKeepsFileAndSettings();
    void fileNameCannotLeaveFolder();
};

void TestProfile::defaultsSaveAs19Lines() {
    Fixture fx;
    // Defaults saved without a confirmation box must equal the fixture bytes, nineteen CRLF-ended
    // lines, and must show no message.
    QVERIFY(fx.profile.SaveProfile("Default.cfg", false));
    const QByteArray bytes = readFile(fx.path("Default.cfg"));
    QCOMPARE(bytes, kDefaultProfile);
    QCOMPARE(bytes.count("\r\n"), 19);
    QVERIFY(fx.dialogs.messages.isEmpty());
}

void TestProfile::savedFileIsOwnerOnly() {
    Fixture fx;
    constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QVERIFY(fx.profile.SaveProfile("New.cfg", false));
    // 0600 grants read and write to the owner only.
    QCOMPARE(modeOf(fx.path("New.cfg")), 0600);

    // A file others could read (as the old program left them) is narrowed on save.
    QVERIFY(writeFile(fx.path("Old.cfg"), kDefaultProfile));
    QVERIFY(QFile::setPermissions(fx.path("Old.cfg"),
                                  ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QVERIFY(fx.profile.SaveProfile("Old.cfg", false));
    QCOMPARE(modeOf(fx.path("Old.cfg")), 0600);

    // Nothing but the two profiles is left behind.
    QCOMPARE(QDir(fx.dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({"New.cfg", "Old.cfg"}));
}

void TestProfile::roundTripMakesFieldsActive() {
    Fixture fx;
    ProfileFields f = ProfileFields::defaults();
    // Blanks around the options reach the active settings trimmed, while the fields keep them as
    // typed. The comma, the euro sign and the CRLF in a caption must survive the record format.
    f.txtOptions = {"  game.example.org ", " admin ", " s3cr,et ", "0", "7", "4712", "14568"};
    f.txtMnuOpt[0] = "Spawn, camping";
    f.txtMnuOpt[1] = QString::fromUtf8("no camping \xE2\x82\xAC\r\n");
    f.txtMnuOpt[3] = "";
    f.autoMsgChecked = true;
    f.cycleText = "25";
    fx.profile.setFields(f);
    QVERIFY(fx.profile.SaveProfile("Office.cfg", false));

    ActiveSettings settings;
    Profile other(settings, &fx.dialogs, fx.dir.path());
    // Set before loading so the check below shows that a successful load clears it.
    settings.OptionsChanged = true;
    QVERIFY(other.LoadProfile("Office.cfg"));
    QCOMPARE(other.fields(), f);
    QVERIFY(fx.dialogs.messages.isEmpty());
    QCOMPARE(settings.ServerAddress, QString("game.example.org"));
    QCOMPARE(settings.ConsoleUsername, QString("admin"));
    QCOMPARE(settings.ConsolePassword, QString("s3cr,et"));
    QCOMPARE(settings.RefreshSeconds, 0);
    QCOMPARE(settings.KickDelay, qint16(7));
    QCOMPARE(settings.ConsolePort, quint16(4712));
    QCOMPARE(settings.AutoMsgEnabled, true);
    QCOMPARE(settings.CycleMinutes, qint16(25));
    QCOMPARE(settings.OptionsChanged, false);

    // The saving side made the same values active, including a changed port.
    QCOMPARE(fx.settings.ConsolePort, quint16(4712));
    QCOMPARE(fx.settings.ConsolePassword, QString("s3cr,et"));
}

void TestProfile::confirmationBox() {
    Fixture fx;
    // With the confirmation flag, the save shows one information box, clears OptionsChanged and
    // reports false through the signal.
    QSignalSpy changed(&fx.profile, &Profile::optionsChangedChanged);
    fx.profile.setOptionsChanged(true);
    QVERIFY(fx.profile.SaveProfile("Office.cfg", true));
    QCOMPARE(fx.dialogs.messages.size(), 1);
    QCOMPARE(fx.dialogs.messages[0].text, QString("Office settings Saved Successfully"));
    QCOMPARE(fx.dialogs.messages[0].title, QString("VARN - Sentrel"));
    QCOMPARE(fx.dialogs.messages[0].icon, Dialogs::Icon::Information);
    QCOMPARE(fx.settings.OptionsChanged, false);
    QCOMPARE(changed.last().at(0).toBool(), false);
}

void TestProfile::doubleQuotesReplacedOnSave() {
    Fixture fx;
    // Records are written between double quotes, as the records in unreadableFileIsRecreated_data
    // show. A save turns each double quote in the fields into a single quote, and the edited
    // fields then load back unchanged.
    fx.profile.fields().txtMnuOpt[1] = "stop \"camping\"";
    fx.profile.fields().txtOptions[2] = "pa\"ss";
    QVERIFY(fx.profile.SaveProfile("Q.cfg", false));
    QCOMPARE(fx.profile.fields().txtMnuOpt[1], QString("stop 'camping'"));

    ActiveSettings settings;
    Profile other(settings, &fx.dialogs, fx.dir.path());
    QVERIFY(other.LoadProfile("Q.cfg"));
    QCOMPARE(other.fields(), fx.profile.fields());
    QCOMPARE(settings.ConsolePassword, QString("pa'ss"));
}

void TestProfile::refreshIntervalOnlyFromSave() {
    Fixture fx;
    QSignalSpy interval(&fx.profile, &Profile::refreshIntervalChanged);
    // Only a successful save announces the refresh interval. Here the value 0 arrives once with
    // the signal and in the active settings.
    fx.profile.fields().txtOptions[3] = "0";
    QVERIFY(fx.profile.SaveProfile("A.cfg", false));
    QCOMPARE(interval.size(), 1);
    QCOMPARE(interval.last().at(0).toInt(), 0);
    QCOMPARE(fx.settings.RefreshSeconds, 0);

    // Loading, also when the load has to recreate the file, leaves a running timer alone.
    QVERIFY(fx.profile.LoadProfile("A.cfg"));
    // A missing file fails to load and is recreated, yet it still sends no interval signal.
    QVERIFY(!fx.profile.LoadProfile("Missing.cfg"));
    QCOMPARE(interval.size(), 1);
}

void TestProfile::menuCaptions() {
    // Captions 0, 2 and 4 each name a group of three menu entries. Loading a file that holds them
    // emits the whole map once.
    ProfileFields f = ProfileFields::defaults();
    f.txtMnuOpt[0] = "One";
    f.txtMnuOpt[2] = "Two";
    f.txtMnuOpt[4] = "Three";
    const MenuCaptions expected = {
        {"mnuBanTK", "One"},         {"mnuKickTK", "One"},          {"mnuWarnTK", "One"},
        {"mnuBanWhore", "Two"},      {"mnuKickPlaneWhore", "Two"},  {"mnuWarnWhore", "Two"},
        {"mnuBanLanguage", "Three"}, {"mnuKickLanuguage", "Three"}, {"mnuWarnLanguage", "Three"},
    };
    QCOMPARE(ApplyMenuCaptions(f), expected);

    Fixture fx;
    fx.profile.setFields(f);
    QVERIFY(fx.profile.SaveProfile("M.cfg", false));
    fx.profile.setFields(ProfileFields::defaults());
    QSignalSpy captions(&fx.profile, &Profile::menuCaptionsChanged);
    QVERIFY(fx.profile.LoadProfile("M.cfg"));
    QCOMPARE(captions.size(), 1);
    QCOMPARE(captions.last().at(0).value<MenuCaptions>(), expected);
}

void TestProfile::unreadableFileIsRecreated_data() {
    QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
    QTest::addColumn<int>("recordsKept");  // leading records that reach the fields

    // Records 1 to 15 of a profile that differs from the defaults everywhere.
    const QList<QByteArray> records = {
        "\"10.0.0.1\"\r\n",
        "\"boss\"\r\n",
        "\"hunter22\"\r\n",
        "\"30\"\r\n",
        "\"5\"\r\n",
        "\"4800\"\r\n",
        "\"Cap1\"\r\n",
        "\"Msg1\"\r\n",
        "\"Cap2\"\r\n",
        "\"Msg2\"\r\n",
        "\"Cap3\"\r\n",
        "\"Msg3\"\r\n",
        "1\r\n",
        "\"20\"\r\n",
        "\"14600\"\r\n",
    };
    // Joins the first n records, so firstRecords(3) ends just after the password record.
    auto firstRecords = [&](int n) {
        QByteArray out;
        for (int i = 0; i < n; ++i)
            out += records[i];
        return out;
    };
    QTest::newRow("missing file") << QByteArray() << 0;
    QTest::newRow("two records, no password") << firstRecords(2) << 2;
    QTest::newRow("three records") << firstRecords(3) << 3;
    QTest::newRow("fourteen records") << firstRecords(14) << 14;
    // Record 6 is replaced and records 7 to 15 follow intact. Only five are kept, so reading stops
    // at the first bad record and drops even the valid ones after it.
    QTest::newRow("port not a number")
        << firstRecords(5) + "\"47x1\"\r\n" + firstRecords(15).mid(firstRecords(6).size()) << 5;
    // Record 13 must be the digit form, so "on" ends the reading after twelve records.
    QTest::newRow("switch not a number")
        << firstRecords(12) + "on\r\n" + records[13] + records[14] << 12;
    QTest::newRow("cycle not a number") << firstRecords(13) + "\"ten\"\r\n" + records[14] << 13;
}

void TestProfile::unreadableFileIsRecreated() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, recordsKept);
    Fixture fx;
    // The profile shown before belongs to another server; none of it may carry over.
    ProfileFields previous = officeFields();
    previous.txtOptions[0] = "other.example.org";
    previous.txtOptions[2] = "other-secret";
    fx.profile.setFields(previous);
    QVERIFY(fx.profile.SaveProfile("Other.cfg", false));
    if (!bytes.isEmpty())
        QVERIFY(writeFile(fx.path("Broken.cfg"), bytes));
    fx.settings.CurrentProfileFile = "Broken.cfg";
    // Set so the check below can show that the recovery save clears it.
    fx.profile.setOptionsChanged(true);

    QVERIFY(!fx.profile.LoadProfile("Broken.cfg"));

    QCOMPARE(fx.dialogs.messages.size(), 1);
    // The note about the kept copy is added only when there was a file to keep.
    const QString kept = bytes.isEmpty()
                             ? QString()
                             : QString("\r\nThe unreadable file was kept as Broken.cfg.bad.");
    QCOMPARE(fx.dialogs.messages[0].text,
             QString("Error Loading Broken.cfg\r\nThis may be due to an upgrade.\r\n"
                     "VARN-Sentrel will create a new: Broken.cfg\r\nCheck Your Settings.") +
                 kept);
    QCOMPARE(fx.dialogs.messages[0].title, QString("Creating New Config File"));
    QCOMPARE(fx.dialogs.messages[0].icon, Dialogs::Icon::Information);

    // The records read before the failure, then the values of a new window.
    const ProfileFields d = ProfileFields::defaults();
    const QStringList fromFile = {"10.0.0.1", "boss", "hunter22", "30", "5"};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(fx.profile.fields().txtOptions[i],
                 i < recordsKept ? fromFile[i] : d.txtOptions[i]);
    QCOMPARE(fx.profile.fields().txtMnuOpt[0], recordsKept >= 7 ? QString("Cap1") : d.txtMnuOpt[0]);
    QCOMPARE(fx.profile.fields().txtMnuOpt[5],
             recordsKept >= 12 ? QString("Msg3") : d.txtMnuOpt[5]);
    QCOMPARE(fx.profile.fields().autoMsgChecked, recordsKept >= 13);
    QCOMPARE(fx.profile.fields().cycleText, recordsKept >= 14 ? QString("20") : d.cycleText);
    // Field 6 comes from record 15, which no row keeps, so it always stays at its default.
    QCOMPARE(fx.profile.fields().txtOptions[6], d.txtOptions[6]);

    // The file now holds all 15 records of that mix, and the mix is active.
    ActiveSettings settings;
    Profile reread(settings, &fx.dialogs, fx.dir.path());
    // The rewritten file now loads without an error and gives the same fields.
    QVERIFY(reread.LoadProfile("Broken.cfg"));
    QCOMPARE(reread.fields(), fx.profile.fields());
    // Nothing of Other.cfg's server or secret reached the recreated file.
    QVERIFY(!readFile(fx.path("Broken.cfg")).contains("other"));
    QCOMPARE(fx.settings.ServerAddress, fx.profile.fields().txtOptions[0]);
    QCOMPARE(fx.settings.ConsolePassword, fx.profile.fields().txtOptions[2]);
    QCOMPARE(fx.settings.AutoMsgEnabled, recordsKept >= 13);
    QCOMPARE(fx.settings.CycleMinutes, qint16(recordsKept >= 14 ? 20 : 10));
    QCOMPARE(fx.settings.OptionsChanged, false);
    // The unreadable file is kept as it was, next to the new one.
    QCOMPARE(readFile(fx.path("Broken.cfg.bad")), bytes);
    // The recreated file is written owner-only, like any save.
    QCOMPARE(modeOf(fx.path("Broken.cfg")), 0600);
}

void TestProfile::unreadableFileKeptAside() {
    QTemporaryDir outer;
    const QString folder = outer.filePath("program");
    QVERIFY(QDir().mkpath(folder));
    const QDir dir(folder);
    FakeDialogs dialogs;
    ActiveSettings settings;
    Profile profile(settings, &dialogs, folder);

    // An earlier copy is never overwritten: the next free name takes the file.
    QVERIFY(writeFile(dir.filePath("Broken.cfg"), "\"second\"\r\n"));
    QVERIFY(writeFile(dir.filePath("Broken.cfg.bad"), "\"first\"\r\n"));
    settings.CurrentProfileFile = "Broken.cfg";
    // Broken.cfg.bad already holds an earlier copy, so the file moves to Broken.cfg.bad.1 and the
    // first copy keeps its bytes.
    QVERIFY(!profile.LoadProfile("Broken.cfg"));
    QVERIFY(dialogs.messages.last().text.endsWith(
        "\r\nThe unreadable file was kept as Broken.cfg.bad.1."));
    QCOMPARE(readFile(dir.filePath("Broken.cfg.bad")), QByteArray("\"first\"\r\n"));
    QCOMPARE(readFile(dir.filePath("Broken.cfg.bad.1")), QByteArray("\"second\"\r\n"));
    QCOMPARE(modeOf(dir.filePath("Broken.cfg.bad.1")), 0600);
    // The first record, "second", was read before the failure, so the recreated file is the
    // defaults with that server address.
    QCOMPARE(readFile(dir.filePath("Broken.cfg")),
             QByteArray(kDefaultProfile).replace("0.0.0.0", "second"));

    // A link out of the folder is neither read nor written through: the link itself is
    // kept aside, and the file it pointed at keeps its bytes and its mode.
    QByteArray outside = kDefaultProfile;
    outside.replace("0.0.0.0", "outside.example.org");
    QVERIFY(writeFile(outer.filePath("outside.cfg"), outside));
    QVERIFY(QFile::setPermissions(outer.filePath("outside.cfg"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QVERIFY(QFile::link("../outside.cfg", dir.filePath("Linked.cfg")));
    settings.CurrentProfileFile = "Linked.cfg";
    QVERIFY(!profile.LoadProfile("Linked.cfg"));
    // The link is not followed, so not even its first record reaches the fields, and the server
    // stays at the default.
    QCOMPARE(profile.fields().txtOptions[0], QString("0.0.0.0"));
    QVERIFY(dialogs.messages.last().text.endsWith(
        "\r\nThe unreadable file was kept as Linked.cfg.bad."));
    QCOMPARE(readFile(outer.filePath("outside.cfg")), outside);
    QCOMPARE(modeOf(outer.filePath("outside.cfg")), 0644);
    // The link itself was renamed aside, and a regular file with the default profile took its
    // name.
    QVERIFY(QFileInfo(dir.filePath("Linked.cfg.bad")).isSymLink());
    QVERIFY(!QFileInfo(dir.filePath("Linked.cfg")).isSymLink());
    QCOMPARE(readFile(dir.filePath("Linked.cfg")), kDefaultProfile);
}

void TestProfile::failedSaveKeepsFileAndSettings_data() {
    // field indexes the options, -1 selects the cycle text, and -2 blocks the file with a folder.
    // "1O" ends in a letter, and 99999 does not fit a port number.
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("reason");
    QTest::newRow("refresh") << 3 << "1O"
                             << "Refresh is not a valid number.";
    QTest::newRow("kick delay") << 4 << ""
                                << "Kick Delay is not a valid number.";
    QTest::newRow("port too large") << 5 << "99999"
                                    << "Rmt. Console Port is not a valid number.";
    QTest::newRow("cycle") << -1 << "x"
                           << "Cycle Time is not a valid number.";
    // An empty reason leaves only the start and end of the message to check, since contains with
    // an empty string always holds.
    QTest::newRow("file cannot be written") << -2 << ""
                                            << "";
}

void TestProfile::failedSaveKeepsFileAndSettings() {
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(QString, reason);
    Fixture fx;
    QVERIFY(fx.profile.SaveProfile("Keep.cfg", false));
    // Copied so that any change a failed save makes to the active settings shows up below.
    const ActiveSettings before = fx.settings;
    const QByteArray stored = readFile(fx.path("Keep.cfg"));

    fx.profile.fields().txtOptions[0] = "changed.example.org";
    // Set to true so the test can show that a failed save leaves it set.
    fx.profile.setOptionsChanged(true);
    QString file = "Keep.cfg";
    if (field >= 0) {
        fx.profile.fields().txtOptions[field] = value;
    } else if (field == -1) {
        fx.profile.fields().cycleText = value;
    } else {
        // A folder in the file's place makes the write itself fail.
        file = "Blocked.cfg";
        QVERIFY(QDir(fx.dir.path()).mkdir(file));
    }
    QSignalSpy interval(&fx.profile, &Profile::refreshIntervalChanged);

    QVERIFY(!fx.profile.SaveProfile(file, true));

    QCOMPARE(fx.dialogs.messages.size(), 1);
    QCOMPARE(fx.dialogs.messages[0].title, QString("VARN - Sentrel Error"));
    QCOMPARE(fx.dialogs.messages[0].icon, Dialogs::Icon::Critical);
    QVERIFY(fx.dialogs.messages[0].text.startsWith("Error Saving " + file + "\r\n"));
    QVERIFY(fx.dialogs.messages[0].text.contains(reason));
    QVERIFY(fx.dialogs.messages[0].text.endsWith("The settings were not saved."));
    // The earlier file keeps its bytes and the active settings keep their old server and port. The
    // edited fields stay as they were typed, and no interval signal is sent.
    QCOMPARE(readFile(fx.path("Keep.cfg")), stored);
    QCOMPARE(fx.settings.ServerAddress, before.ServerAddress);
    QCOMPARE(fx.settings.ConsolePort, before.ConsolePort);
    QCOMPARE(fx.settings.OptionsChanged, true);
    QCOMPARE(fx.profile.fields().txtOptions[0], QString("changed.example.org"));
    QCOMPARE(interval.size(), 0);
}

void TestProfile::fileNameCannotLeaveFolder() {
    QTemporaryDir outer;
    const QString inner = outer.filePath("program");
    QVERIFY(QDir().mkpath(inner));
    QVERIFY(writeFile(outer.filePath("outside.cfg"), kDefaultProfile));
    FakeDialogs dialogs;
    ActiveSettings settings;
    Profile profile(settings, &dialogs, inner);

    // A name climbing out of the folder, a bare .cfg and a name with another ending are all
    // refused, and none of them leaves a file behind.
    QVERIFY(!profile.SaveProfile("../escaped.cfg", false));
    QVERIFY(!profile.SaveProfile(".cfg", false));
    QVERIFY(!profile.SaveProfile("sentrel.ini", false));
    QVERIFY(!QFile::exists(outer.filePath("escaped.cfg")));
    QVERIFY(!QFile::exists(QDir(inner).filePath(".cfg")));
    QVERIFY(!QFile::exists(QDir(inner).filePath("sentrel.ini")));

    profile.fields().txtOptions[0] = "untouched";
    // A load through .. is refused, so the fields keep their value and the outside file keeps its
    // bytes.
    QVERIFY(!profile.LoadProfile("../outside.cfg"));
    QCOMPARE(profile.fields().txtOptions[0], QString("untouched"));
    QCOMPARE(readFile(outer.filePath("outside.cfg")), kDefaultProfile);
}

QTEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
