/*
 * Drives the main window offscreen through QtTest and checks its controls, start-up state, tab
 * switching, help and link handling, fixed size, Join button and shutdown. makeWindow builds each
 * window from a fresh temporary program folder plus fake clock, dialogs and desktop, passes them
 * in through an Environment, runs Form_Load and shows the window. init calls it before every test
 * function and every data row, and some tests call it again with a game directory or a help
 * folder. Tests reach controls by object name, drive them with clicks, key presses, accessible
 * actions or direct tab calls, then compare what the widgets show and what the fakes recorded.
 * cleanup destroys the window before the fakes and folder it was given.
 */
#include "admin/banlistmodel.h"
#include "admin/playeractions.h"
#include "console/bfcp.h"
#include "maps/maplistmodel.h"
#include "profiles/optionsrules.h"
#include "status/rostertablemodel.h"
#include "support/fakeclock.h"
#include "support/fakedesktop.h"
#include "support/fakedialogs.h"
#include "ui/actionbutton.h"
#include "ui/admintab.h"
#include "ui/anilabel.h"
#include "ui/banner.h"
#include "ui/filelistbox.h"
#include "ui/fonts.h"
#include "ui/form1.h"
#include "ui/imagelist.h"
#include "ui/layout.h"
#include "ui/mapstab.h"
#include "ui/optionstab.h"
#include "ui/picturebox.h"
#include "ui/playermenu.h"
#include "ui/playerstab.h"
#include "ui/settingsgridmodel.h"
#include "ui/textbox.h"
#include "ui/twips.h"
#include "util/links.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QComboBox>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QShortcut>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

// The main window offscreen: its controls, its start-up, the tabs, the help and links,
// the size it keeps and the Join button.
class TestForm1 : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, so every window built afterwards is laid out with the same
    // registered font substitutes.
    void initTestCase();
    void init();
    void cleanup();

    void everyControlIsThere_data();
    void everyControlIsThere();
    void captions_data();
    void captions();
    void menusInDesignOrder();
    void pauseCaptionTurnsRedUnderTheMouse();
    void stateAfterLoading();
    void gridsAfterLoading();
    void layoutInTwips();
    void gameDirectoryReadAtLoad();

    void tabSwitching_data();
    void tabSwitching();
    void tabButtonsHighlightAndPress();
    void leavingOptionsWithUnsavedChangesAsksOnce_data();
    void leavingOptionsWithUnsavedChangesAsksOnce();
    void optionsTabHidesBannerAndPlayersShowsHintAgain();
    void mapsTabLeavesBannerUp();
    void escapeClosesTheCustomPanelBeforeTheCountdown();
    void tabButtonsActAsTabsForAssistiveTools_data();
    void tabButtonsActAsTabsForAssistiveTools();
    void accessibleNamesFollowTheText_data();
    void accessibleNamesFollowTheText();

    void activationRestoresSize();
    void helpFile_data();
    void helpFile();
    void links();
    void linkThatCannotOpenNamesTheAddress_data();
    void linkThatCannotOpenNamesTheAddress();
    void joinFromWindow();
    void closingRunsOnce();

private:
    // Empty defaults give a window with no game directory from the desktop and no separate help
    // folder.
    void makeWindow(const QString &gameDirectory = {}, const QString &helpFolder = {});
    // findChild searches all descendants, so this finds controls inside panels and menus but never
    // the window itself, and it returns null when no object has the name.
    template <typename T = QObject> T *find(const QString &name) const {
        return m_window->findChild<T *>(name);
    }

    // The program folder for the window under test: File1 lists it, the window writes sentrel.ini
    // there on close, and the help file is looked up there unless a help folder is given.
    std::unique_ptr<QTemporaryDir> m_folder;
    // Time for the window only moves when a test calls advance on this clock, which is how timed
    // banner messages are brought to an end.
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeDialogs> m_dialogs;
    std::unique_ptr<FakeDesktop> m_desktop;
    // Declared last, so default member destruction also removes the window before the fakes it
    // points at.
    std::unique_ptr<form1> m_window;
};

void TestForm1::initTestCase() {
    Fonts::registerSubstitutes();
}

// QtTest calls this before each test function and before each of its data rows, so every row
// starts from a freshly loaded window.
void TestForm1::init() {
    makeWindow();
}

// Order matters: the window holds raw pointers to the clock, dialogs and desktop, so it must go
// before any of them is destroyed.
void TestForm1::cleanup() {
    m_window.reset();
    m_desktop.reset();
    m_dialogs.reset();
    m_clock.reset();
    m_folder.reset();
}

void TestForm1::makeWindow(const QString &gameDirectory, const QString &helpFolder) {
    // The old window is destroyed before its fakes are replaced below, so it never runs its
    // teardown against objects that are already gone.
    m_window.reset();
    m_folder = std::make_unique<QTemporaryDir>();
    m_clock = std::make_unique<FakeClock>(5000);
    m_dialogs = std::make_unique<FakeDialogs>();
    m_desktop = std::make_unique<FakeDesktop>();
    m_desktop->gameDirectory = gameDirectory;
    // The window only borrows these objects; ownership stays with the unique_ptr members of the
    // test.
    Environment env;
    env.clock = m_clock.get();
    env.dialogs = m_dialogs.get();
    env.desktop = m_desktop.get();
    env.programFolder = m_folder->path();
    env.helpFolder = helpFolder;
    // Construction and loading are separate steps, so load-time work such as reading the game
    // directory from the desktop happens inside Form_Load.
    m_window = std::make_unique<form1>(env);
    m_window->Form_Load();
    // A first start in an empty folder reports the missing sentrel.ini; these tests start
    // from the window that follows.
    m_dialogs->messages.clear();
    // Visibility checks such as isVisible only report true for children of a shown top-level
    // window, even offscreen.
    m_window->show();
}

