/*
 * Exercises ProfileList, which lists the profile files in a folder and loads the selected one into
 * a Profile and its ActiveSettings. It also adds, deletes and saves profiles, asking and reporting
 * through a Dialogs object. Each test builds a Fixture over a fresh temporary folder and writes
 * profile files with a separate Profile, so the tested objects only see those files when
 * ListProfiles runs. Answers to prompts are queued in the fake dialogs before the call that asks.
 * Each test then checks the list, the settings, the files on disk and the messages the fake
 * dialogs recorded.
 */
#include "automsg/automsgfile.h"
#include "profiles/profilelist.h"
#include "storage/recordformat.h"
#include "support/fakedialogs.h"
#include "support/profilefixtures.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ProfileFixtures;

namespace {

// Splits a file into its records with Record::Reader, stopping at the first empty optional
// returned by next().
QStringList recordsOf(const QString &path) {
    QStringList out;
    const QByteArray bytes = readFile(path);
    Record::Reader reader(bytes);
    while (const auto r = reader.next())
        out.append(*r);
    return out;
}

// Members are initialised in declaration order. The folder, dialogs and settings must exist before
// the Profile that takes them, and the Profile must exist before the list built on it, so
// reordering these members breaks construction.
struct Fixture {
    QTemporaryDir dir;
    FakeDialogs dialogs;
    ActiveSettings settings;
    Profile profile{settings, &dialogs, dir.path()};
    ProfileList list{profile};

