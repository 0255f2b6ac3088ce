/*
 * Drives the Options tab of a main window that WindowRun starts in a new temporary folder for each
 * test. The tests type keys, paste, move the focus and click Save, Cancel and the tab buttons.
 * They then check the field text, the beeps and message boxes the fake dialogs record, the
 * profile's fields, the active settings, and the bytes written to Default.cfg. init runs before
 * each test: it starts the window, selects the Options tab and clears the messages from the first
 * start, so each test counts messages from zero.
 */
#include "tst_options_fixture.h"

#include "profiles/optionsrules.h"
#include "ui/actionbutton.h"
#include "ui/playerstab.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

// The Options tab in the main window: what its fields take, the ranges they enforce, the
// example of a reason message, and Save and Cancel.
class TestOptions : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void keysTyped_data();
    void keysTyped();
    void pastedQuotesBecomeApostrophes();
    void passwordShowsBullets();
    void leavingRangeFields_data();
    void leavingRangeFields();
    void valueBeforeEditIsTheOneAtFocus();
    void exampleWordCycle();
    void captionLeavesExampleAlone();
    void exampleBoxNeverKeepsFocus();
    void saveStoresAndConfirms();
    void saveChecksTheFocusedField();
    void refusedEntryKeepsTab_data();
    void refusedEntryKeepsTab();
    void failedSaveKeepsChanges();
    void cancelRestoresStoredValues();
    void menuCaptionsFollowSave();
    void refreshTimerFollowsSaveOnly();

private:
    // Reads the txtMnuOpt text at this index through the tab itself, so the helper works whether
    // that index is a QLineEdit or a QPlainTextEdit.
    QString text(int mnuOpt) const { return m_run->options()->mnuOptText(mnuOpt); }

    // Created in init before the window that runs in it, and released in cleanup after that
    // window.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<WindowRun> m_run;
};

void TestOptions::init() {
    m_folder = std::make_unique<QTemporaryDir>();
    m_run = std::make_unique<WindowRun>(m_folder->path());
    // start waits until the window is active, since focus changes reach the fields only then; if
    // it fails, the focus-dependent checks below would mean nothing, so the test stops here.
    QVERIFY(m_run->start());
    // Every test begins on the Options tab, so leaving a field or clicking a tab button runs the
    // tab's own checks.
    m_run->window->pressTab(form1::OptionsTabIndex);
    // The first start's report of the missing sentrel.ini is tested with the profiles.
    m_run->dialogs.messages.clear();
}

void TestOptions::cleanup() {
    m_run.reset();
    m_folder.reset();
}

// Each row names a field by object name, gives the keys typed one at a time, and gives the text
// expected afterwards plus the beeps expected. Each beep is one refused key: "x2-0" into the
// refresh field drops x and -, leaving "20" with 2 beeps.
void TestOptions::keysTyped_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("beeps");

    // txtOptions_5 is the console port that saveStoresAndConfirms sets to 4712; its key filter
    // drops the letter with a beep, while txtOptions_6 keeps it.
    QTest::newRow("console port refuses a letter") << "txtOptions_5"
                                                   << "4a7"
                                                   << "47" << 1;
    QTest::newRow("game port takes a letter") << "txtOptions_6"
                                              << "4a7"
                                              << "4a7" << 0;
    QTest::newRow("refresh takes digits only") << "txtOptions_3"
                                               << "x2-0"
                                               << "20" << 2;
    // A leading space counts as a refused key and beeps once.
    QTest::newRow("kick delay takes digits only") << "txtOptions_4"
                                                  << " 5"
                                                  << "5" << 1;
    // A key beyond the length limit is dropped without a beep, unlike a refused character.
    QTest::newRow("refresh at most 3 digits") << "txtOptions_3"
                                              << "1234"
                                              << "123" << 0;
    QTest::newRow("address refuses a double quote") << "txtOptions_0"
                                                    << "a\"b"
                                                    << "ab" << 1;
    QTest::newRow("password refuses a double quote") << "txtOptions_2"
                                                     << "\"pw\""
                                                     << "pw" << 2;
    // The 22 typed characters are cut to the first 20 with no beep.
    QTest::newRow("caption at most 20") << "txtMnuOpt_0"
                                        << "Spawn killing at base!"
                                        << "Spawn killing at bas" << 0;
    QTest::newRow("message refuses a double quote") << "txtMnuOpt_1"
                                                    << "say \"hi\""
                                                    << "say hi" << 2;
}