// One row per object name, with the row titled after the name so a failure names the missing
// control.
void TestForm1::everyControlIsThere_data() {
    QTest::addColumn<QString>("name");
    const QStringList names{
        // The window itself.
        "form1", "cmdTAB_0", "cmdTAB_1", "cmdTAB_2", "cmdTAB_3", "cmdJoin", "cmdPause", "pctLabels",
        "tmrRefresh", "tmrPause", "tmrElapsedTime", "ImageList1", "mnuBanlist", "mnuAction",
        "BfCon", "Shape2",
        // Players panel and strip.
        "pctTab_0", "flexgridStats", "pctCust", "txtCust", "cmdCust_0", "cmdCust_1", "pctFlexBut_0",
        "cmdReLogin", "cmdStart", "cmdRefresh", "cmdStop",
        // Admin Settings panel and strip.
        "pctTab_3", "flexgridAdmin", "cmdAdminSettings_0", "cmdAdminSettings_1",
        "cmdAdminSettings_2", "cmdAdminSettings_3", "txtAdminHelp", "txtConsole_0", "txtConsole_1",
        "pctAdminBut", "cmdRetrieve_0", "cmdApplySettings", "cmdCancelSettings",
        // Maps/Bans panel and strip.
        "pctTab_1", "lstMaps", "cmdAdminMaps_0", "cmdAdminMaps_1", "cmdAdminMaps_2", "label1_10",
        "flexgridKicksBans", "pctFlexBut_3", "cmdRetrieve_1",
        // Options panel and strip.
        "pctTab_2", "txtOptions_0", "txtOptions_1", "txtOptions_2", "txtOptions_3", "txtOptions_4",
        "txtOptions_5", "txtOptions_6", "txtMnuOpt_0", "txtMnuOpt_1", "txtMnuOpt_2", "txtMnuOpt_3",
        "txtMnuOpt_4", "txtMnuOpt_5", "txtBC", "label1_18", "Combo1", "cmdServer_0", "cmdServer_1",
        "File1", "Label4", "Image1", "pctFlexBut_2", "cmdAutoMsg", "cmdCancelOptions",
        "cmdSaveOptions",
        // Banner area and player counts.
        "pctFlexBut_1", "lblMsg_0", "lblMsg_1", "lblInfo", "cmdHelp", "lblAxis", "lblAllied",
        "lblTotPlayers", "lblMap",
        // Menu items.
        "mnuInstaKick", "mnuIP", "mnuPlayerSep", "mnuWarn", "mnuWarnTK", "mnuWarnWhore",
        "mnuWarnLanguage", "mnuWarnName", "mnuWarnCust", "mnuKick", "mnuKickTK",
        "mnuKickPlaneWhore", "mnuKickLanuguage", "mnuKickName", "mnuKickAdmin", "mnuKickCust",
        "mnuBan", "mnuInstaBan", "mnuBanTK", "mnuBanWhore", "mnuBanLanguage", "mnuBanCust",
        "mnuCustMsg", "mnuRemove", "mnuClearBan"};
    // qPrintable yields a temporary char pointer that newRow copies at once, so it is used only
    // within this statement.
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << name;
}

void TestForm1::everyControlIsThere() {
    QFETCH(QString, name);
    // find cannot return the window itself, so the row for the window's own name is answered with
    // the window pointer directly.
    QObject *object = name == QLatin1String("form1") ? m_window.get() : find(name);
    QVERIFY2(object, "no object of this name");
    // Counts all objects with this name: descendants found by findChildren plus one when the
    // object is the window. "form1" with no child of that name gives 0 + 1 = 1, while a name used
    // by two controls gives 2 and fails.
    QCOMPARE(m_window->findChildren<QObject *>(name).size() + (object == m_window.get()),
             qsizetype(1));
    // What a screen reader announces: a name, or for a value still empty a description.
    if (auto *widget = qobject_cast<QWidget *>(object)) {
        // Checked for every widget, containers included, so panels and strips need an accessible
        // name or description too.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(accessible);
        QVERIFY2(!accessible->text(QAccessible::Name).isEmpty() ||
                     !accessible->text(QAccessible::Description).isEmpty(),
                 "no accessible name");
    }
    // Menu entries are QActions rather than widgets; a separator such as mnuPlayerSep may have
    // empty text, any other entry must have some.
    if (auto *action = qobject_cast<QAction *>(object))
        QVERIFY(action->isSeparator() || !action->text().isEmpty());
}