    QString path(const QString &name) const { return dir.filePath(name); }
    // Writes a profile file behind the program's back.
    void addProfile(const QString &file, const ProfileFields &fields = ProfileFields::defaults()) {
        // A throwaway Profile with its own settings and dialogs writes the file, so fx.settings
        // and the fake dialogs' message log stay untouched. A failing QVERIFY here returns only
        // from this helper, not from the test.
        ActiveSettings scratch;
        FakeDialogs quiet;
        Profile writer(scratch, &quiet, dir.path());
        writer.setFields(fields);
        QVERIFY(writer.SaveProfile(file, false));
    }
    // Lists regular files, hidden ones included, sorted by name. Directories, such as the one made
    // to block a save, don't appear.
    QStringList files() const {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

} // namespace

class TestProfileList : public QObject {
    Q_OBJECT
private slots:
    void listCaseRules();
    void selection_data();
    void selection();
    void emptyFolder();
    void addRefused_data();
    void addRefused();
    void addCreatesServer();
    void addThatCannotSaveChangesNothing();
    void deleteLastServerRefused();
    void deleteAsksFirst();
    void scrollSavesCurrentProfile();
    void askToSaveChanges();
};

// Only names ending in ".cfg" in that exact case are listed, shown without the extension. "C.CFG",
// "d.cfg.bak", "e.txt" and the folder "folder.cfg" are all left out, leaving A and b.
void TestProfileList::listCaseRules() {
    Fixture fx;
    ProfileFields b = officeFields();
    fx.addProfile("A.cfg");
    fx.addProfile("b.cfg", b);
    fx.addProfile("C.CFG");
    QVERIFY(QFile::copy(fx.path("A.cfg"), fx.path("d.cfg.bak")));
    QVERIFY(QFile::copy(fx.path("A.cfg"), fx.path("e.txt")));
    QVERIFY(QDir(fx.dir.path()).mkdir("folder.cfg"));
    fx.settings.CurrentProfileFile = "b.cfg";
    QSignalSpy changed(&fx.list, &ProfileList::listChanged);
    QSignalSpy selected(&fx.list, &ProfileList::profileSelected);

    // One ListProfiles call loads the selected profile's fields and emits exactly one listChanged
    // and one profileSelected, with no message box.
    fx.list.ListProfiles();

    QCOMPARE(fx.list.entries(), QStringList({"A", "b"}));
    QCOMPARE(fx.list.selectedIndex(), 1);
    QCOMPARE(fx.list.selectedName(), QString("b"));
    QCOMPARE(fx.profile.fields(), b);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(selected.size(), 1);
    QVERIFY(fx.dialogs.messages.isEmpty());
}

void TestProfileList::selection_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("file");
    // CurrentProfileFile is matched ignoring case, then rewritten with the name as found on disk.
    // An unmatched or empty name falls back to the first entry, Alpha.cfg.
    QTest::newRow("case ignored") << "default.cfg" << 1 << "Default.cfg";
    QTest::newRow("exact") << "Office.cfg" << 2 << "Office.cfg";
    QTest::newRow("no match takes the first") << "gone.cfg" << 0 << "Alpha.cfg";
    QTest::newRow("nothing current takes the first") << "" << 0 << "Alpha.cfg";
}

void TestProfileList::selection() {
    QFETCH(QString, current);
    QFETCH(int, index);
    QFETCH(QString, file);
    Fixture fx;
    ProfileFields alpha = officeFields();
    alpha.txtOptions[0] = "alpha.example.org";
    fx.addProfile("Alpha.cfg", alpha);
    fx.addProfile("Default.cfg");
    fx.addProfile("Office.cfg", officeFields());
    fx.settings.CurrentProfileFile = current;

    fx.list.ListProfiles();

    QCOMPARE(fx.list.selectedIndex(), index);
    QCOMPARE(fx.settings.CurrentProfileFile, file);
    QCOMPARE(fx.settings.ServerAddress,
             index == 0 ? QString("alpha.example.org")
                        : (index == 1 ? QString("0.0.0.0") : QString("10.1.1.1")));
}

void TestProfileList::emptyFolder() {
    Fixture fx;
    QSignalSpy selected(&fx.list, &ProfileList::profileSelected);
    // With no profiles, the selection stays at -1 and no selection signal fires. DeleteServer then
    // fails without showing any message.
    fx.list.ListProfiles();
    QVERIFY(fx.list.entries().isEmpty());
    QCOMPARE(fx.list.selectedIndex(), -1);
    QCOMPARE(selected.size(), 0);
    QVERIFY(!fx.list.DeleteServer());
    QVERIFY(fx.dialogs.messages.isEmpty());
}

void TestProfileList::addRefused_data() {
    // A disengaged optional stands for a cancelled input box. Rows with empty text expect no
    // message box at all; icon is an int column so those rows can hold 0.
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("icon");
    QTest::newRow("colon") << std::optional<QString>("a:b")
                           << "Illegal Characters.  Filenames cannot use: \\/:*?<>|\""
                           << "VARN Sentrel Error" << int(Dialogs::Icon::Critical);
    QTest::newRow("double quote") << std::optional<QString>("say\"")
                                  << "Illegal Characters.  Filenames cannot use: \\/:*?<>|\""
                                  << "VARN Sentrel Error" << int(Dialogs::Icon::Critical);
    QTest::newRow("slash") << std::optional<QString>("../up")
                           << "Illegal Characters.  Filenames cannot use: \\/:*?<>|\""
                           << "VARN Sentrel Error" << int(Dialogs::Icon::Critical);
    // The duplicate check ignores case, so OFFICE clashes with Office.cfg. It is refused with a
    // different title and no icon.
    QTest::newRow("duplicate in other case")
        << std::optional<QString>("OFFICE") << "Name Already in Use. Please use a different name."
        << "VARN - Error" << int(Dialogs::Icon::None);
    QTest::newRow("cancelled") << std::optional<QString>() << ""
                               << "" << 0;
    QTest::newRow("empty") << std::optional<QString>("") << ""
                           << "" << 0;
}

void TestProfileList::addRefused() {
    QFETCH(std::optional<QString>, answer);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(int, icon);
    Fixture fx;
    fx.addProfile("Office.cfg", officeFields());
    fx.settings.CurrentProfileFile = "Office.cfg";
    fx.list.ListProfiles();
    const QStringList before = fx.files();
    fx.dialogs.inputAnswers.append(answer);

    // Button index 0 adds a server. It prompts once, and a refused or cancelled name leaves the
    // files, list, current file, fields and OptionsChanged exactly as before.
    fx.list.cmdServer_Click(0);

    QCOMPARE(fx.dialogs.inputs.size(), 1);
    QCOMPARE(fx.dialogs.inputs[0].prompt, QString("Enter a Server Name"));
    QCOMPARE(fx.dialogs.inputs[0].title, QString("Add A New Server"));
    if (text.isEmpty()) {
        QVERIFY(fx.dialogs.messages.isEmpty());
    } else {
        QCOMPARE(fx.dialogs.messages.size(), 1);
        QCOMPARE(fx.dialogs.messages[0].text, text);
        QCOMPARE(fx.dialogs.messages[0].title, title);
        QCOMPARE(int(fx.dialogs.messages[0].icon), icon);
    }
    QCOMPARE(fx.files(), before);
    QCOMPARE(fx.list.entries(), QStringList({"Office"}));
    QCOMPARE(fx.settings.CurrentProfileFile, QString("Office.cfg"));
    QCOMPARE(fx.profile.fields(), officeFields());
    QCOMPARE(fx.settings.OptionsChanged, false);
}

void TestProfileList::addCreatesServer() {
    Fixture fx;
    fx.addProfile("Office.cfg", officeFields());
    fx.settings.CurrentProfileFile = "Office.cfg";
    fx.list.ListProfiles();
    fx.dialogs.inputAnswers.append(QString("New Server"));

    fx.list.cmdServer_Click(0);

    QVERIFY(fx.dialogs.messages.isEmpty());
    // The new name sorts before Office, becomes the selection and sets OptionsChanged.
    QCOMPARE(fx.list.entries(), QStringList({"New Server", "Office"}));
    QCOMPARE(fx.list.selectedName(), QString("New Server"));
    QCOMPARE(fx.settings.CurrentProfileFile, QString("New Server.cfg"));
    QCOMPARE(fx.settings.OptionsChanged, true);

    // Address, user, password and console port are placeholders; the rest comes from the
    // profile shown before, the cycle time too until the next save.
    const QStringList records = recordsOf(fx.path("New Server.cfg"));
    QCOMPARE(records, QStringList({"0.0.0.0", "username", "changeme", "30", "5", "4711", "Cap1",
                                   "Msg1", "Cap2", "Msg2", "Cap3", "Msg3", "1", "20", "14600"}));
    QCOMPARE(fx.profile.fields().cycleText, QString("15"));
    // The settings take the new file's console port. The new .varn holds the encoded default
    // messages, and mode 0600 makes the profile file readable and writable by its owner only.
    QCOMPARE(fx.settings.ConsolePort, quint16(4711));
    QCOMPARE(readFile(fx.path("New Server.varn")),
             AutoMsgFile::encode(AutoMsgFile::defaultMessages()));
    QCOMPARE(modeOf(fx.path("New Server.cfg")), 0600);
}

void TestProfileList::addThatCannotSaveChangesNothing() {
    Fixture fx;
    fx.addProfile("Office.cfg", officeFields());
    fx.settings.CurrentProfileFile = "Office.cfg";
    fx.list.ListProfiles();
    // A directory with the target name makes the save fail. AddServer then returns false, shows
    // one error, creates no .varn file and changes neither the selection, the fields nor the list.
    QVERIFY(QDir(fx.dir.path()).mkdir("Blocked.cfg"));
    fx.dialogs.inputAnswers.append(QString("Blocked"));

    QVERIFY(!fx.list.AddServer());

    QCOMPARE(fx.dialogs.messages.size(), 1);
    QCOMPARE(fx.dialogs.messages[0].title, QString("VARN - Sentrel Error"));
    QVERIFY(!QFile::exists(fx.path("Blocked.varn")));
    QCOMPARE(fx.settings.CurrentProfileFile, QString("Office.cfg"));
    QCOMPARE(fx.profile.fields(), officeFields());
    QCOMPARE(fx.list.entries(), QStringList({"Office"}));
}

void TestProfileList::deleteLastServerRefused() {
    Fixture fx;
    fx.addProfile("Office.cfg");
    fx.list.ListProfiles();

    // Button index 1 deletes. With a single profile the delete is refused and the file stays.
    fx.list.cmdServer_Click(1);

    QCOMPARE(fx.dialogs.messages.size(), 1);
    QCOMPARE(
        fx.dialogs.messages[0].text,
        QString("Unable to delete Office.cfg\r\nYou must have at least One server config file."));
    QCOMPARE(fx.dialogs.messages[0].title, QString("VARN Error"));
    QCOMPARE(fx.dialogs.messages[0].icon, Dialogs::Icon::Exclamation);
    QVERIFY(QFile::exists(fx.path("Office.cfg")));
}

void TestProfileList::deleteAsksFirst() {
    Fixture fx;
    fx.addProfile("Alpha.cfg");
    fx.addProfile("Office.cfg", officeFields());
    QVERIFY(AutoMsgFile::save(fx.path("Office.varn"), {"hi"}).isEmpty());
    fx.settings.CurrentProfileFile = "Office.cfg";
    fx.list.ListProfiles();
    QSignalSpy focus(&fx.list, &ProfileList::mainWindowFocusRequested);

    // After No, both Office.cfg and Office.varn remain. The main window is asked for focus after
    // the question whichever answer is given, so focus rises to 2 after the Yes below.
    fx.dialogs.answers.append(Dialogs::Answer::No);
    QVERIFY(!fx.list.DeleteServer());
    QCOMPARE(fx.dialogs.messages.size(), 1);
    QCOMPARE(fx.dialogs.messages[0].text, QString("Remove ' Office ' from your server list?"));
    QCOMPARE(fx.dialogs.messages[0].title, QString("VARN - Sentrel"));
    QCOMPARE(fx.dialogs.messages[0].icon, Dialogs::Icon::Question);
    QCOMPARE(fx.dialogs.messages[0].buttons, Dialogs::Buttons::YesNo);
    QCOMPARE(fx.files(), QStringList({"Alpha.cfg", "Office.cfg", "Office.varn"}));
    QCOMPARE(focus.size(), 1);

    // Yes removes the .cfg and its .varn, selects the remaining Alpha and loads its default
    // fields.
    fx.dialogs.answers.append(Dialogs::Answer::Yes);
    QVERIFY(fx.list.DeleteServer());
    QCOMPARE(fx.files(), QStringList({"Alpha.cfg"}));
    QCOMPARE(fx.list.entries(), QStringList({"Alpha"}));
    QCOMPARE(fx.list.selectedIndex(), 0);
    QCOMPARE(fx.settings.CurrentProfileFile, QString("Alpha.cfg"));
    QCOMPARE(fx.profile.fields(), ProfileFields::defaults());
    QCOMPARE(focus.size(), 2);
}

void TestProfileList::scrollSavesCurrentProfile() {
    Fixture fx;
    fx.addProfile("Office.cfg");
    fx.list.ListProfiles();
    // Combo1_Scroll writes the edited fields to the current file without any message; record 0
    // holds txtOptions[0].
    fx.profile.fields().txtOptions[0] = "scrolled.example.org";
    fx.list.Combo1_Scroll();
    QCOMPARE(recordsOf(fx.path("Office.cfg")).value(0), QString("scrolled.example.org"));
    QVERIFY(fx.dialogs.messages.isEmpty());
}

void TestProfileList::askToSaveChanges() {
    Fixture fx;
    fx.addProfile("Office.cfg", officeFields());
    fx.list.ListProfiles();

    // Clean: nothing to ask.
    fx.list.AskToSaveChanges();
    QVERIFY(fx.dialogs.messages.isEmpty());

    // Edited and taken back: the fields hold the saved values, so nothing is asked.
    fx.profile.fields().txtOptions[1] = "edited";
    // The flag alone doesn't cause a prompt. The fields are compared with the saved file, and when
    // they match the flag is cleared.
    fx.profile.setOptionsChanged(true);
    fx.profile.fields().txtOptions[1] = "boss";
    fx.list.AskToSaveChanges();
    QVERIFY(fx.dialogs.messages.isEmpty());
    QCOMPARE(fx.settings.OptionsChanged, false);

    // No: the edit is thrown away.
    fx.profile.fields().txtOptions[1] = "edited";
    fx.profile.setOptionsChanged(true);
    // The queued No answers the question. The saved value "boss" is reloaded into the fields and
    // the flag is cleared.
    fx.dialogs.answers.append(Dialogs::Answer::No);
    fx.list.AskToSaveChanges();
    QCOMPARE(fx.dialogs.messages.size(), 1);
    QCOMPARE(fx.dialogs.messages[0].text, QString("Save Changes to Office settings?"));
    QCOMPARE(fx.dialogs.messages[0].title, QString("VARN Sentrel"));
    QCOMPARE(fx.dialogs.messages[0].icon, Dialogs::Icon::Question);
    QCOMPARE(fx.dialogs.messages[0].buttons, Dialogs::Buttons::YesNo);
    QCOMPARE(fx.profile.fields().txtOptions[1], QString("boss"));
    QCOMPARE(fx.settings.OptionsChanged, false);

    // Yes: saved, with the confirmation.
    fx.profile.fields().txtOptions[1] = "edited";
    fx.profile.setOptionsChanged(true);
    // Yes adds two messages, the question at index 1 and the confirmation at index 2. It writes
    // record 1 to disk and carries txtOptions[1] into ConsoleUsername.
    fx.dialogs.answers.append(Dialogs::Answer::Yes);
    fx.list.AskToSaveChanges();
    QCOMPARE(fx.dialogs.messages.size(), 3);
    QCOMPARE(fx.dialogs.messages[2].text, QString("Office settings Saved Successfully"));
    QCOMPARE(recordsOf(fx.path("Office.cfg")).value(1), QString("edited"));
    QCOMPARE(fx.settings.ConsoleUsername, QString("edited"));
    QCOMPARE(fx.settings.OptionsChanged, false);
}

QTEST_GUILESS_MAIN(TestProfileList)
#include "tst_profilelist.moc"