// Runs each row from a freshly started window, where nothing has been edited yet, so Save starts
// out disabled.
void TestOptions::keysTyped() {
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(int, beeps);
    auto *widget = m_run->window->findChild<QWidget *>(field);
    QVERIFY(widget);
    QVERIFY(!m_run->options()->cmdSaveOptions()->isEnabled());

    WindowRun::type(widget, keys);
    QString typed;
    // A field is a QLineEdit or a QPlainTextEdit; qobject_cast gives null for the other type,
    // which picks the right way to read the text.
    if (auto *line = qobject_cast<QLineEdit *>(widget))
        typed = line->text();
    else
        typed = qobject_cast<QPlainTextEdit *>(widget)->toPlainText();
    QCOMPARE(typed, shown);
    QCOMPARE(m_run->dialogs.beeps, beeps);

    // The edit reached the profile's fields and marks them changed.
    const ProfileFields &fields = m_run->window->profile().fields();
    // The index is the number after the underscore: "txtMnuOpt_1" gives 1, which picks the slot in
    // txtMnuOpt rather than txtOptions.
    const int index = field.section(u'_', 1).toInt();
    QCOMPARE(field.startsWith("txtOptions") ? fields.txtOptions[index] : fields.txtMnuOpt[index],
             shown);
    QVERIFY(m_run->window->activeSettings().OptionsChanged);
    QVERIFY(m_run->options()->cmdSaveOptions()->isEnabled());
    QVERIFY(m_run->options()->cmdCancelOptions()->isEnabled());
    // Typing changes no active setting.
    QCOMPARE(m_run->window->activeSettings().ConsolePort, quint16(4711));
}

// A paste skips the key filter, but the double quotes are still turned into apostrophes, both in a
// QLineEdit pasted by key sequence and in a QPlainTextEdit pasted by call.
void TestOptions::pastedQuotesBecomeApostrophes() {
    QGuiApplication::clipboard()->setText(QStringLiteral("say \"GG\""));
    QLineEdit *address = m_run->field(0);
    WindowRun::focus(address);
    QTest::keySequence(address, QKeySequence::Paste);
    QCOMPARE(address->text(), QStringLiteral("say 'GG'"));

    // Index 5 must be a multi-line reason field; if it were a QLineEdit, the cast would give null
    // here.
    auto *message = qobject_cast<QPlainTextEdit *>(m_run->mnuOpt(5));
    WindowRun::focus(message);
    message->paste();
    QCOMPARE(text(5), QStringLiteral("say 'GG'"));
    // The converted text, not the clipboard's text, is what reaches the profile's fields.
    QCOMPARE(m_run->window->profile().fields().txtMnuOpt[5], QStringLiteral("say 'GG'"));
    // A paste is no typed key: nothing beeps.
    QCOMPARE(m_run->dialogs.beeps, 0);
}

// The typed text is stored, but displayText shows one mask character per character: 6 for
// "s3cret".
void TestOptions::passwordShowsBullets() {
    QLineEdit *password = m_run->field(2);
    WindowRun::type(password, QStringLiteral("s3cret"));
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QVERIFY(!password->displayText().contains(QStringLiteral("s3cret")));
    QCOMPARE(password->displayText().size(), 6);
}