// An empty tool tip in a row means the control must have no tool tip at all, not merely any tool
// tip.
void TestForm1::captions_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("toolTip");

    QTest::newRow("tab 0") << "cmdTAB_0"
                           << "Players"
                           << "";
    QTest::newRow("tab 1") << "cmdTAB_1"
                           << "Admin Settings"
                           << "";
    QTest::newRow("tab 2") << "cmdTAB_2"
                           << "Maps/Bans"
                           << "";
    QTest::newRow("tab 3") << "cmdTAB_3"
                           << "Options"
                           << "";
    QTest::newRow("join") << "cmdJoin"
                          << "Join"
                          << "Join Server";
    QTest::newRow("pause") << "cmdPause"
                           << "Pause"
                           << "Pause Game";
    QTest::newRow("relogin") << "cmdReLogin"
                             << "ReLogin"
                             << "";
    QTest::newRow("start") << "cmdStart"
                           << "Start"
                           << "";
    QTest::newRow("refresh") << "cmdRefresh"
                             << "Refresh"
                             << "";
    QTest::newRow("stop") << "cmdStop"
                          << "Stop"
                          << "";
    QTest::newRow("custom cancel") << "cmdCust_0"
                                   << "Cancel"
                                   << "";
    QTest::newRow("custom send") << "cmdCust_1"
                                 << "Send"
                                 << "";
    QTest::newRow("page 0") << "cmdAdminSettings_0"
                            << "Server"
                            << "Server Settings";
    QTest::newRow("page 1") << "cmdAdminSettings_1"
                            << "FF"
                            << "Friendly Fire Settings";
    QTest::newRow("page 2") << "cmdAdminSettings_2"
                            << "Misc"
                            << "Miscellaneous Settings";
    QTest::newRow("page 3") << "cmdAdminSettings_3"
                            << "Voting"
                            << "Voting Settings";
    QTest::newRow("retrieve 0") << "cmdRetrieve_0"
                                << "Retrieve Settings"
                                << "";
    QTest::newRow("retrieve 1") << "cmdRetrieve_1"
                                << "Retrieve Settings"
                                << "";
    QTest::newRow("apply") << "cmdApplySettings"
                           << "Apply Settings"
                           << "";
    QTest::newRow("cancel settings") << "cmdCancelSettings"
                                     << "Cancel Changes"
                                     << "";
    QTest::newRow("change") << "cmdAdminMaps_0"
                            << "Change"
                            << "Change to the selected map.";
    QTest::newRow("restart") << "cmdAdminMaps_1"
                             << "Restart"
                             << "Restart the current map.";
    QTest::newRow("set next") << "cmdAdminMaps_2"
                              << "Set Next"
                              << "Set the selected map to play after the current one.";
    QTest::newRow("add") << "cmdServer_0"
                         << "ADD"
                         << "";
    QTest::newRow("del") << "cmdServer_1"
                         << "DEL"
                         << "";
    QTest::newRow("auto messages") << "cmdAutoMsg"
                                   << "Auto Messages"
                                   << "";
    QTest::newRow("cancel options") << "cmdCancelOptions"
                                    << "Cancel"
                                    << "";
    QTest::newRow("save options") << "cmdSaveOptions"
                                  << "Save"
                                  << "";
    QTest::newRow("help") << "cmdHelp"
                          << "Help File"
                          << "";
    QTest::newRow("banlist heading") << "label1_10"
                                     << "Banlist:"
                                     << "";
    // The unit label's caption is built from two characters around the word, so the comparison is
    // exact including the spaces.
    QTest::newRow("refresh unit") << "label1_18" << QString(QChar(0xAB)) + " sec " + QChar(0xBB)
                                  << "";
    // Line edits are checked against the text loaded into them at start-up, so these rows also pin
    // the default options.
    QTest::newRow("console input") << "txtConsole_1"
                                   << ""
                                   << "Press the Up Arrow to Repeat the last Message.";
    QTest::newRow("address") << "txtOptions_0"
                             << "0.0.0.0"
                             << "";
    QTest::newRow("user") << "txtOptions_1"
                          << "username"
                          << "";
    QTest::newRow("refresh") << "txtOptions_3"
                             << "10"
                             << "";
    QTest::newRow("kick delay") << "txtOptions_4"
                                << "10"
                                << "";
    QTest::newRow("console port") << "txtOptions_5"
                                  << "4711"
                                  << "";
    QTest::newRow("game port") << "txtOptions_6"
                               << "14567"
                               << "";
    QTest::newRow("caption 1") << "txtMnuOpt_0"
                               << "Teamkilling"
                               << "";
    QTest::newRow("caption 2") << "txtMnuOpt_2"
                               << "Vehicle Whore"
                               << "";
    QTest::newRow("caption 3") << "txtMnuOpt_4"
                               << "Obscene Language"
                               << "";
    // The expected text comes from OptionsRules itself, so this row follows any change to that
    // constant.
    QTest::newRow("example") << "txtBC" << OptionsRules::kExampleIdleText << "";
}

// Reads the caption according to the widget kind; a widget that is none of the three leaves the
// text empty.
void TestForm1::captions() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, toolTip);
    QWidget *widget = find<QWidget>(name);
    QVERIFY(widget);
    QString text;
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        text = button->text();
    else if (auto *label = qobject_cast<QLabel *>(widget))
        text = label->text();
    else if (auto *edit = qobject_cast<QLineEdit *>(widget))
        text = edit->text();
    // Both checks are exact, so a caption with added or missing spaces fails.
    QCOMPARE(text, caption);
    QCOMPARE(widget->toolTip(), toolTip);
}

// Each menu is flattened into "objectName=text" strings in action order, so both the order and the
// captions are checked at once.
void TestForm1::menusInDesignOrder() {
    // A separator yields its name followed by "=" and nothing, as for mnuPlayerSep.
    auto names = [](QMenu *menu) {
        QStringList list;
        for (QAction *action : menu->actions())
            list << action->objectName() + QLatin1Char('=') + action->text();
        return list;
    };
    // The top menu holds submenu entries named mnuWarnItem, mnuKickItem and mnuBanItem, while the
    // submenus themselves are found under mnuWarn, mnuKick and mnuBan.
    const QStringList top = names(find<QMenu>("mnuAction"));
    QCOMPARE(top,
             (QStringList{"mnuInstaKick=InstaKick", "mnuIP=IP", "mnuPlayerSep=", "mnuWarnItem=Warn",
                          "mnuKickItem=Kick", "mnuBanItem=Ban", "mnuCustMsg=Custom Msg"}));
    QCOMPARE(names(find<QMenu>("mnuWarn")),
             (QStringList{"mnuWarnTK=Teamkilling", "mnuWarnWhore=Vehicle Whore",
                          "mnuWarnLanguage=Obscene Language", "mnuWarnName=Name Violation",
                          "mnuWarnCust=Custom"}));
    QCOMPARE(names(find<QMenu>("mnuKick")),
             (QStringList{"mnuKickTK=Teamkilling", "mnuKickPlaneWhore=Vehicle Whore",
                          "mnuKickLanuguage=Obscene Language", "mnuKickName=Name Violation",
                          "mnuKickAdmin=Make Room for Admin", "mnuKickCust=Custom"}));
    QCOMPARE(
        names(find<QMenu>("mnuBan")),
        (QStringList{"mnuInstaBan=InstaBan", "mnuBanTK=Teamkilling", "mnuBanWhore=Vehicle Whore",
                     "mnuBanLanguage=Obscene Language", "mnuBanCust=Custom"}));
    QCOMPARE(names(find<QMenu>("mnuBanlist")),
             (QStringList{"mnuRemove=Remove", "mnuClearBan=Clear Banlist"}));
    // Both popup menus exist after loading but stay hidden until they are asked for.
    QVERIFY(find<QMenu>("mnuAction")->isHidden());
    QVERIFY(find<QMenu>("mnuBanlist")->isHidden());
}

