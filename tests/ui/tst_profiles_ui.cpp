/*
 * Drives the main window's server profiles end to end with Qt Test, each test against a fresh
 * temporary folder. init creates the folder and a WindowRun over it; a test writes any starting
 * files first, then starts the run and acts through the Options tab, the server combo and its
 * buttons. Dialog answers are queued on the run's dialogs before the action that raises them, and
 * the boxes recorded are checked afterwards together with the files on disk. Each test that uses
 * makeProfile calls it before starting m_run, so the main run reads at start what the helper run
 * saved.
 */
#include "tst_options_fixture.h"

#include "automsg/automsgfile.h"
#include "storage/recordformat.h"
#include "ui/actionbutton.h"
#include "util/datafolder.h"

#include <QClipboard>
#include <QComboBox>
#include <QDirIterator>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QWheelEvent>

// The profiles as the main window uses them: start-up with sentrel.ini, the server list,
// ADD and DEL, switching servers, and what survives a restart.
class TestProfilesUi : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function, so each test gets an empty folder and a run
    // that has not started.
    void init();
    // Called after every test function, passed or failed.
    void cleanup();

    void firstStartInEmptyFolder();
    void firstStartInstalledUnderEmptyHome();
    void iniNamingDeletedProfile();
    void listShowsExactCfgOnly();
    void profilesSurviveRestart();
    // Supplies the rows that addRefused runs once each.
    void addRefused_data();
    void addRefused();
    void addCreatesServer();
    void deleteLastServerRefused();
    void deleteAsksThenRemoves();
    void chooseServer_data();
    void chooseServer();
    void choosingWithFailedSaveStays();
    void refusedEntryKeepsServer();
    void damagedProfileGetsNoOtherPassword();

private:
    // Texts of the server combo's entries in list order, so a test can compare the whole list at
    // once.
    QStringList comboItems() const;
    // Writes a profile through a window of its own, then closes it.
    void makeProfile(const QString &name, const QString &address);

    // Recreated for each test; the profiles, sentrel.ini and the record database of a run live
    // here.
    std::unique_ptr<QTemporaryDir> m_folder;
    // Run of the main window under test over m_folder; tests start it themselves after laying down
    // any files.
    std::unique_ptr<WindowRun> m_run;
};

void TestProfilesUi::init() {
    // The run takes the folder's path, so the folder is made first.
    m_folder = std::make_unique<QTemporaryDir>();
    m_run = std::make_unique<WindowRun>(m_folder->path());
}

void TestProfilesUi::cleanup() {
    // The run is dropped while its folder still exists; the folder's removal comes second.
    m_run.reset();
    m_folder.reset();
}