// The refresh field (index 3) accepts 0 or 10 to 60, and the kick delay field (index 4) accepts 0
// to 10; both start at 10. A refused row expects one message box and the old value back; an
// emptied field gets its old value back silently. A "paste:" row skips the key filter, so "2O" and
// "1.5" reach the check on leaving. "00" passes and is kept as typed, not rewritten.
void TestOptions::leavingRangeFields_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("kept");

    QTest::newRow("refresh 5") << 3 << "5" << true << "10";
    QTest::newRow("refresh 0") << 3 << "0" << false << "0";
    QTest::newRow("refresh 00") << 3 << "00" << false << "00";
    QTest::newRow("refresh 10") << 3 << "10" << false << "10";
    QTest::newRow("refresh 60") << 3 << "60" << false << "60";
    QTest::newRow("refresh 61") << 3 << "61" << true << "10";
    QTest::newRow("refresh emptied") << 3 << "" << false << "10";
    QTest::newRow("refresh pasted 2O") << 3 << "paste:2O" << true << "10";
    QTest::newRow("kick delay 0") << 4 << "0" << false << "0";
    QTest::newRow("kick delay 10") << 4 << "10" << false << "10";
    QTest::newRow("kick delay 11") << 4 << "11" << true << "10";
    QTest::newRow("kick delay emptied") << 4 << "" << false << "10";
    QTest::newRow("kick delay pasted 1.5") << 4 << "paste:1.5" << true << "10";
}

void TestOptions::leavingRangeFields() {
    QFETCH(int, index);
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    QFETCH(QString, kept);
    QLineEdit *field = m_run->field(index);
    QLineEdit *next = m_run->field(0);

    // Focusing selects the whole text, so the keys or the paste replace the old value.
    WindowRun::focus(field);
    if (typed.startsWith("paste:")) {
        QGuiApplication::clipboard()->setText(typed.mid(6));
        field->paste();
    } else if (typed.isEmpty()) {
        // One Backspace clears the selected text, leaving the field empty.
        QTest::keyClick(field, Qt::Key_Backspace);
    } else {
        QTest::keyClicks(field, typed);
    }
    // Leaving the field runs its range check.
    WindowRun::focus(next);

    QCOMPARE(field->text(), kept);
    QCOMPARE(m_run->dialogs.messages.size(), refused ? 1 : 0);
    if (!refused) {
        QCOMPARE(QApplication::focusWidget(), next);
        return;
    }
    // The focus stays in the field, which has its value before the edit back.
    QCOMPARE(QApplication::focusWidget(), field);
    const FakeDialogs::Message &box = m_run->dialogs.messages.first();
    QCOMPARE(box.icon, Dialogs::Icon::Information);
    QCOMPARE(box.buttons, Dialogs::Buttons::Ok);
    if (index == 3) {
        QCOMPARE(box.text, QStringLiteral("Please enter a number between 10 and 60 seconds.\r\n"
                                          "Enter 0 to turn OFF the auto refresh"));
        QCOMPARE(box.title, QStringLiteral("Refresh Rate Invalid Entry"));
        // Only the refresh field is checked for a selected restored value, which lets the next
        // keys replace it.
        QCOMPARE(field->selectedText(), kept);
    } else {
        QCOMPARE(box.text, QStringLiteral("Please enter a number between 0 and 10 seconds."));
        QCOMPARE(box.title, QStringLiteral("Kick Delay Invalid Entry"));
    }

    // Corrected, the field lets the focus go.
    QTest::keyClicks(field, QStringLiteral("0"));
    WindowRun::focus(next);
    QCOMPARE(QApplication::focusWidget(), next);
    QCOMPARE(m_run->dialogs.messages.size(), 1);
}