// Hovering turns the Pause caption red; setting a new hover colour while the mouse is over the
// button applies at once; leaving restores the colour it had before.
void TestForm1::pauseCaptionTurnsRedUnderTheMouse() {
    auto *pause = find<ActionButton>("cmdPause");
    // Loading leaves Pause disabled (see stateAfterLoading), so it is enabled here before the
    // hover events are sent.
    pause->setEnabled(true);
    const QColor normal = pause->palette().color(QPalette::Active, QPalette::ButtonText);
    QCOMPARE(pause->hoverTextColor(), QColor(255, 0, 0));
    // The enter event is sent straight to the button instead of moving a cursor, with local and
    // window positions equal and the global one mapped from them.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), pause->mapToGlobal(QPointF(2, 2)));
    QCoreApplication::sendEvent(pause, &enter);
    QCOMPARE(pause->palette().color(QPalette::Active, QPalette::ButtonText), QColor(255, 0, 0));
    // A paused game shows yellow from then on, also while the mouse stays.
    pause->setHoverTextColor(QColor(255, 255, 0));
    QCOMPARE(pause->palette().color(QPalette::Active, QPalette::ButtonText), QColor(255, 255, 0));
    // A plain Leave event is enough for the button to restore the caption colour taken before the
    // enter.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(pause, &leave);
    QCOMPARE(pause->palette().color(QPalette::Active, QPalette::ButtonText), normal);
    // The disabled caption colour must differ from the normal one, so a disabled Pause still looks
    // different.
    QVERIFY(pause->palette().color(QPalette::Disabled, QPalette::ButtonText) != normal);
}

// A first load in an empty folder leaves the window disconnected: only Start is usable and every
// command that needs a server is disabled.
void TestForm1::stateAfterLoading() {
    QCOMPARE(m_window->windowTitle(), QStringLiteral("VARN - Sentrel"));
    QCOMPARE(m_window->currentTab(), 0);
    auto *start = find<QPushButton>("cmdStart");
    QVERIFY(start->isVisible() && start->isEnabled());
    // Stop is hidden rather than disabled; it shares Start's place on the strip (see
    // layoutInTwips).
    QVERIFY(find<QWidget>("cmdStop")->isHidden());
    const QStringList disabled{
        "cmdReLogin",         "cmdRefresh",         "cmdPause",           "cmdJoin",
        "cmdAdminMaps_0",     "cmdAdminMaps_1",     "cmdAdminMaps_2",     "cmdRetrieve_0",
        "cmdRetrieve_1",      "cmdAdminSettings_0", "cmdAdminSettings_1", "cmdAdminSettings_2",
        "cmdAdminSettings_3", "cmdApplySettings",   "cmdCancelSettings",  "cmdSaveOptions",
        "cmdCancelOptions"};
    // The name is passed as the failure message, so a failing row says which control was still
    // enabled.
    for (const QString &name : disabled)
        QVERIFY2(!find<QWidget>(name)->isEnabled(), qPrintable(name));
    // No timer runs before a connection; the Pause and elapsed-time timers already carry their
    // intervals of 100 and 1500 milliseconds.
    QVERIFY(!m_window->tmrRefresh()->isActive());
    QVERIFY(!m_window->tmrPause()->isActive());
    QCOMPARE(m_window->tmrPause()->interval(), 100);
    QVERIFY(!find<QTimer>("tmrElapsedTime")->isActive());
    QCOMPARE(find<QTimer>("tmrElapsedTime")->interval(), 1500);
    QVERIFY(find<QWidget>("pctCust")->isHidden());
    QVERIFY(find<QWidget>("cmdHelp")->isHidden());
    QVERIFY(find<QWidget>("pctAdminBut")->isHidden());
    QVERIFY(find<QWidget>("lblMsg_0")->isHidden());
    QVERIFY(find<QWidget>("lblInfo")->isVisible());
    QCOMPARE(find<QLabel>("lblInfo")->text(), PlayersTab::PlayersHint);
    QVERIFY(find<QPushButton>("cmdTAB_0")->isChecked());
    QVERIFY(find<ActionButton>("cmdTAB_0")->isHighlighted());
    QVERIFY(find<QPushButton>("cmdPause")->isCheckable());
    // The third options field is shown masked.
    QCOMPARE(find<QLineEdit>("txtOptions_2")->echoMode(), QLineEdit::Password);
    // The file list shows the program folder filtered by the pattern checked next.
    QCOMPARE(find<FileListBox>("File1")->path(), m_folder->path());
    QCOMPARE(find<FileListBox>("File1")->pattern(), QStringLiteral("*.cfg*"));
    QVERIFY(!m_window->BfCon()->isConnected());
    // The fourth custom menu text is loaded as a default with CRLF line breaks, including a
    // trailing one.
    QCOMPARE(m_window->optionsTab()->mnuOptText(3),
             QStringLiteral("Please Don't Shoot your \r\nTeammates Vehicles!!!\r\n"));
}

// Column widths are given in twips and converted with Twips::toPixels, so the checks follow the
// display resolution instead of fixed pixel counts.
void TestForm1::gridsAfterLoading() {
    auto *roster = find<QTableView>("flexgridStats");
    QHeaderView *header = roster->horizontalHeader();
    const QList<int> widths{1600, 485, 485, 485, 485, 515};
    for (int column = 0; column < widths.size(); ++column)
        QCOMPARE(header->sectionSize(column), Twips::toPixels(widths[column]));
    // The model has eight columns: seven with headings and an eighth whose heading text is empty.
    QVERIFY(roster->isColumnHidden(RosterTableModel::ConsoleIdColumn));
    QAbstractItemModel *model = roster->model();
    QCOMPARE(model->columnCount(), 8);
    QStringList headers;
    for (int column = 0; column < 7; ++column)
        headers << model->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"Player", "S", "K", "D", "Ping", "Team", "IP"}));
    QCOMPARE(model->headerData(7, Qt::Horizontal).toString(), QString());
    // All eight headings, the empty one included, are centred horizontally and sit at the bottom.
    for (int column = 0; column < 8; ++column)
        QCOMPARE(model->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignHCenter | Qt::AlignBottom));

    // The settings grid shows only its first two columns, without a header; every column from
    // index 2 up to SettingsGridModel::ColumnCount minus one is hidden.
    auto *settings = find<QTableView>("flexgridAdmin");
    QCOMPARE(settings->horizontalHeader()->sectionSize(0), Twips::toPixels(2815));
    QCOMPARE(settings->horizontalHeader()->sectionSize(1), Twips::toPixels(1230));
    QVERIFY(settings->horizontalHeader()->isHidden());
    for (int column = 2; column < SettingsGridModel::ColumnCount; ++column)
        QVERIFY(settings->isColumnHidden(column));
    auto *bans = find<QTableView>("flexgridKicksBans");
    QCOMPARE(bans->horizontalHeader()->sectionSize(0), Twips::toPixels(2000));
    QCOMPARE(bans->horizontalHeader()->sectionSize(1), Twips::toPixels(2250));
    // The roster's default row height is 240 twips.
    QCOMPARE(roster->verticalHeader()->defaultSectionSize(), Twips::toPixels(240));

    // The Maps/Bans controls are backed by their own model types, checked by cast rather than by
    // contents.
    QVERIFY(qobject_cast<BanlistModel *>(bans->model()));
    QVERIFY(qobject_cast<MapListModel *>(find<QListView>("lstMaps")->model()));
}