QStringList TestProfilesUi::comboItems() const {
    QStringList items;
    QComboBox *combo = m_run->options()->Combo1();
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

void TestProfilesUi::makeProfile(const QString &name, const QString &address) {
    // A separate run over the same folder: what it saves and writes on close is what m_run finds
    // at its own start.
    WindowRun maker(m_folder->path());
    QVERIFY(maker.start());
    maker.window->pressTab(form1::OptionsTabIndex);
    // The name is queued before the click so the input prompt that ADD (cmdServer(0)) raises is
    // answered with it.
    maker.dialogs.inputAnswers << name;
    QTest::mouseClick(maker.options()->cmdServer(0), Qt::LeftButton);
    // field(0) holds the server address; a new profile starts with the placeholder address until
    // this is typed.
    WindowRun::type(maker.field(0), address);
    QTest::mouseClick(maker.options()->cmdSaveOptions(), Qt::LeftButton);
    // Closing leaves sentrel.ini naming the new profile, as profilesSurviveRestart checks.
    maker.close();
}

void TestProfilesUi::firstStartInEmptyFolder() {
    QVERIFY(m_run->start());
    // The new profile's auto messages are not there yet either.
    QCOMPARE(m_run->dialogs.messages.size(), 2);
    QCOMPARE(m_run->dialogs.messages[1].title, QStringLiteral("VARN - File Not Found"));
    const FakeDialogs::Message &box = m_run->dialogs.messages.first();
    QCOMPARE(box.text,
             QStringLiteral("Error Reading SENTREL.INI or File Not Found\r\nCreating Default.cfg"));
    QCOMPARE(box.title, QStringLiteral("VARN Error"));
    QCOMPARE(box.icon, Dialogs::Icon::Information);

    // Besides the record of player actions (and its write-ahead log while it is open).
    QStringList files = QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QVERIFY(files.removeAll(QStringLiteral("sentrel-record.db")) == 1);
    files.removeIf([](const QString &name) { return name.startsWith("sentrel-record.db-"); });
    QCOMPARE(files, (QStringList{"Default.cfg", "Default.varn", "sentrel.ini"}));
    QCOMPARE(readFile(m_run->path("Default.cfg")), kDefaultProfile);
    // Counts the line ends apart from kDefaultProfile, so a change to the stored layout or to CRLF
    // endings shows up here as well.
    QCOMPARE(readFile(m_run->path("Default.cfg")).count("\r\n"), 19);
    // sentrel.ini holds only the quoted file name of the active profile, ended by CRLF.
    QCOMPARE(readFile(m_run->path("sentrel.ini")), QByteArray("\"Default.cfg\"\r\n"));
    // The profile holds a password: nobody but its owner may read it.
    for (const char *name : {"Default.cfg", "sentrel.ini"}) {
        const QFileDevice::Permissions permissions = QFileInfo(m_run->path(name)).permissions();
        QVERIFY(permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(!(permissions & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                 QFileDevice::ReadOther | QFileDevice::WriteOther)));
    }

    QCOMPARE(comboItems(), QStringList{"Default"});
    QCOMPARE(m_run->options()->Combo1()->currentText(), QStringLiteral("Default"));
    QCOMPARE(m_run->window->activeSettings().CurrentProfileFile, QStringLiteral("Default.cfg"));
    // field(2) shows the default password placeholder of a new profile.
    QCOMPARE(m_run->field(2)->text(), QStringLiteral("changeme"));
    // Nothing is unsaved right after start, so the save button stays disabled.
    QVERIFY(!m_run->options()->cmdSaveOptions()->isEnabled());
    QCOMPARE(m_run->window->autoMessages(), AutoMsgFile::defaultMessages());

    // Showing the Options tab refills the list and asks nothing.
    m_run->window->pressTab(form1::OptionsTabIndex);
    QCOMPARE(comboItems(), QStringList{"Default"});
    // Still two: refilling the list raised no new box.
    QCOMPARE(m_run->dialogs.messages.size(), 2);
}

// An installed program (its folder read-only) started by a user whose home is empty:
// the first start's files go to the configuration folder, owner-only, and nowhere else.
void TestProfilesUi::firstStartInstalledUnderEmptyHome() {
    // program stands for the install folder and home for the user's empty home folder.
    QTemporaryDir program;
    QTemporaryDir home;
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                              QFileDevice::ReadOther | QFileDevice::ExeOther;
    // Read and execute for everyone and no write, so the program folder cannot take the first
    // start's files.
    QVERIFY(QFile::setPermissions(program.path(), readOnly));
    // HOME and XDG_CONFIG_HOME are saved so the process environment can be put back right after
    // the inputs are read; hadXdg tells an unset variable from an empty one.
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedXdg = qgetenv("XDG_CONFIG_HOME");
    const bool hadXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    // With XDG_CONFIG_HOME unset, the configuration folder is expected under HOME/.config, as the
    // expected path below assumes.
    qunsetenv("XDG_CONFIG_HOME");
    // The program's name names the folder.
    const QString testName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("VARN Sentrel"));
    // The inputs are captured here, so the environment and the application name are restored at
    // once and the rest of the test runs under the originals.
    DataFolder::Inputs inputs = DataFolder::inputsForThisProcess();
    QCoreApplication::setApplicationName(testName);
    qputenv("HOME", savedHome);
    if (hadXdg)
        qputenv("XDG_CONFIG_HOME", savedXdg);
    // The temporary folder replaces the real program folder in the captured inputs.
    inputs.programFolder = program.path();
    // Given, not probed: root may write into a read-only folder.
    inputs.programFolderWritable = false;
    // With the program folder not writable, choose must fall back to the application's folder
    // under home/.config.
    const DataFolder::Choice choice = DataFolder::choose(inputs);
    const QString config = QDir(home.path()).filePath(QStringLiteral(".config/VARN Sentrel"));
    QCOMPARE(choice.folder, config);

    // The run works in the chosen folder just as the other tests work in m_folder.
    WindowRun run(choice.folder);
    QVERIFY(run.start());
    // The first start's box, then the auto messages' "not found" box.
    QCOMPARE(run.dialogs.messages.size(), 2);
    QCOMPARE(run.dialogs.messages.first().text,
             QStringLiteral("Error Reading SENTREL.INI or File Not Found\r\nCreating Default.cfg"));
    QCOMPARE(readFile(run.path("Default.cfg")), kDefaultProfile);
    run.close();

    // The mask keeps the owner, group and other bits, so the comparisons below see exactly those.
    const QFileDevice::Permissions ownerGroupOther(0x7077);
    // The folder itself is owner-only: read, write and execute for the owner, nothing for group or
    // others.
    QCOMPARE(QFileInfo(config).permissions() & ownerGroupOther,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const char *name : {"Default.cfg", "Default.varn", "sentrel-record.db"})
        QCOMPARE(QFileInfo(run.path(name)).permissions() & ownerGroupOther,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Every entry under home, hidden ones included, made relative and sorted, so the list must
    // match exactly: the config folder chain and its four files, nothing else.
    QStringList written;
    QDirIterator it(home.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        written << QDir(home.path()).relativeFilePath(it.next());
    written.sort();
    QCOMPARE(
        written,
        (QStringList{".config", ".config/VARN Sentrel", ".config/VARN Sentrel/Default.cfg",
                     ".config/VARN Sentrel/Default.varn", ".config/VARN Sentrel/sentrel-record.db",
                     ".config/VARN Sentrel/sentrel.ini"}));
    // The read-only program folder stays empty.
    QVERIFY(QDir(program.path())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                .isEmpty());
    // Owner write is given back so the QTemporaryDir can delete the folder when it goes out of
    // scope.
    QFile::setPermissions(program.path(), readOnly | QFileDevice::WriteOwner);
}

void TestProfilesUi::iniNamingDeletedProfile() {
    // sentrel.ini names a profile whose .cfg file is absent.
    QVERIFY(writeFile(m_run->path("sentrel.ini"), "\"Gone.cfg\"\r\n"));
    // Gone.varn exists, so the only box expected is about the missing config; an empty result from
    // save is taken as success.
    QVERIFY(AutoMsgFile::save(m_run->path("Gone.varn"), {}).isEmpty());
    QVERIFY(m_run->start());
    QCOMPARE(m_run->dialogs.messages.size(), 1);
    const FakeDialogs::Message &box = m_run->dialogs.messages.first();
    QCOMPARE(box.text, QStringLiteral("Error Loading Gone.cfg\r\nThis may be due to an upgrade.\r\n"
                                      "VARN-Sentrel will create a new: Gone.cfg\r\n"
                                      "Check Your Settings."));
    QCOMPARE(box.title, QStringLiteral("Creating New Config File"));
    QCOMPARE(box.icon, Dialogs::Icon::Information);
    // The missing profile is recreated under the same name from the defaults.
    QCOMPARE(readFile(m_run->path("Gone.cfg")), kDefaultProfile);
    QCOMPARE(comboItems(), QStringList{"Gone"});
    QCOMPARE(m_run->options()->Combo1()->currentText(), QStringLiteral("Gone"));
}

void TestProfilesUi::listShowsExactCfgOnly() {
    QVERIFY(writeFile(m_run->path("sentrel.ini"), "\"b.cfg\"\r\n"));
    // C.CFG differs from the .cfg ending only in case and must stay out of the list.
    for (const char *name : {"A.cfg", "b.cfg", "C.CFG"}) {
        QByteArray bytes = kDefaultProfile;
        // Each file's address is replaced by its own file name, so field(0) later tells which file
        // was loaded.
        QVERIFY(writeFile(m_run->path(name), bytes.replace("0.0.0.0", name)));
    }
    QVERIFY(AutoMsgFile::save(m_run->path("b.varn"), {}).isEmpty());
    QVERIFY(m_run->start());
    // b.cfg is readable and b.varn present, so start shows no box at all.
    QVERIFY(m_run->dialogs.messages.isEmpty());
    QCOMPARE(comboItems(), (QStringList{"A", "b"}));
    QCOMPARE(m_run->options()->Combo1()->currentText(), QStringLiteral("b"));
    // The address shown is b.cfg's own name, proving b.cfg, the file sentrel.ini names, was the
    // one loaded.
    QCOMPARE(m_run->field(0)->text(), QStringLiteral("b.cfg"));
}

void TestProfilesUi::profilesSurviveRestart() {
    // m_run has not started yet; the helper run's close leaves sentrel.ini naming Office.
    makeProfile(QStringLiteral("Office"), QStringLiteral("game.example.org"));
    QCOMPARE(readFile(m_run->path("sentrel.ini")), QByteArray("\"Office.cfg\"\r\n"));

    // Restart picks up Office from sentrel.ini and shows its address both in field(0) and in the
    // active settings.
    QVERIFY(m_run->start());
    QVERIFY(m_run->dialogs.messages.isEmpty());
    QCOMPARE(comboItems(), (QStringList{"Default", "Office"}));
    QCOMPARE(m_run->options()->Combo1()->currentText(), QStringLiteral("Office"));
    QCOMPARE(m_run->field(0)->text(), QStringLiteral("game.example.org"));
    QCOMPARE(m_run->window->activeSettings().ServerAddress, QStringLiteral("game.example.org"));
    // Office's auto messages were written with the defaults when ADD created the profile.
    QCOMPARE(m_run->window->autoMessages(), AutoMsgFile::defaultMessages());
    QVERIFY(!m_run->options()->cmdSaveOptions()->isEnabled());
}

void TestProfilesUi::addRefused_data() {
    // std::optional separates a cancelled prompt (no value) from an empty answer (an empty
    // string).
    QTest::addColumn<std::optional<QString>>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("icon");

    // The cancelled and empty rows expect no box; their blank title and zero icon are never
    // compared.
    QTest::newRow("cancelled") << std::optional<QString>() << ""
                               << "" << 0;
    QTest::newRow("empty") << std::optional<QString>(QString()) << ""
                           << "" << 0;
    QTest::newRow("colon") << std::optional<QString>("a:b")
                           << "Illegal Characters.  Filenames cannot use: \\/:*?<>|\""
                           << "VARN Sentrel Error" << int(Dialogs::Icon::Critical);
    QTest::newRow("double quote") << std::optional<QString>("a\"b")
                                  << "Illegal Characters.  Filenames cannot use: \\/:*?<>|\""
                                  << "VARN Sentrel Error" << int(Dialogs::Icon::Critical);
    // DEFAULT clashes with Default: names are compared without regard to case.
    QTest::newRow("same name in other case")
        << std::optional<QString>("DEFAULT") << "Name Already in Use. Please use a different name."
        << "VARN - Error" << int(Dialogs::Icon::None);
}

void TestProfilesUi::addRefused() {
    QFETCH(std::optional<QString>, name);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(int, icon);
    QVERIFY(m_run->start());
    m_run->window->pressTab(form1::OptionsTabIndex);
    // Boxes from start-up and from showing the tab are cleared, so only those raised by ADD count.
    m_run->dialogs.messages.clear();
    // Snapshot of the folder; any file ADD wrote despite refusing would fail the comparison at the
    // end.
    const QStringList before = QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden);

    // One answer queued for the single prompt; the row with no value plays the cancelled prompt.
    m_run->dialogs.inputAnswers << name;
    QTest::mouseClick(m_run->options()->cmdServer(0), Qt::LeftButton);
    QCOMPARE(m_run->dialogs.inputs.size(), 1);
    QCOMPARE(m_run->dialogs.inputs.first().prompt, QStringLiteral("Enter a Server Name"));
    QCOMPARE(m_run->dialogs.inputs.first().title, QStringLiteral("Add A New Server"));
    // A row with empty text expects no box; otherwise exactly one, with the row's text, title and
    // icon.
    QCOMPARE(m_run->dialogs.messages.size(), text.isEmpty() ? 0 : 1);
    if (!text.isEmpty()) {
        QCOMPARE(m_run->dialogs.messages.first().text, text);
        QCOMPARE(m_run->dialogs.messages.first().title, title);
        QCOMPARE(int(m_run->dialogs.messages.first().icon), icon);
    }
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden), before);
    QCOMPARE(comboItems(), QStringList{"Default"});
    // A refused name leaves nothing unsaved.
    QVERIFY(!m_run->options()->cmdSaveOptions()->isEnabled());
}