// Refresh is set to 30 and left, then "7" is typed and refused. The field goes back to 30, the
// value it held when it last got the focus, not the 10 it started with.
void TestOptions::valueBeforeEditIsTheOneAtFocus() {
    QLineEdit *refresh = m_run->field(3);
    QLineEdit *kickDelay = m_run->field(4);
    WindowRun::type(refresh, QStringLiteral("30"));
    WindowRun::type(kickDelay, QStringLiteral("3"));
    WindowRun::type(refresh, QStringLiteral("7"));
    WindowRun::focus(kickDelay);
    QCOMPARE(refresh->text(), QStringLiteral("30"));
    QCOMPARE(kickDelay->text(), QStringLiteral("3"));
    QCOMPARE(QApplication::focusWidget(), refresh);

    // The first Backspace deletes the selected 30 and the second finds nothing to delete; leaving
    // an empty field restores 30 with no second message.
    QTest::keyClick(refresh, Qt::Key_Backspace);
    QTest::keyClick(refresh, Qt::Key_Backspace);
    WindowRun::focus(kickDelay);
    QCOMPARE(refresh->text(), QStringLiteral("30"));
    QCOMPARE(m_run->dialogs.messages.size(), 1);
}

// The txtBC label shows the idle text, centred, while the timer is off. Focusing reason field 3
// starts a 1500 ms timer and shows the reason after a rotating first word and "<PlayerName>",
// aligned left. exampleText keeps CR LF, while the label shows plain line feeds.
void TestOptions::exampleWordCycle() {
    OptionsTab *options = m_run->options();
    QTimer *timer = options->tmrElapsedTime();
    QLabel *example = options->txtBC();
    QVERIFY(!timer->isActive());
    QCOMPARE(example->text(), OptionsRules::kExampleIdleText);
    QVERIFY(example->alignment() & Qt::AlignHCenter);

    WindowRun::focus(m_run->mnuOpt(3));
    const QString message = QStringLiteral("Please Don't Shoot your \r\nTeammates Vehicles!!!\r\n");
    QCOMPARE(options->exampleText(), QStringLiteral("WARNING!! <PlayerName> ") + message);
    QCOMPARE(example->text(),
             QStringLiteral("WARNING!! <PlayerName> Please Don't Shoot your \nTeammates "
                            "Vehicles!!!\n"));
    QVERIFY(example->alignment() & Qt::AlignLeft);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 1500);

    // Each tick of the 1.5 s timer turns the first word.
    const QStringList words{"KICKING!!", "BANNING!!", "WARNING!!", "KICKING!!"};
    // The timer slot is called directly instead of waiting. From WARNING!! the words go KICKING!!,
    // BANNING!!, WARNING!!, then KICKING!! again: a cycle of three.
    for (const QString &word : words) {
        options->tmrElapsedTime_Timer();
        QCOMPARE(options->exampleText(), word + QStringLiteral(" <PlayerName> ") + message);
    }

    // Editing starts the example over from WARNING!!.
    QTest::keyClicks(m_run->mnuOpt(3), QStringLiteral("Stop"));
    QCOMPARE(options->exampleText(), QStringLiteral("WARNING!! <PlayerName> Stop"));

    // Leaving for any other field stops the timer and puts back the centred idle text.
    WindowRun::focus(m_run->field(0));
    QVERIFY(!timer->isActive());
    QCOMPARE(example->text(), OptionsRules::kExampleIdleText);
    QVERIFY(example->alignment() & Qt::AlignHCenter);
}

// Focusing reason field 1 starts the example; moving to caption field 2 stops it, and typing a
// caption does not start it again.
void TestOptions::captionLeavesExampleAlone() {
    OptionsTab *options = m_run->options();
    WindowRun::focus(m_run->mnuOpt(1));
    QVERIFY(options->tmrElapsedTime()->isActive());
    // A caption field's focus ends the example; its edits start none.
    WindowRun::type(m_run->mnuOpt(2), QStringLiteral("Spawn Killing"));
    QVERIFY(!options->tmrElapsedTime()->isActive());
    QCOMPARE(options->exampleText(), OptionsRules::kExampleIdleText);
}