// Positions and sizes come from twips at 1440 per inch, converted to pixels for the current
// screen.
void TestForm1::layoutInTwips() {
    QCOMPARE(m_window->size(), Twips::size(Layout::WindowWidth, Layout::WindowHeight));
    // At 96 dpi, 5700 twips is 5700 × 96 / 1440 = 380 pixels exactly. 7400 twips gives 493.3,
    // which becomes 493. At 192 dpi, 1400 twips gives 186.7, which becomes 187, so the conversion
    // rounds to nearest instead of truncating.
    QCOMPARE(Twips::toPixels(5700, 96), 380);
    QCOMPARE(Twips::toPixels(7400, 96), 493);
    QCOMPARE(Twips::toPixels(1400, 192), 187);
    // Converts a design position in twips at the screen's own resolution.
    auto at = [](int left, int top) { return QPoint(Twips::toPixels(left), Twips::toPixels(top)); };
    QCOMPARE(find<QWidget>("pctTab_0")->pos(), at(1400, 30));
    QCOMPARE(find<QWidget>("pctTab_1")->pos(), at(1400, 30));
    // The Options and Admin Settings panels (pctTab_2 and pctTab_3) sit 30 twips further right
    // than the other two.
    QCOMPARE(find<QWidget>("pctTab_2")->pos(), at(1430, 30));
    QCOMPARE(find<QWidget>("pctTab_3")->pos(), at(1430, 30));
    // The Players, Options and Maps/Bans strips share one spot, and only one of them is visible at
    // a time (see tabSwitching).
    for (const char *strip : {"pctFlexBut_0", "pctFlexBut_2", "pctFlexBut_3"})
        QCOMPARE(find<QWidget>(strip)->pos(), at(30, 5010));
    QCOMPARE(find<QWidget>("Shape2")->pos(), QPoint(0, 0));
    // Start and Stop take identical geometry, so showing one in place of the other does not move
    // anything.
    QCOMPARE(find<QWidget>("cmdStart")->geometry(), find<QWidget>("cmdStop")->geometry());
    // Every control lies inside the window.
    for (QWidget *child : m_window->findChildren<QWidget *>()) {
        // Only direct children are checked, since a grandchild's geometry is relative to its own
        // parent and not to the window.
        if (child->isWindow() || child->parentWidget() != m_window.get())
            continue;
        QVERIFY2(m_window->rect().contains(child->geometry()), qPrintable(child->objectName()));
    }
    // The tab panels blend in: each shows the piece of the window's picture behind it.
    for (const char *panel : {"pctTab_0", "pctTab_1", "pctTab_2", "pctTab_3"}) {
        // Each panel's picture, measured in device-independent units, matches the panel's size, so
        // a picture for a high-density screen still compares equal.
        auto *box = find<PictureBox>(panel);
        QVERIFY(box->hasPicture());
        QCOMPARE(box->picture().deviceIndependentSize().toSize(), box->size());
    }
}

// The default window has an empty game directory; a window built with one from the fake desktop
// takes it up during Form_Load.
void TestForm1::gameDirectoryReadAtLoad() {
    QCOMPARE(m_window->GameDirectory(), QString());
    makeWindow(QStringLiteral("C:\\Games\\Battlefield 1942"));
    QCOMPARE(m_window->GameDirectory(), QStringLiteral("C:\\Games\\Battlefield 1942"));
    // makeWindow gives the new window a fresh fake desktop, so this count covers only the second
    // window's load: exactly one read.
    QCOMPARE(m_desktop->gameDirectoryReads, 1);
}

// Tab indexes and panel numbers differ: tab 1 shows pctTab_3, tab 2 shows pctTab_1 and tab 3 shows
// pctTab_2.
void TestForm1::tabSwitching_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("strip");
    QTest::addColumn<bool>("hintShown");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("helpShown");
    QTest::addColumn<int>("picture");

    // Each row starts on the Options tab, whose banner picture is image 6.
    QTest::newRow("players") << 0 << "pctTab_0"
                             << "pctFlexBut_0" << true << PlayersTab::PlayersHint << false
                             << int(ImageList::BannerOptions);
    // On Admin Settings the hint is hidden but keeps the Players text, and the Options background
    // stays because only the Maps tab changes it.
    QTest::newRow("admin") << 1 << "pctTab_3"
                           << "pctAdminBut" << false << PlayersTab::PlayersHint << false
                           << int(ImageList::BannerOptions);
    // Maps/Bans is the only tab that shows the banlist hint and switches the banner to the plain
    // background.
    QTest::newRow("maps") << 2 << "pctTab_1"
                          << "pctFlexBut_3" << true << form1::BanlistHint << false
                          << int(ImageList::Banner);
    // Options is the only tab that shows the Help File button.
    QTest::newRow("options") << 3 << "pctTab_2"
                             << "pctFlexBut_2" << false << PlayersTab::PlayersHint << true
                             << int(ImageList::BannerOptions);
}