void TestProfilesUi::addCreatesServer() {
    QVERIFY(m_run->start());
    m_run->window->pressTab(form1::OptionsTabIndex);
    // Edits that the new server takes over, except for its address and credentials.
    WindowRun::type(m_run->field(0), QStringLiteral("old.example.org"));
    // field(4) is edited as well and carried into the new server's stored records.
    WindowRun::type(m_run->field(4), QStringLiteral("5"));
    // The text typed into mnuOpt(1) is likewise carried over.
    WindowRun::type(m_run->mnuOpt(1), QStringLiteral("Stop, please"));
    m_run->dialogs.messages.clear();

    m_run->dialogs.inputAnswers << QStringLiteral("Office");
    QTest::mouseClick(m_run->options()->cmdServer(0), Qt::LeftButton);
    QVERIFY(m_run->dialogs.messages.isEmpty());
    QCOMPARE(comboItems(), (QStringList{"Default", "Office"}));
    QCOMPARE(m_run->options()->Combo1()->currentText(), QStringLiteral("Office"));
    QCOMPARE(m_run->window->activeSettings().CurrentProfileFile, QStringLiteral("Office.cfg"));
    // The address falls back to the placeholder while the edited field(4) value stays.
    QCOMPARE(m_run->field(0)->text(), QStringLiteral("0.0.0.0"));
    QCOMPARE(m_run->field(4)->text(), QStringLiteral("5"));

    // Records 1, 2, 3 and 6 hold the placeholders, the others the profile shown before.
    const QByteArray stored = readFile(m_run->path("Office.cfg"));
    // The reader yields one record per call until it returns nothing.
    Record::Reader reader(stored);
    QStringList records;
    while (const auto record = reader.next())
        records << *record;
    QCOMPARE(records.size(), 15);
    QCOMPARE(records.mid(0, 6),
             (QStringList{"0.0.0.0", "username", "changeme", "10", "5", "4711"}));
    // Index 7 holds the text typed into mnuOpt(1).
    QCOMPARE(records[7], QStringLiteral("Stop, please"));
    QCOMPARE(records[13], QStringLiteral("10"));
    QCOMPARE(AutoMsgFile::load(m_run->path("Office.varn")), AutoMsgFile::defaultMessages());
    QCOMPARE(m_run->window->profile().fields().cycleText, QStringLiteral("15"));
    // The earlier server keeps its stored values.
    QCOMPARE(readFile(m_run->path("Default.cfg")), kDefaultProfile);

    // The new server counts as unsaved: leaving the tab asks about it.
    QVERIFY(m_run->options()->cmdSaveOptions()->isEnabled());
    // No is queued for the save question that leaving the tab raises.
    m_run->dialogs.answers << Dialogs::Answer::No;
    m_run->window->pressTab(form1::PlayersTabIndex);
    QCOMPARE(m_run->dialogs.messages.size(), 1);
    QCOMPARE(m_run->dialogs.messages.first().text,
             QStringLiteral("Save Changes to Office settings?"));
}