// A press on the example label does not leave the focus there: the window itself takes it, which
// ends the example as leaving a field does.
void TestOptions::exampleBoxNeverKeepsFocus() {
    OptionsTab *options = m_run->options();
    WindowRun::focus(m_run->mnuOpt(5));
    QVERIFY(options->tmrElapsedTime()->isActive());
    QTest::mousePress(options->txtBC(), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), m_run->window.get());
    QVERIFY(!options->tmrElapsedTime()->isActive());
    QCOMPARE(options->exampleText(), OptionsRules::kExampleIdleText);
}

// The address is typed with surrounding spaces: the active setting gets it trimmed, while
// Default.cfg stores it as typed. The port change shows that a save also updates the active
// console port.
void TestOptions::saveStoresAndConfirms() {
    WindowRun::type(m_run->field(0), QStringLiteral(" game.example.org "));
    WindowRun::type(m_run->field(5), QStringLiteral("4712"));
    WindowRun::focus(m_run->field(1));
    QTest::mouseClick(m_run->options()->cmdSaveOptions(), Qt::LeftButton);

    QCOMPARE(m_run->dialogs.messages.size(), 1);
    const FakeDialogs::Message &box = m_run->dialogs.messages.first();
    QCOMPARE(box.text, QStringLiteral("Default settings Saved Successfully"));
    QCOMPARE(box.title, QStringLiteral("VARN - Sentrel"));
    QCOMPARE(box.icon, Dialogs::Icon::Information);
    QVERIFY(!m_run->options()->cmdSaveOptions()->isEnabled());
    QVERIFY(!m_run->options()->cmdCancelOptions()->isEnabled());
    const ActiveSettings &active = m_run->window->activeSettings();
    QVERIFY(!active.OptionsChanged);
    QCOMPARE(active.ServerAddress, QStringLiteral("game.example.org"));
    QCOMPARE(active.ConsolePort, quint16(4712));
    const QByteArray stored = readFile(m_run->path("Default.cfg"));
    // Default.cfg holds one value per line, each in double quotes and ended by CR LF; the second
    // line is the stored user name, which the test does not edit.
    QVERIFY(stored.startsWith("\" game.example.org \"\r\n\"username\"\r\n"));
    QVERIFY(stored.contains("\"4712\"\r\n"));
}

// A click on Save runs the focused field's range check itself: "5" is refused, 10 comes back, the
// focus stays and nothing is written.
void TestOptions::saveChecksTheFocusedField() {
    // The Save button takes no focus, so the refresh field would not be left first.
    WindowRun::type(m_run->field(3), QStringLiteral("5"));
    QTest::mouseClick(m_run->options()->cmdSaveOptions(), Qt::LeftButton);
    QCOMPARE(m_run->dialogs.messages.size(), 1);
    QCOMPARE(m_run->dialogs.messages.first().title, QStringLiteral("Refresh Rate Invalid Entry"));
    QCOMPARE(m_run->field(3)->text(), QStringLiteral("10"));
    QCOMPARE(readFile(m_run->path("Default.cfg")), kDefaultProfile);
    QCOMPARE(QApplication::focusWidget(), m_run->field(3));

    // An emptied field gets its value back and the save goes ahead.
    QTest::keyClick(m_run->field(3), Qt::Key_Backspace);
    QTest::mouseClick(m_run->options()->cmdSaveOptions(), Qt::LeftButton);
    QCOMPARE(m_run->dialogs.messages.size(), 2);
    QCOMPARE(m_run->dialogs.messages.last().text,
             QStringLiteral("Default settings Saved Successfully"));
    QCOMPARE(readFile(m_run->path("Default.cfg")), kDefaultProfile);
}

// One out-of-range entry for each range field, with the title of the message it should raise.
void TestOptions::refusedEntryKeepsTab_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("title");
    QTest::newRow("refresh 5") << 3 << "5"
                               << "Refresh Rate Invalid Entry";
    QTest::newRow("kick delay 11") << 4 << "11"
                                   << "Kick Delay Invalid Entry";
}