void TestForm1::tabSwitching() {
    QFETCH(int, tab);
    QFETCH(QString, panel);
    QFETCH(QString, strip);
    QFETCH(bool, hintShown);
    QFETCH(QString, hint);
    QFETCH(bool, helpShown);
    QFETCH(int, picture);

    // Going through Players to Options puts every row on Options first; no option was edited, so
    // leaving Options asks nothing.
    m_window->cmdTAB_Click(0);
    m_window->cmdTAB_Click(3);
    m_window->cmdTAB_Click(tab);
    const QStringList panels{"pctTab_0", "pctTab_1", "pctTab_2", "pctTab_3"};
    const QStringList strips{"pctFlexBut_0", "pctAdminBut", "pctFlexBut_2", "pctFlexBut_3"};
    // Exactly one panel and one strip are visible after each switch.
    for (const QString &name : panels)
        QCOMPARE(find<QWidget>(name)->isVisible(), name == panel);
    for (const QString &name : strips)
        QCOMPARE(find<QWidget>(name)->isVisible(), name == strip);
    // The banner area stays visible on every tab.
    QVERIFY(find<QWidget>("pctFlexBut_1")->isVisible());
    QCOMPARE(find<QWidget>("lblInfo")->isVisible(), hintShown);
    QCOMPARE(find<QLabel>("lblInfo")->text(), hint);
    QCOMPARE(find<QWidget>("cmdHelp")->isVisible(), helpShown);
    QVERIFY(m_window->banner()->hasBackground(picture));
    QCOMPARE(m_window->currentTab(), tab);
}

// A real mouse click and the programmatic pressTab must end in the same state: the chosen tab
// current, checked, and the only highlighted one.
void TestForm1::tabButtonsHighlightAndPress() {
    auto *tab2 = find<ActionButton>("cmdTAB_2");
    QTest::mouseClick(tab2, Qt::LeftButton);
    QCOMPARE(m_window->currentTab(), 2);
    QVERIFY(tab2->isChecked());
    for (int i = 0; i < form1::TabCount; ++i)
        QCOMPARE(m_window->cmdTAB(i)->isHighlighted(), i == 2);
    // Checking the new tab unchecks the one that was shown before.
    QVERIFY(!m_window->cmdTAB(0)->isChecked());

    m_window->pressTab(1);
    QCOMPARE(m_window->currentTab(), 1);
    QVERIFY(m_window->cmdTAB(1)->isChecked());
    for (int i = 0; i < form1::TabCount; ++i)
        QCOMPARE(m_window->cmdTAB(i)->isHighlighted(), i == 1);
}

// The answer is stored as an int and converted back to Dialogs::Answer when queued.
void TestForm1::leavingOptionsWithUnsavedChangesAsksOnce_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << int(Dialogs::Answer::Yes);
    QTest::newRow("no") << int(Dialogs::Answer::No);
}

void TestForm1::leavingOptionsWithUnsavedChangesAsksOnce() {
    QFETCH(int, answer);
    OptionsTab *options = m_window->optionsTab();
    // Editing a field on Options marks the options changed and enables Save; clicking the Options
    // tab again stays on the tab and shows no box.
    m_window->cmdTAB_Click(3);
    options->txtOptions(1)->setText(QStringLiteral("admin"));
    QVERIFY(options->cmdSaveOptions()->isEnabled());
    m_window->cmdTAB_Click(3);
    QVERIFY(m_dialogs->messages.isEmpty());

    // The queued answer is used by the next question the fake dialogs receive.
    m_dialogs->answers << Dialogs::Answer(answer);
    m_window->cmdTAB_Click(2);
    // Yes saves, which confirms with a second box.
    const int boxes = answer == int(Dialogs::Answer::Yes) ? 2 : 1;
    QCOMPARE(m_dialogs->messages.size(), boxes);
    const FakeDialogs::Message &asked = m_dialogs->messages.first();
    QCOMPARE(asked.text, QStringLiteral("Save Changes to Default settings?"));
    QCOMPARE(asked.title, QStringLiteral("VARN Sentrel"));
    QCOMPARE(asked.icon, Dialogs::Icon::Question);
    QCOMPARE(asked.buttons, Dialogs::Buttons::YesNo);
    // Either answer leaves the options unchanged and Save disabled, and the switch to tab 2 goes
    // ahead.
    QVERIFY(!options->optionsChanged());
    QVERIFY(!options->cmdSaveOptions()->isEnabled());
    QCOMPARE(m_window->currentTab(), 2);

    // After the question has been answered, a later tab switch shows no further box.
    m_window->cmdTAB_Click(0);
    QCOMPARE(m_dialogs->messages.size(), boxes);
}

// ShowStatusMessage returns a task that holds the banner up until the fake clock moves past its
// time.
void TestForm1::optionsTabHidesBannerAndPlayersShowsHintAgain() {
    Banner *banner = m_window->banner();
    auto task = banner->ShowStatusMessage(QStringLiteral("Login"), QStringLiteral("Failed"), 1, 2);
    QVERIFY(banner->lblMsg(0)->isVisible());
    m_window->cmdTAB_Click(0);
    QVERIFY(find<QWidget>("lblInfo")->isHidden()); // the banner is up

    // Switching to Options hides both banner lines, stops their animation and puts up the Options
    // background.
    m_window->cmdTAB_Click(3);
    QVERIFY(banner->lblMsg(0)->isHidden() && banner->lblMsg(1)->isHidden());
    QVERIFY(!banner->lblMsg(0)->isAnimated());
    QVERIFY(banner->hasBackground(ImageList::BannerOptions));
    // Back on Players the hint shows again even though the message task has not finished.
    m_window->cmdTAB_Click(0);
    QVERIFY(find<QWidget>("lblInfo")->isVisible());
    // Advancing the clock lets the message run out, and waitFor drives the task to its end so it
    // does not outlive the test.
    m_clock->advance(2000);
    QCoro::waitFor(std::move(task));
}

// Unlike Options, the Maps/Bans tab leaves a running message up: the hint text changes to the
// banlist hint but stays hidden until the message is over.
void TestForm1::mapsTabLeavesBannerUp() {
    Banner *banner = m_window->banner();
    auto task = banner->ShowStatusMessage(QStringLiteral("Kicked"), QStringLiteral("Al"), 0, 2);
    m_window->cmdTAB_Click(2);
    QVERIFY(banner->lblMsg(0)->isVisible());
    QVERIFY(banner->hasBackground(0));
    QVERIFY(find<QWidget>("lblInfo")->isHidden());
    QCOMPARE(find<QLabel>("lblInfo")->text(), form1::BanlistHint);
    // Once the clock has advanced and the task has finished, the hint appears with no further tab
    // click.
    m_clock->advance(2000);
    QCoro::waitFor(std::move(task));
    QVERIFY(find<QWidget>("lblInfo")->isVisible());
}