void TestProfilesUi::deleteLastServerRefused() {
    QVERIFY(m_run->start());
    m_run->window->pressTab(form1::OptionsTabIndex);
    m_run->dialogs.messages.clear();
    // cmdServer(1) is DEL; with a single profile left it is refused before any question.
    QTest::mouseClick(m_run->options()->cmdServer(1), Qt::LeftButton);
    QCOMPARE(m_run->dialogs.messages.size(), 1);
    const FakeDialogs::Message &box = m_run->dialogs.messages.first();
    QCOMPARE(box.text, QStringLiteral("Unable to delete Default.cfg\r\nYou must have at least One "
                                      "server config file."));
    QCOMPARE(box.title, QStringLiteral("VARN Error"));
    QCOMPARE(box.icon, Dialogs::Icon::Exclamation);
    // The last profile's file stays on disk.
    QVERIFY(QFile::exists(m_run->path("Default.cfg")));
    QCOMPARE(comboItems(), QStringList{"Default"});
}

void TestProfilesUi::deleteAsksThenRemoves() {
    makeProfile(QStringLiteral("Office"), QStringLiteral("game.example.org"));
    QVERIFY(m_run->start());
    m_run->window->pressTab(form1::OptionsTabIndex);
    // Office is current because the helper run's close left sentrel.ini naming it.
    QCOMPARE(m_run->options()->Combo1()->currentText(), QStringLiteral("Office"));

    // No is answered first: the file must stay and the focus goes back to the window.
    m_run->dialogs.answers << Dialogs::Answer::No;
    QTest::mouseClick(m_run->options()->cmdServer(1), Qt::LeftButton);
    QCOMPARE(m_run->dialogs.messages.size(), 1);
    const FakeDialogs::Message &box = m_run->dialogs.messages.first();
    QCOMPARE(box.text, QStringLiteral("Remove ' Office ' from your server list?"));
    QCOMPARE(box.title, QStringLiteral("VARN - Sentrel"));
    QCOMPARE(box.icon, Dialogs::Icon::Question);
    QCOMPARE(box.buttons, Dialogs::Buttons::YesNo);
    QVERIFY(QFile::exists(m_run->path("Office.cfg")));
    QCOMPARE(QApplication::focusWidget(), m_run->window.get());

    // The focus is put on a field first, to see that DEL moves it back to the window from there
    // too.
    WindowRun::focus(m_run->field(1));
    m_run->dialogs.answers << Dialogs::Answer::Yes;
    QTest::mouseClick(m_run->options()->cmdServer(1), Qt::LeftButton);
    // Yes removes the profile's .cfg and .varn together and falls back to Default.
    QVERIFY(!QFile::exists(m_run->path("Office.cfg")));
    QVERIFY(!QFile::exists(m_run->path("Office.varn")));
    QCOMPARE(comboItems(), QStringList{"Default"});
    QCOMPARE(m_run->field(0)->text(), QStringLiteral("0.0.0.0"));
    QCOMPARE(m_run->window->activeSettings().CurrentProfileFile, QStringLiteral("Default.cfg"));
    QCOMPARE(QApplication::focusWidget(), m_run->window.get());

    m_run->close();
    // Closing writes Default.cfg into sentrel.ini, so the deleted profile is not named at the next
    // start.
    QCOMPARE(readFile(m_run->path("sentrel.ini")), QByteArray("\"Default.cfg\"\r\n"));
}