// A click on the Players tab button runs the focused field's check. A refusal keeps the Options
// tab current, with its button checked and highlighted, and writes nothing.
void TestOptions::refusedEntryKeepsTab() {
    QFETCH(int, index);
    QFETCH(QString, typed);
    QFETCH(QString, title);
    form1 *window = m_run->window.get();
    QLineEdit *field = m_run->field(index);
    WindowRun::type(field, typed);
    // The tab buttons take no focus: the click itself must check the field.
    QTest::mouseClick(window->cmdTAB(form1::PlayersTabIndex), Qt::LeftButton);
    QCOMPARE(m_run->dialogs.messages.size(), 1);
    QCOMPARE(m_run->dialogs.messages.first().title, title);
    QCOMPARE(window->currentTab(), form1::OptionsTabIndex);
    QVERIFY(window->cmdTAB(form1::OptionsTabIndex)->isChecked());
    QVERIFY(window->cmdTAB(form1::OptionsTabIndex)->isHighlighted());
    QVERIFY(!window->cmdTAB(form1::PlayersTabIndex)->isChecked());
    QVERIFY(!window->cmdTAB(form1::PlayersTabIndex)->isHighlighted());
    QCOMPARE(field->text(), QStringLiteral("10"));
    QCOMPARE(QApplication::focusWidget(), field);
    QCOMPARE(readFile(m_run->path("Default.cfg")), kDefaultProfile);

    // With the value put back nothing differs from the saved profile: no question.
    QTest::mouseClick(window->cmdTAB(form1::PlayersTabIndex), Qt::LeftButton);
    QCOMPARE(m_run->dialogs.messages.size(), 1);
    QCOMPARE(window->currentTab(), form1::PlayersTabIndex);
    QVERIFY(!window->activeSettings().OptionsChanged);
}

// A paste lets "47x1" past the console port's key filter. The save then finds the port is no
// number, shows a critical error, writes nothing and keeps Save enabled.
void TestOptions::failedSaveKeepsChanges() {
    // A pasted port is no number: the save is refused and the edits stay.
    QLineEdit *port = m_run->field(5);
    WindowRun::focus(port);
    QGuiApplication::clipboard()->setText(QStringLiteral("47x1"));
    port->paste();
    QTest::mouseClick(m_run->options()->cmdSaveOptions(), Qt::LeftButton);
    QCOMPARE(m_run->dialogs.messages.size(), 1);
    const FakeDialogs::Message &box = m_run->dialogs.messages.first();
    QCOMPARE(box.text, QStringLiteral("Error Saving Default.cfg\r\nRmt. Console Port is not a "
                                      "valid number.\r\nThe settings were not saved."));
    QCOMPARE(box.title, QStringLiteral("VARN - Sentrel Error"));
    QCOMPARE(box.icon, Dialogs::Icon::Critical);
    QVERIFY(m_run->options()->cmdSaveOptions()->isEnabled());
    QCOMPARE(readFile(m_run->path("Default.cfg")), kDefaultProfile);

    // Leaving the tab: Yes tries the save again, which fails again and keeps the edits.
    m_run->dialogs.answers << Dialogs::Answer::Yes;
    m_run->window->pressTab(form1::PlayersTabIndex);
    // The three messages are the first error, the save question when leaving the tab, and the
    // error from the retried save.
    QCOMPARE(m_run->dialogs.messages.size(), 3);
    QCOMPARE(m_run->dialogs.messages[1].text, QStringLiteral("Save Changes to Default settings?"));
    QCOMPARE(m_run->dialogs.messages[2].title, QStringLiteral("VARN - Sentrel Error"));
    QVERIFY(m_run->window->activeSettings().OptionsChanged);
    // Coming back shows them still.
    m_run->window->pressTab(form1::OptionsTabIndex);
    // The failed retries keep the pasted text, so coming back to the tab still shows the edit.
    QCOMPARE(port->text(), QStringLiteral("47x1"));
    QVERIFY(m_run->options()->cmdSaveOptions()->isEnabled());
}