// Covers pressing another tab, toggling another tab, and toggling the tab already shown, which
// must keep it shown rather than uncheck it.
void TestForm1::tabButtonsActAsTabsForAssistiveTools_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("tab");
    QTest::newRow("press another") << QAccessibleActionInterface::pressAction() << 2;
    QTest::newRow("toggle another") << QAccessibleActionInterface::toggleAction() << 3;
    QTest::newRow("toggle the shown one") << QAccessibleActionInterface::toggleAction() << 0;
}

// Each tab button reports itself as a page tab named by its caption and offers a press action;
// after any action, only the chosen tab is checked and reported as selected.
void TestForm1::tabButtonsActAsTabsForAssistiveTools() {
    QFETCH(QString, action);
    QFETCH(int, tab);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(m_window->cmdTAB(tab));
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::PageTab);
    QCOMPARE(accessible->text(QAccessible::Name), m_window->cmdTAB(tab)->text());
    QAccessibleActionInterface *actions = accessible->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));

    actions->doAction(action);
    QCOMPARE(m_window->currentTab(), tab);
    // The checked state and the accessible selected state are compared for every tab, so one left
    // over from the previous tab fails.
    for (int i = 0; i < form1::TabCount; ++i) {
        QCOMPARE(m_window->cmdTAB(i)->isChecked(), i == tab);
        const QAccessible::State state =
            QAccessible::queryAccessibleInterface(m_window->cmdTAB(i))->state();
        QCOMPARE(bool(state.selected), i == tab);
    }
}

// A changing value is announced as the name and its fixed meaning as the description; the banlist
// heading and the window have no description.
void TestForm1::accessibleNamesFollowTheText_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("description");

    QTest::newRow("axis count") << "lblAxis"
                                << "7"
                                << "Axis";
    QTest::newRow("allied count") << "lblAllied"
                                  << "5"
                                  << "Allied";
    QTest::newRow("total") << "lblTotPlayers"
                           << "12/32"
                           << "Total";
    QTest::newRow("map") << "lblMap"
                         << "El Alamein"
                         << "Map";
    QTest::newRow("hint line") << "lblInfo" << form1::BanlistHint << "Hint";
    QTest::newRow("banner line one") << "lblMsg_0"
                                     << "Connected"
                                     << "Status message";
    QTest::newRow("banner line two") << "lblMsg_1"
                                     << "Test Server"
                                     << "Status detail";
    QTest::newRow("banlist heading") << "label1_10"
                                     << "Banlist: (Empty)"
                                     << "";
    QTest::newRow("web link") << "Label4" << Links::MakerWebAddressText << "Web site";
    QTest::newRow("example message") << "txtBC"
                                     << "Kicking Al for TeamKilling!!!"
                                     << "Message Broadcast to Server";
    QTest::newRow("pause button") << "cmdPause"
                                  << "Resume"
                                  << "Pause Game";
    QTest::newRow("window title") << "form1"
                                  << "VARN Sentrel - Test Server"
                                  << "";
}

// Sets the new text by widget kind; only the window row falls through to setWindowTitle.
void TestForm1::accessibleNamesFollowTheText() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, description);
    QWidget *widget = name == QLatin1String("form1") ? m_window.get() : find<QWidget>(name);
    QVERIFY(widget);
    if (auto *label = qobject_cast<QLabel *>(widget))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        button->setText(text);
    else
        widget->setWindowTitle(text);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    // The accessible name is read after the change, so it must follow the current text and not the
    // text from loading.
    QCOMPARE(accessible->text(QAccessible::Name), text);
    QCOMPARE(accessible->text(QAccessible::Description), description);
}

// One Escape closes the custom message panel without touching the countdown; only a second Escape
// on the window fires the cancelCountdown shortcut.
void TestForm1::escapeClosesTheCustomPanelBeforeTheCountdown() {
    // Shortcuts and keyboard focus need an active window, so the test waits for activation first.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    auto *cancel = find<QShortcut>(QStringLiteral("cancelCountdown"));
    QVERIFY(cancel);
    QSignalSpy cancelled(cancel, &QShortcut::activated);
    // A kick's countdown runs while the administrator writes a message.
    emit m_window->playerActions()->countdownRunningChanged(true);
    m_window->playerMenu()->choose(QStringLiteral("mnuCustMsg"));
    PlayersTab *players = m_window->playersTab();
    QVERIFY(players->pctCust()->isVisible());
    // Focus reaches the text field through the event loop, so QTRY_VERIFY polls until it arrives.
    QTRY_VERIFY(players->txtCust()->hasFocus());

    QTest::keyClick(players->txtCust(), Qt::Key_Escape);
    QVERIFY(players->pctCust()->isHidden());
    QCOMPARE(cancelled.count(), 0);
    // With the panel closed, Escape calls the countdown off.
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QCOMPARE(cancelled.count(), 1);
}

void TestForm1::activationRestoresSize() {
    // The window's size limits are lifted first so the resize below really changes its size.
    const QSize design = m_window->designSize();
    m_window->setMinimumSize(0, 0);
    m_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The window is made 120 pixels wider and 80 pixels shorter than the design size before it is
    // activated.
    m_window->resize(design.width() + 120, design.height() - 80);
    QVERIFY(m_window->size() != design);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // Activation returns the window to its design size and sets both minimum and maximum to it, so
    // it cannot be resized by hand.
    QCOMPARE(m_window->size(), design);
    QCOMPARE(m_window->minimumSize(), design);
    QCOMPARE(m_window->maximumSize(), design);
}

// The help button tries readme.rtf and then readme.txt; "tried" lists the expected open attempts
// in order and "reported" says whether the error box follows.
void TestForm1::helpFile_data() {
    QTest::addColumn<QStringList>("openable");
    QTest::addColumn<QStringList>("tried");
    QTest::addColumn<bool>("reported");
    // An installed copy reads the guide from where it was installed, not from the
    // folder of the profiles.
    QTest::addColumn<bool>("installedGuide");

    // Each of the three cases runs for the program folder and for a separate help folder, with the
    // row name marked for the latter.
    for (const bool installed : {false, true}) {
        const QByteArray where = installed ? " (installed guide)" : "";
        QTest::newRow("rich text opens" + where)
            << QStringList{"readme.rtf"} << QStringList{"readme.rtf"} << false << installed;
        QTest::newRow("plain text instead" + where)
            << QStringList{"readme.txt"} << QStringList{"readme.rtf", "readme.txt"} << false
            << installed;
        QTest::newRow("neither" + where)
            << QStringList{} << QStringList{"readme.rtf", "readme.txt"} << true << installed;
    }
}