void TestProfilesUi::chooseServer_data() {
    QTest::addColumn<bool>("edited");
    // Held as int for the data table; 0 in the row where no question is asked.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("storedAddress");

    // The 0 answer is queued but never used: with no edit there is no question.
    QTest::newRow("no edits") << false << 0 << "game.example.org";
    // storedAddress is what Office.cfg must hold afterwards: the edited address only when Yes
    // saved it.
    QTest::newRow("edits saved") << true << int(Dialogs::Answer::Yes) << "edited.example.org";
    QTest::newRow("edits dropped") << true << int(Dialogs::Answer::No) << "game.example.org";
}

void TestProfilesUi::chooseServer() {
    QFETCH(bool, edited);
    QFETCH(int, answer);
    QFETCH(QString, storedAddress);
    makeProfile(QStringLiteral("Office"), QStringLiteral("game.example.org"));
    QVERIFY(m_run->start());
    m_run->window->pressTab(form1::OptionsTabIndex);
    if (edited)
        WindowRun::type(m_run->field(0), QStringLiteral("edited.example.org"));
    // The example of a reason message ends with the choice.
    WindowRun::focus(m_run->mnuOpt(1));
    // Focusing mnuOpt(1) starts the timer; switching servers must stop it.
    QVERIFY(m_run->options()->tmrElapsedTime()->isActive());

    QComboBox *combo = m_run->options()->Combo1();
    WindowRun::focus(combo);
    m_run->dialogs.answers << Dialogs::Answer(answer);
    // Key_Up moves from Office, the second entry, to Default, the first.
    QTest::keyClick(combo, Qt::Key_Up);

    // Yes saves, which confirms with a box of its own.
    const bool saved = answer == int(Dialogs::Answer::Yes);
    // Worked through the rows: edited with Yes gives 2 boxes (the question, then the save's
    // confirmation), edited with No gives 1, no edit gives 0.
    QCOMPARE(m_run->dialogs.messages.size(), edited ? (saved ? 2 : 1) : 0);
    if (edited)
        QCOMPARE(m_run->dialogs.messages.first().text,
                 QStringLiteral("Save Changes to Office settings?"));
    // In every row the switch goes through: Default's placeholder address is shown and active, and
    // nothing is left unsaved.
    QCOMPARE(combo->currentText(), QStringLiteral("Default"));
    QCOMPARE(m_run->field(0)->text(), QStringLiteral("0.0.0.0"));
    QCOMPARE(m_run->window->activeSettings().CurrentProfileFile, QStringLiteral("Default.cfg"));
    QCOMPARE(m_run->window->activeSettings().ServerAddress, QStringLiteral("0.0.0.0"));
    QVERIFY(!m_run->options()->cmdSaveOptions()->isEnabled());
    QVERIFY(!m_run->options()->tmrElapsedTime()->isActive());
    // Stored records are quoted, so the file begins with the quoted address.
    QVERIFY(readFile(m_run->path("Office.cfg")).startsWith("\"" + storedAddress.toLatin1() + "\""));

    m_run->close();
    QCOMPARE(readFile(m_run->path("sentrel.ini")), QByteArray("\"Default.cfg\"\r\n"));
}