// Cancel puts back the stored user name and reason 1, disables Save and clears OptionsChanged, all
// without a message box.
void TestOptions::cancelRestoresStoredValues() {
    WindowRun::type(m_run->field(1), QStringLiteral("admin"));
    WindowRun::type(m_run->mnuOpt(1), QStringLiteral("Bye"));
    QTest::mouseClick(m_run->options()->cmdCancelOptions(), Qt::LeftButton);
    QCOMPARE(m_run->field(1)->text(), QStringLiteral("username"));
    QCOMPARE(text(1), QStringLiteral("for TeamKilling!!!\r\n"));
    QVERIFY(!m_run->options()->cmdSaveOptions()->isEnabled());
    QVERIFY(!m_run->window->activeSettings().OptionsChanged);
    QVERIFY(m_run->dialogs.messages.isEmpty());
    // Nothing is left to ask about when the tab is left.
    m_run->window->pressTab(form1::MapsTabIndex);
    QVERIFY(m_run->dialogs.messages.isEmpty());
}

// Typing a caption leaves the Players menu as it was until Save. After the save, the three TK
// items show the caption with the ampersand doubled, so Qt shows one literal & instead of a
// mnemonic. Items tied to other captions keep theirs.
void TestOptions::menuCaptionsFollowSave() {
    PlayersTab *players = m_run->window->playersTab();
    WindowRun::type(m_run->mnuOpt(0), QStringLiteral("Team & Kill"));
    QCOMPARE(players->menuItem("mnuWarnTK")->text(), QStringLiteral("Teamkilling"));
    QTest::mouseClick(m_run->options()->cmdSaveOptions(), Qt::LeftButton);
    for (const char *item : {"mnuWarnTK", "mnuKickTK", "mnuBanTK"})
        QCOMPARE(players->menuItem(item)->text(), QStringLiteral("Team && Kill"));
    QCOMPARE(players->menuItem("mnuKickPlaneWhore")->text(), QStringLiteral("Vehicle Whore"));
    QCOMPARE(players->menuItem("mnuKickLanuguage")->text(), QStringLiteral("Obscene Language"));
}

// The spy counts refreshIntervalChanged emissions; takeFirst removes each one checked, so later
// size checks see only new emissions.
void TestOptions::refreshTimerFollowsSaveOnly() {
    // The monitoring session sets the refresh timer from what a save reports.
    QSignalSpy reported(&m_run->window->profile(), &Profile::refreshIntervalChanged);
    WindowRun::type(m_run->field(3), QStringLiteral("30"));
    QTest::mouseClick(m_run->options()->cmdSaveOptions(), Qt::LeftButton);
    QCOMPARE(reported.size(), 1);
    QCOMPARE(reported.takeFirst().at(0).toInt(), 30);
    QCOMPARE(m_run->window->activeSettings().RefreshSeconds, 30);

    // Loading the stored profile again leaves a running session's interval alone.
    WindowRun::type(m_run->field(3), QStringLiteral("45"));
    // Cancel reloads the stored 30 without emitting, so a running session keeps its interval.
    QTest::mouseClick(m_run->options()->cmdCancelOptions(), Qt::LeftButton);
    QCOMPARE(m_run->field(3)->text(), QStringLiteral("30"));
    QVERIFY(reported.isEmpty());

    // 0 is a valid refresh value, and saving it emits 0 like any other interval.
    WindowRun::type(m_run->field(3), QStringLiteral("0"));
    QTest::mouseClick(m_run->options()->cmdSaveOptions(), Qt::LeftButton);
    QCOMPARE(reported.size(), 1);
    QCOMPARE(reported.takeFirst().at(0).toInt(), 0);
    QCOMPARE(m_run->window->activeSettings().RefreshSeconds, 0);
}

QTEST_MAIN(TestOptions)
#include "tst_options.moc"