// Registers the openable files with the fake desktop, clicks Help File on the Options tab and
// checks the order of attempts and any error box.
void TestForm1::helpFile() {
    QFETCH(QStringList, openable);
    QFETCH(QStringList, tried);
    QFETCH(bool, reported);
    QFETCH(bool, installedGuide);
    QTemporaryDir docFolder;
    // A separate help folder needs a new window, since the folder is passed in through the
    // Environment at construction.
    if (installedGuide)
        makeWindow({}, docFolder.path());
    const QString guideFolder = installedGuide ? docFolder.path() : m_folder->path();
    const QString folder = guideFolder + QLatin1Char('/');
    for (const QString &file : openable)
        m_desktop->openableFiles.insert(folder + file);
    // Help File is only shown on the Options tab (see tabSwitching), so the test switches there
    // first.
    m_window->cmdTAB_Click(3);
    QTest::mouseClick(find<QPushButton>("cmdHelp"), Qt::LeftButton);
    QStringList expected;
    for (const QString &file : tried)
        expected << folder + file;
    QCOMPARE(m_desktop->openedFiles, expected);
    QCOMPARE(m_dialogs->messages.size(), reported ? 1 : 0);
    if (reported) {
        const FakeDialogs::Message &message = m_dialogs->messages.first();
        // The message ends with the folder in native separators, after the fixed text and its CRLF
        // breaks.
        QCOMPARE(message.text,
                 QStringLiteral("Error Opening Readme.rtf & Readme.txt\r\nPlease Open them "
                                "manually. They are located in the VARN Sentrel's Folder.\r\n") +
                     QDir::toNativeSeparators(guideFolder));
        QCOMPARE(message.title, QStringLiteral("VARN ERROR"));
        QCOMPARE(message.icon, Dialogs::Icon::Critical);
        QCOMPARE(message.buttons, Dialogs::Buttons::Ok);
    }
}

// Hovering over Label4 underlines it, moving to the far corner of the Options panel removes the
// underline, and clicking the label and Image1 opens their two addresses in that order.
void TestForm1::links() {
    m_window->cmdTAB_Click(3);
    auto *label4 = find<QLabel>("Label4");
    auto *panel = find<QWidget>("pctTab_2");
    // Sends a move with no button held straight to the target, as if the cursor had moved there.
    auto move = [](QWidget *target, QPoint at) {
        QMouseEvent event(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    };
    QVERIFY(!label4->font().underline());
    move(label4, QPoint(3, 3));
    QVERIFY(label4->font().underline());
    // The far corner of the panel lies outside the label, which is what clears the underline.
    move(panel, QPoint(panel->width() - 2, panel->height() - 2));
    QVERIFY(!label4->font().underline());

    QTest::mouseClick(label4, Qt::LeftButton);
    QTest::mouseClick(find<QWidget>("Image1"), Qt::LeftButton);
    QCOMPARE(m_desktop->openedUrls, (QStringList{Links::MakerWebAddress, Links::DonationAddress}));
    // Opening the address leaves the label's text unchanged, and no box appears when the desktop
    // opens the address.
    QCOMPARE(label4->text(), Links::MakerWebAddressText);
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestForm1::linkThatCannotOpenNamesTheAddress_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("address");
    QTest::newRow("web address") << "Label4" << Links::MakerWebAddress;
    QTest::newRow("donation picture") << "Image1" << Links::DonationAddress;
}

// With the fake desktop failing to open URLs, one click still tries the address once and shows a
// single Ok box with an exclamation icon that contains the address.
void TestForm1::linkThatCannotOpenNamesTheAddress() {
    QFETCH(QString, link);
    QFETCH(QString, address);
    m_desktop->urlResult = false;
    m_window->cmdTAB_Click(3);
    QTest::mouseClick(find<QWidget>(link), Qt::LeftButton);
    QCOMPARE(m_desktop->openedUrls, QStringList{address});
    QCOMPARE(m_dialogs->messages.size(), 1);
    const FakeDialogs::Message &message = m_dialogs->messages.first();
    QVERIFY2(message.text.contains(address), qPrintable(message.text));
    QCOMPARE(message.icon, Dialogs::Icon::Exclamation);
    QCOMPARE(message.buttons, Dialogs::Buttons::Ok);
}

// Without a game directory Join shows an error; with one, a server with no players counted yet is
// treated as full and no game is started.
void TestForm1::joinFromWindow() {
    auto *join = find<QPushButton>("cmdJoin");
    // Loading leaves Join disabled, so it is enabled here to let the click go through.
    join->setEnabled(true);
    QTest::mouseClick(join, Qt::LeftButton);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().title, QStringLiteral("VARN - Error"));

    // The second window gets a game directory through its fake desktop at load, leaving the player
    // count as the only thing that blocks the join.
    makeWindow(QStringLiteral("C:\\BF1942"));
    join = find<QPushButton>("cmdJoin");
    join->setEnabled(true);
    // Before the first status reply both counts are 0: the server reads as full.
    QTest::mouseClick(join, Qt::LeftButton);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().title, QStringLiteral("Server is Full"));
    QVERIFY(m_desktop->started.isEmpty());
}

// Closing runs the unload work once: a second Form_Unload must not write sentrel.ini again, and
// destroying the window leaves nothing waiting on the fake clock.
void TestForm1::closingRunsOnce() {
    // close returns true only when the window accepts the close.
    QVERIFY(m_window->close());
    QVERIFY(!m_window->isVisible());
    // The close wrote the application settings; a second unload must not write again.
    const QString ini = QDir(m_folder->path()).filePath(QStringLiteral("sentrel.ini"));
    // Removing the file from the first close shows whether the second unload writes it again.
    QVERIFY(QFile::remove(ini));
    m_window->Form_Unload();
    QVERIFY(!QFile::exists(ini));
    // The session goes with the window; nothing was left waiting on the clock.
    m_window.reset();
    QCOMPARE(m_clock->sleepers(), 0);
}

// QTEST_MAIN supplies main with a QApplication, which the widget tests need.
QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