void TestProfilesUi::choosingWithFailedSaveStays() {
    makeProfile(QStringLiteral("Office"), QStringLiteral("game.example.org"));
    QVERIFY(m_run->start());
    m_run->window->pressTab(form1::OptionsTabIndex);
    // field(5) is the port field.
    QLineEdit *port = m_run->field(5);
    WindowRun::focus(port);
    // The text port is pasted into the port field; the save that Yes asks for then fails.
    QGuiApplication::clipboard()->setText(QStringLiteral("port"));
    port->paste();

    QComboBox *combo = m_run->options()->Combo1();
    WindowRun::focus(combo);
    m_run->dialogs.answers << Dialogs::Answer::Yes;
    // Yes asks for a save; the second box is the failed save's error.
    QTest::keyClick(combo, Qt::Key_Up);
    QCOMPARE(m_run->dialogs.messages.size(), 2);
    QCOMPARE(m_run->dialogs.messages[1].title, QStringLiteral("VARN - Sentrel Error"));
    // With the save failed the switch is undone: Office stays current, the pasted text stays and
    // the save button is still enabled.
    QCOMPARE(combo->currentText(), QStringLiteral("Office"));
    QCOMPARE(port->text(), QStringLiteral("port"));
    QCOMPARE(m_run->window->activeSettings().CurrentProfileFile, QStringLiteral("Office.cfg"));
    QVERIFY(m_run->options()->cmdSaveOptions()->isEnabled());
}

void TestProfilesUi::refusedEntryKeepsServer() {
    makeProfile(QStringLiteral("Office"), QStringLiteral("game.example.org"));
    // Office.cfg's bytes before the attempt, to show that nothing is written.
    const QByteArray stored = readFile(m_run->path("Office.cfg"));
    QVERIFY(m_run->start());
    m_run->window->pressTab(form1::OptionsTabIndex);
    // 11 is an entry the kick delay check refuses.
    WindowRun::type(m_run->field(4), QStringLiteral("11"));

    // The wheel chooses an entry without taking the focus from the field.
    QComboBox *combo = m_run->options()->Combo1();
    // One notch up (an angle delta of 120) at the combo's centre, sent directly so the focus stays
    // in field(4).
    const QPointF centre = QRectF(combo->rect()).center();
    QWheelEvent wheel(centre, combo->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(combo, &wheel);

    // Refusing the entry gives one box and cancels the switch.
    QCOMPARE(m_run->dialogs.messages.size(), 1);
    QCOMPARE(m_run->dialogs.messages.first().title, QStringLiteral("Kick Delay Invalid Entry"));
    QCOMPARE(combo->currentText(), QStringLiteral("Office"));
    QCOMPARE(m_run->window->activeSettings().CurrentProfileFile, QStringLiteral("Office.cfg"));
    QCOMPARE(m_run->field(0)->text(), QStringLiteral("game.example.org"));
    // The field falls back to 10 and keeps the focus.
    QCOMPARE(m_run->field(4)->text(), QStringLiteral("10"));
    QCOMPARE(QApplication::focusWidget(), m_run->field(4));
    QCOMPARE(readFile(m_run->path("Office.cfg")), stored);
}

void TestProfilesUi::damagedProfileGetsNoOtherPassword() {
    // Good becomes the profile that sentrel.ini names.
    makeProfile(QStringLiteral("Good"), QStringLiteral("good.example.org"));
    {
        // Good's password, set as the administrator does.
        WindowRun maker(m_folder->path());
        QVERIFY(maker.start());
        maker.window->pressTab(form1::OptionsTabIndex);
        // field(2) holds the console password.
        WindowRun::type(maker.field(2), QStringLiteral("good-secret"));
        QTest::mouseClick(maker.options()->cmdSaveOptions(), Qt::LeftButton);
        maker.close();
    }
    // Only two records, address and username, far short of a full profile.
    const QByteArray damaged = "\"127.0.0.77\"\r\n\"twoadmin\"\r\n";
    QVERIFY(writeFile(m_run->path("Two.cfg"), damaged));
    QVERIFY(AutoMsgFile::save(m_run->path("Two.varn"), {}).isEmpty());
    QVERIFY(m_run->start());
    // Start loads Good, so Good's password is the active one when Two is chosen.
    QCOMPARE(m_run->window->activeSettings().ConsolePassword, QStringLiteral("good-secret"));
    m_run->window->pressTab(form1::OptionsTabIndex);

    QComboBox *combo = m_run->options()->Combo1();
    // activated is emitted as a user's pick would emit it; findText gives Two's index.
    emit combo->activated(combo->findText(QStringLiteral("Two")));

    QCOMPARE(m_run->dialogs.messages.size(), 1);
    QCOMPARE(m_run->dialogs.messages.first().title, QStringLiteral("Creating New Config File"));
    QVERIFY(m_run->dialogs.messages.first().text.endsWith(
        QStringLiteral("\r\nThe unreadable file was kept as Two.cfg.bad.")));
    const ActiveSettings &active = m_run->window->activeSettings();
    // Address and username come from Two's readable records, but the password is the default, not
    // the one active before.
    QCOMPARE(active.ServerAddress, QStringLiteral("127.0.0.77"));
    QCOMPARE(active.ConsoleUsername, QStringLiteral("twoadmin"));
    QCOMPARE(active.ConsolePassword, QStringLiteral("changeme"));
    QCOMPARE(m_run->field(2)->text(), QStringLiteral("changeme"));
    // Good's password never reaches Two.cfg.
    QVERIFY(!readFile(m_run->path("Two.cfg")).contains("good-secret"));
    // The damaged bytes are kept unchanged beside the new file.
    QCOMPARE(readFile(m_run->path("Two.cfg.bad")), damaged);
    // Two.cfg.bad does not end in .cfg, so it is no server of the list.
    m_run->window->pressTab(form1::PlayersTabIndex);
    m_run->window->pressTab(form1::OptionsTabIndex);
    // Leaving and showing the tab again adds no box.
    QCOMPARE(m_run->dialogs.messages.size(), 1);
    // The list is sorted by name and holds only .cfg files.
    QCOMPARE(comboItems(), (QStringList{"Default", "Good", "Two"}));
}

// QTEST_MAIN builds the QApplication that widget tests need and runs every private slot, each
// between init and cleanup.
QTEST_MAIN(TestProfilesUi)
#include "tst_profiles_ui.moc"
