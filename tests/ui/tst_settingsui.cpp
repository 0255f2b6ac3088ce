// The Admin Settings tab: the settings grid with its in-cell editors, help box and
// pending changes; and against the practice server in this process the retrieval of the
// server's state (settings, map list, banlist, round count), Apply and Cancel, and a
// retrieval that meets a closed or lost connection.

#include "console/bfcp.h"
#include "console/wire.h"
#include "server/servercontext.h"
#include "settings/catalogue.h"
#include "settings/retrieval.h"
#include "settings/rulesquery.h"
#include "simserver.h"
#include "status/statusquery.h"
#include "support/practicewindow.h"
#include "ui/actionbutton.h"
#include "ui/admintab.h"
#include "ui/banner.h"
#include "ui/form1.h"
#include "ui/mapstab.h"

#include "admin/banlistmodel.h"
#include "maps/maplistmodel.h"
#include "ui/monitorsession.h"
#include "ui/playerstab.h"
#include "ui/settingseditor.h"
#include "ui/settingsgridmodel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QUdpSocket>

#include <functional>
#include <memory>

using namespace Settings;

namespace {

// The practice server listens on this address. rulesReplyOnlyFromServer binds its stranger socket
// to the same address, so that socket differs from the server only by port.
const QHostAddress kAddress(QStringLiteral("127.0.0.33"));
// This is the upper bound for every wait on the practice server. The console's own wait limit is
// set to 1000 ms in ServerRig, so a lost connection gives up well before any wait here runs out.
constexpr int kWaitMs = 5000;

// Server values as the console replies carry them.
QString reply(const char *text) {
    // Each reply keeps its trailing NUL, so a stored value read back keeps it too.
    // applyAcceptedAndRefused compares against "CTCable256Kbps" plus NUL for that reason.
    return QString::fromLatin1(text) + QChar(u'\0');
}

// The grid tests depend on these exact values. Row 0 holds 1800 seconds, which shows as 30 minutes
// and is what an Escape or a refused entry leaves. Row 5 holds "0", so picking No Limit there
// records nothing. Row 6 holds "CTLanT1", which shows as "Lan T1".
void fillTypicalValues(SettingsValues &values) {
    const char *server[] = {"1800", "100", "15", "15", "5", "0", "CTLanT1"};
    for (int row = 0; row < 7; ++row)
        values.setValue(ServerPage, row, reply(server[row]));
    // The rounds row starts empty and the ticket ratio starts as a bare "NA" with no NUL, as a
    // retrieval leaves them before any rules reply.
    values.setValue(ServerPage, kRoundsPerLevelRow, QString());
    values.setValue(ServerPage, kTicketRatioRow, QStringLiteral("NA"));
    // Every other page holds "1". On the FF and Vote pages that shows as "100", so typing 50 there
    // sends 0.5.
    for (int page = FFPage; page < kPageCount; ++page)
        for (int row = 0; row < rowCount(page); ++row)
            values.setValue(page, row, reply("1"));
}

// A window without a server: the grid filled from values set by hand.
struct GridRig {
    // These members are initialised in declaration order, and each one reads the member before it.
    // The window is loaded from the environment, and the editor, grid and model all come from the
    // window, so the declarations must not be reordered.
    TestWindowEnvironment outside;
    std::unique_ptr<form1> window = outside.loadWindow();
    SettingsEditor *editor = window->settingsEditor();
    QTableView *grid = window->adminTab()->flexgridAdmin();
    SettingsGridModel *model = editor->model();

    GridRig() {
        window->show();
        fillTypicalValues(editor->values());
        // Tests count the dialogs they cause, so any message raised while loading or filling is
        // dropped here.
        outside.dialogs.messages.clear();
    }

    // This waits synchronously on the page click's coroutine. The click can raise a dialog, which
    // answers from dialogs.answers before the wait returns.
    void showPage(int page) { QCoro::waitFor(editor->cmdAdminSettings_Click(page)); }

    // The cell is made current before edit() is called, so the help box and the current index
    // follow the edited row. The editor is taken as the cell's index widget if there is one,
    // otherwise it is searched for by object name.
    QWidget *openEditor(int row) {
        const QModelIndex index = model->index(row, SettingsGridModel::Value);
        grid->setCurrentIndex(index);
        grid->edit(index);
        return grid->indexWidget(index) ? grid->indexWidget(index) : currentEditor();
    }
    // The text editor is looked for first and the list editor second. The row kind decides which
    // one exists; without either, null comes back.
    QWidget *currentEditor() const {
        if (auto *line = grid->viewport()->findChild<QLineEdit *>(QStringLiteral("settingsEntry")))
            return line;
        return grid->viewport()->findChild<QComboBox *>(QStringLiteral("settingsChoice"));
    }
    // This is true while any value cell carries an editor widget. It tells a commit, or a refused
    // entry that keeps the editor open, from a closed editor.
    bool editing() const {
        for (int row = 0; row < model->rowCount(); ++row)
            if (grid->indexWidget(model->index(row, SettingsGridModel::Value)))
                return true;
        return false;
    }

    // Types the keys into a row's text editor and presses Enter.
    void type(int row, const QString &keys) {
        auto *line = qobject_cast<QLineEdit *>(openEditor(row));
        QVERIFY(line);
        // Selecting all and pressing Backspace empties the old text, so an empty keys string
        // commits an empty entry.
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClicks(line, keys);
        QTest::keyClick(line, Qt::Key_Return);
        // Events are processed so that the commit and the move to the next row happen before the
        // caller checks them.
        QCoreApplication::processEvents();
    }
    void choose(int row, const QString &choice) {
        auto *combo = qobject_cast<QComboBox *>(openEditor(row));
        QVERIFY(combo);
        const int before = combo->currentIndex();
        // Letters do not pick from the list.
        QTest::keyClicks(combo, QStringLiteral("cl"));
        QCOMPARE(combo->currentIndex(), before);
        const int at = combo->findText(choice);
        QVERIFY(at >= 0);
        combo->setCurrentIndex(at);
        // In Qt, setCurrentIndex does not emit activated, which a user's pick would. The signal is
        // emitted by hand so the editor sees a real choice.
        emit combo->activated(at);
        QCoreApplication::processEvents();
    }
    // Each entry is rendered as "command;page;row", the same form the data tables use for their
    // expected pending lists.
    QStringList pendingCommands() const {
        QStringList out;
        for (const PendingChange &c : editor->values().pending)
            out << QStringLiteral("%1;%2;%3").arg(c.command).arg(c.page).arg(c.row);
        return out;
    }
};

// The window, its fakes and a practice server with two banned addresses, with a profile
// that reaches the server.
struct ServerRig : PracticeWindow {
    ServerRig() : PracticeWindow(kAddress, Practice::config(4, 7)) {
        sim.game().ban(QStringLiteral("10.0.0.7"));
        sim.game().ban(QStringLiteral("192.0.2.44"));
        window->context()->BfCon()->setWaitLimit(std::chrono::milliseconds(1000));
        window->show();
    }

    // Runs action each time the server has received command.
    void whenServerReceives(const QString &command, const std::function<void()> &action) {
        // The lambda compares only the received command text and ignores the first argument. The
        // connection uses sim as its context and lives as long as the rig, so the action fires on
        // every match, not only the first.
        QObject::connect(&sim, &SimServer::commandReceived, &sim,
                         [command, action](const QString &, const QString &received) {
                             if (received == command)
                                 action();
                         });
    }

    SettingsEditor *editor() const { return window->settingsEditor(); }
    AdminTab *admin() const { return window->adminTab(); }
    MapsTab *maps() const { return window->mapsTab(); }
    SettingsValues &values() const { return editor()->values(); }
    QString log() const { return admin()->consoleLog()->toPlainText(); }

    // start() returns true only when monitoring has begun, the first status cycle is over,
    // Retrieve is enabled and the retrieval it starts has filled row 7, the rounds row. That row
    // is last to fill because its value comes from the rules reply.
    bool start() {
        QTest::mouseClick(window->playersTab()->cmdStart(), Qt::LeftButton);
        if (!QTest::qWaitFor(
                [this] {
                    return window->monitorSession()->state() == MonitorSession::State::Monitoring;
                },
                kWaitMs))
            return false;
        // The first status cycle must end before Retrieve Settings may be pressed: the
        // players reply arrives, its settle time passes on the clock, the lookup answers.
        StatusQuery *query = window->monitorSession()->WSCK();
        if (!QTest::qWaitFor(
                [query] {
                    return query->QueryKind() == StatusQuery::kPlayersRequest &&
                           query->PlayersComplete();
                },
                kWaitMs))
            return false;
        // The fake clock never moves by itself, so the settle time is passed by hand, otherwise
        // the lookup never answers.
        outside.clock.advance(100);
        if (!QTest::qWaitFor([this] { return admin()->cmdRetrieve()->isEnabled(); }, kWaitMs))
            return false;
        return QTest::qWaitFor([this] { return !values().value(ServerPage, 7).isEmpty(); },
                               kWaitMs);
    }
    // The result is the retrieval's own success flag. It is false when a lost connection ended it.
    bool retrieve() { return QCoro::waitFor(editor()->RetrieveServerState()); }
    // This is true only if every page can be shown; one page that cannot display makes it false.
    bool allPagesShow() const {
        for (int page = 0; page < kPageCount; ++page)
            if (!values().displayPage(page))
                return false;
        return true;
    }
};

} // namespace

// Two kinds of test share this class. The first group builds a GridRig with no server, and the
// second builds a ServerRig against the practice server.
class TestSettingsUi : public QObject {
    Q_OBJECT
private slots:
    void pageDisplayAndHelp();
    void textEdits_data();
    void textEdits();
    void editReplacesInPlaceAndButtonsFollow();
    void escapeOnTicketRatioGivesNa();
    void choiceEdits_data();
    void choiceEdits();
    void unlistedChoiceKeptUntilPicked_data();
    void unlistedChoiceKeptUntilPicked();
    void unusableValueAsksOnce();
    void pressOnCaptionEditsValueAndLeftStays();

    void startFillsEveryPageMapsAndBans();
    void banlistReplies_data();
    void banlistReplies();
    void applyAcceptedAndRefused();
    void applyWithoutChangesAndCancel();
    void applyOnLostConnectionAsks();
    void retrievalLostBetweenBatches();
    void retrievalAcrossMapChange();
    void rulesReplyOnlyFromServer();
    void unusableValueReadAgainOnYes();
};

void TestSettingsUi::pageDisplayAndHelp() {
    GridRig rig;
    rig.showPage(VotePage);
    QCOMPARE(rig.model->rowCount(), rowCount(VotePage));
    QCOMPARE(rig.editor->CurrentSettingsPage(), int(VotePage));
    QVERIFY(rig.window->adminTab()->cmdAdminSettings(VotePage)->isChecked());
    // Row 2 is the map vote majority, bounded 0 to 100.
    rig.grid->setCurrentIndex(rig.model->index(2, SettingsGridModel::Value));
    const QString help = rig.window->adminTab()->txtAdminHelp()->toPlainText();
    QVERIFY2(help.endsWith(QLatin1String("Range: 0 to 100")), qPrintable(help));
    // The stored "1" shows as 100 on this page.
    QCOMPARE(rig.model->data(rig.model->index(2, SettingsGridModel::Value)).toString(),
             QStringLiteral("100"));

    rig.showPage(ServerPage);
    // The server page has nine rows: the seven filled by fillTypicalValues, then the rounds row
    // and the ticket-ratio row.
    QCOMPARE(rig.model->rowCount(), 9);
    // The connection type is the current cell, shown left-aligned.
    QCOMPARE(rig.grid->currentIndex().row(), kConnectionTypeRow);
    QCOMPARE(rig.model->cellText(kConnectionTypeRow), QStringLiteral("Lan T1"));
    const auto align =
        rig.model->data(rig.model->index(kConnectionTypeRow, 1), Qt::TextAlignmentRole)
            .value<Qt::Alignment>();
    QVERIFY(align & Qt::AlignLeft);
    QCOMPARE(rig.model->cellText(kTicketRatioRow), QStringLiteral("NA"));
}

void TestSettingsUi::textEdits_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("pending");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("staysOpen");
    QTest::addColumn<QString>("cell");

    // Minutes are sent as seconds, so 45 becomes 2700.
    QTest::newRow("minutes") << 0 << 0 << "45" << QStringList{"admin.TimeLimit 2700;0;0"}
                             << QString() << false << "45";
    // Only the digits are kept: "4x-.5" leaves "45", which sends the same 2700.
    QTest::newRow("letters dropped") << 0 << 0 << "4x-.5" << QStringList{"admin.TimeLimit 2700;0;0"}
                                     << QString() << false << "45";
    // The upper bound of 240 is accepted and gives 14400. One more, 241, is refused.
    QTest::newRow("upper bound") << 0 << 0 << "240" << QStringList{"admin.TimeLimit 14400;0;0"}
                                 << QString() << false << "240";
    // A refused entry records nothing, keeps the editor open and raises one Invalid Entry message.
    // The cell keeps its 30.
    QTest::newRow("out of range") << 0 << 0 << "241" << QStringList{}
                                  << "Please Enter a range between 0 and 240" << true << "30";
    QTest::newRow("zero at lower bound")
        << 0 << 2 << "0" << QStringList{"admin.TimeToNextWave 0;0;2"} << QString() << false << "0";
    // An empty entry on an ordinary row puts back the old 15 and closes the editor, without a
    // message.
    QTest::newRow("empty puts back") << 0 << 2 << "" << QStringList{} << QString() << false << "15";
    // The FF page works in percent, so 50 is sent as 0.5.
    QTest::newRow("percent") << 1 << 0 << "50" << QStringList{"admin.soldierFFRatio 0.5;1;0"}
                             << QString() << false << "50";
    QTest::newRow("rounds") << 0 << 7 << "3" << QStringList{"admin.SetNrOfRounds 3;0;7"}
                            << QString() << false << "3";
    // On the rounds row an empty entry neither commits nor complains: the editor stays open and no
    // message is shown.
    QTest::newRow("rounds empty") << 0 << 7 << "" << QStringList{} << QString() << true << "";
}

void TestSettingsUi::textEdits() {
    QFETCH(int, page);
    QFETCH(int, row);
    QFETCH(QString, keys);
    QFETCH(QStringList, pending);
    QFETCH(QString, message);
    QFETCH(bool, staysOpen);
    QFETCH(QString, cell);

    GridRig rig;
    rig.showPage(page);
    rig.type(row, keys);
    QCOMPARE(rig.pendingCommands(), pending);
    QCOMPARE(rig.editing(), staysOpen);
    if (message.isEmpty()) {
        QVERIFY(rig.outside.dialogs.messages.isEmpty());
    } else {
        QCOMPARE(rig.outside.dialogs.messages.size(), 1);
        QCOMPARE(rig.outside.dialogs.messages[0].text, message);
        QCOMPARE(rig.outside.dialogs.messages[0].title, QStringLiteral("Invalid Entry"));
        QCOMPARE(rig.outside.dialogs.messages[0].icon, Dialogs::Icon::None);
    }
    // The cell text is only meaningful once the editor has closed.
    if (!staysOpen)
        QCOMPARE(rig.model->cellText(row), cell);
    // A rounds count that was accepted is also kept as a number. rulesReplyOnlyFromServer relies
    // on that number.
    if (page == ServerPage && row == kRoundsPerLevelRow && !pending.isEmpty())
        QCOMPARE(rig.editor->values().roundsPerLevelEntered, 3);
    // Enter moves on to the next row's value cell.
    if (!staysOpen && row + 1 < rig.model->rowCount())
        QCOMPARE(rig.grid->currentIndex().row(), row + 1);
}

void TestSettingsUi::editReplacesInPlaceAndButtonsFollow() {
    GridRig rig;
    AdminTab *admin = rig.window->adminTab();
    rig.showPage(FFPage);
    // The FF edit is made first and edited again later, so the test can check that it keeps its
    // place.
    rig.type(0, QStringLiteral("50"));
    rig.showPage(ServerPage);
    rig.type(0, QStringLiteral("45"));
    rig.showPage(FFPage);
    rig.type(0, QStringLiteral("60"));
    // The second FF edit replaced the first entry in place. FF stays ahead of TimeLimit even
    // though it was edited last, and 60 percent gives 0.6.
    QCOMPARE(rig.pendingCommands(),
             (QStringList{"admin.soldierFFRatio 0.6;1;0", "admin.TimeLimit 2700;0;0"}));
    QVERIFY(admin->cmdApplySettings()->isEnabled());
    QVERIFY(admin->cmdCancelSettings()->isEnabled());
    // The values themselves change only when applied.
    QCOMPARE(rig.editor->values().value(FFPage, 0), reply("1"));

    // An unchanged value records nothing; with nothing pending the buttons go off.
    QTest::mouseClick(admin->cmdCancelSettings(), Qt::LeftButton);
    QVERIFY(rig.editor->values().pending.isEmpty());
    QCOMPARE(rig.model->cellText(0), QStringLiteral("100"));
    rig.type(0, QStringLiteral("100"));
    QVERIFY(rig.editor->values().pending.isEmpty());
    // The button state may follow the model on a later event, so it is polled.
    QTRY_VERIFY(!admin->cmdApplySettings()->isEnabled());
    QVERIFY(!admin->cmdCancelSettings()->isEnabled());
}

void TestSettingsUi::escapeOnTicketRatioGivesNa() {
    GridRig rig;
    rig.showPage(ServerPage);
    // The page is shown again after the value is set, because the grid only takes values when a
    // page is shown.
    rig.editor->values().setValue(ServerPage, kTicketRatioRow, reply("100"));
    rig.showPage(ServerPage);
    auto *line = qobject_cast<QLineEdit *>(rig.openEditor(kTicketRatioRow));
    QVERIFY(line);
    // Even with a stored 100 and typed text, Escape on this row leaves "NA", records nothing and
    // shows no dialog.
    QTest::keyClicks(line, QStringLiteral("999"));
    QTest::keyClick(line, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QVERIFY(!rig.editing());
    QCOMPARE(rig.model->cellText(kTicketRatioRow), QStringLiteral("NA"));
    QVERIFY(rig.editor->values().pending.isEmpty());
    QVERIFY(rig.outside.dialogs.messages.isEmpty());

    // Elsewhere Escape keeps the old text.
    line = qobject_cast<QLineEdit *>(rig.openEditor(0));
    QTest::keyClicks(line, QStringLiteral("5"));
    QTest::keyClick(line, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCOMPARE(rig.model->cellText(0), QStringLiteral("30"));
}

void TestSettingsUi::choiceEdits_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("left");

    // The shown and sent bandwidth values differ by a factor of eight. 1024 Kbps sends 128, and
    // unlistedChoiceKeptUntilPicked shows a stored 10 as 80 Kbps.
    QTest::newRow("bandwidth") << 0 << 5 << "1024 Kbps"
                               << "admin.BandwidthChokeLimit 128" << false;
    // Row 5 already holds 0, which No Limit stands for, so choosing it records no change.
    QTest::newRow("no limit") << 0 << 5 << "No Limit" << QString() << false;
    // Only the connection-type row is expected to be left-aligned; the other choice rows are not.
    QTest::newRow("connection") << 0 << 6 << "Cable 256 Kbps"
                                << "admin.MaxAllowedConnectionType CTCable256Kbps" << true;
    // A Yes/No row sends 0 for No.
    QTest::newRow("yes/no") << 2 << 0 << "No"
                            << "admin.AutoBalanceTeam 0" << false;
}

void TestSettingsUi::choiceEdits() {
    QFETCH(int, page);
    QFETCH(int, row);
    QFETCH(QString, choice);
    QFETCH(QString, command);
    QFETCH(bool, left);

    GridRig rig;
    rig.showPage(page);
    rig.choose(row, choice);
    QCOMPARE(rig.model->cellText(row), choice);
    QStringList expected;
    if (!command.isEmpty())
        expected << QStringLiteral("%1;%2;%3").arg(command).arg(page).arg(row);
    QCOMPARE(rig.pendingCommands(), expected);
    const auto align =
        rig.model->data(rig.model->index(row, 1), Qt::TextAlignmentRole).value<Qt::Alignment>();
    QCOMPARE(bool(align & Qt::AlignLeft), left);
}

void TestSettingsUi::unlistedChoiceKeptUntilPicked_data() {
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QStringList>("pending");
    // There are three ways to end the editor. Only a real pick records a change; the other two
    // leave the shown value as it was.
    QTest::newRow("click on another row") << "other row"
                                          << "80 Kbps" << QStringList{};
    QTest::newRow("focus leaves") << "focus"
                                  << "80 Kbps" << QStringList{};
    QTest::newRow("No Limit taken") << "pick"
                                    << "No Limit" << QStringList{"admin.BandwidthChokeLimit 0;0;5"};
}

void TestSettingsUi::unlistedChoiceKeptUntilPicked() {
    QFETCH(QString, end);
    QFETCH(QString, cell);
    QFETCH(QStringList, pending);
    // A bandwidth limit of 10 is none of the list's choices.
    GridRig rig;
    // The window must be active, otherwise a focus change in the "focus" case is not a real focus
    // loss for the editor.
    rig.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
    rig.editor->values().setValue(ServerPage, 5, reply("10"));
    rig.showPage(ServerPage);
    // A stored 10 shows as "80 Kbps" even though no list entry has that text.
    QCOMPARE(rig.model->cellText(5), QStringLiteral("80 Kbps"));
    auto *combo = qobject_cast<QComboBox *>(rig.openEditor(5));
    QVERIFY(combo);
    // The editor shows the value, not a choice nobody made.
    QCOMPARE(combo->currentIndex(), -1);
    // The shown value stands in the placeholder while no index is selected, so closing the editor
    // cannot commit a choice.
    QCOMPARE(combo->placeholderText(), QStringLiteral("80 Kbps"));
    if (end == QLatin1String("other row")) {
        rig.grid->setCurrentIndex(rig.model->index(0, SettingsGridModel::Value));
    } else if (end == QLatin1String("focus")) {
        // The combo gets focus first, so moving focus to the help box takes it away from the
        // editor.
        combo->setFocus();
        rig.window->adminTab()->txtAdminHelp()->setFocus();
    } else {
        rig.choose(5, QStringLiteral("No Limit"));
    }
    QCoreApplication::processEvents();
    QVERIFY(!rig.editing());
    QCOMPARE(rig.model->cellText(5), cell);
    QCOMPARE(rig.pendingCommands(), pending);
}

void TestSettingsUi::unusableValueAsksOnce() {
    GridRig rig;
    // "abc" cannot be shown as minutes, so showing the server page raises the retrieve-error
    // question exactly once.
    rig.editor->values().setValue(ServerPage, 0, reply("abc"));
    // Answering No leaves the grid empty, and every page button is disabled.
    rig.outside.dialogs.answers = {Dialogs::Answer::No};
    rig.showPage(ServerPage);
    QCOMPARE(rig.outside.dialogs.messages.size(), 1);
    QCOMPARE(rig.outside.dialogs.messages[0].text, QString::fromLatin1(kRetrieveErrorQuestion));
    QCOMPARE(rig.outside.dialogs.messages[0].title, QString::fromLatin1(kRetrieveErrorTitle));
    QCOMPARE(rig.model->rowCount(), 0);
    for (int i = 0; i < kPageCount; ++i)
        QVERIFY(!rig.window->adminTab()->cmdAdminSettings(i)->isEnabled());
}

void TestSettingsUi::pressOnCaptionEditsValueAndLeftStays() {
    GridRig rig;
    rig.showPage(ServerPage);
    // The press lands on the caption column of row 1, but the grid moves to the value cell and
    // opens its editor there.
    const QRect caption = rig.grid->visualRect(rig.model->index(1, SettingsGridModel::Label));
    QTest::mouseClick(rig.grid->viewport(), Qt::LeftButton, {}, caption.center());
    QCOMPARE(rig.grid->currentIndex(), rig.model->index(1, SettingsGridModel::Value));
    QVERIFY(rig.grid->indexWidget(rig.model->index(1, SettingsGridModel::Value)));
    QVERIFY(rig.window->adminTab()->txtAdminHelp()->toPlainText().endsWith(
        QLatin1String("Range: 0 to 500")));
    QTest::keyClick(rig.currentEditor(), Qt::Key_Escape);
    QCoreApplication::processEvents();

    // Left from the value cell does not move into the captions.
    QTest::keyClick(rig.grid, Qt::Key_Left);
    QCOMPARE(rig.grid->currentIndex().column(), int(SettingsGridModel::Value));
}

void TestSettingsUi::startFillsEveryPageMapsAndBans() {
    ServerRig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.allPagesShow());
    SettingsGridModel *model = rig.editor()->model();
    QCOMPARE(model->page(), int(ServerPage));
    QCOMPARE(model->rowCount(), 9);
    // The server stores seconds and the cell shows whole minutes.
    QCOMPARE(model->cellText(0),
             QStringLiteral("%1").arg(rig.sim.game().settings().number("admin.TimeLimit") / 60));
    // The round count comes from the rules reply; the ticket ratio cannot be asked for.
    QTRY_COMPARE(model->cellText(kRoundsPerLevelRow),
                 rig.sim.game().settings().value(QStringLiteral("admin.SetNrOfRounds")));
    QCOMPARE(model->cellText(kTicketRatioRow), QStringLiteral("NA"));

    QCOMPARE(rig.maps()->mapListModel()->rowCount(), rig.sim.game().maps().size());
    QCOMPARE(rig.maps()->banlistModel()->rowCount(), 2);
    // The entries keep the order the bans were made in ServerRig.
    QCOMPARE(rig.maps()->banlistModel()->entry(0).address, QStringLiteral("10.0.0.7"));
    QCOMPARE(rig.maps()->banlistLabel()->text(), QStringLiteral("Banlist:"));

    const QString log = rig.log();
    QVERIFY(log.contains(QLatin1String(" Retrieving Settings\n\n> admin.TimeLimit\n")));
    // The block's time stamp comes from the program's clock.
    QVERIFY(log.contains(QLatin1String("14:00 ")));
    QVERIFY(log.contains(QLatin1String("> admin.VoteKickTeamPlayerMajority\n")));
    QVERIFY(!log.contains(QLatin1String("Unable")));
    // Every command the server received was one; an empty one is not in the protocol.
    QVERIFY(!rig.commands.contains(QString()));
    for (int i = 0; i < kPageCount; ++i)
        QVERIFY(rig.admin()->cmdAdminSettings(i)->isEnabled());
    QVERIFY(rig.admin()->cmdAdminSettings(0)->isChecked());
    QVERIFY(rig.admin()->flexgridAdmin()->isEnabled());
    QVERIFY(rig.admin()->cmdRetrieve()->isEnabled());
    QVERIFY(rig.maps()->cmdRetrieve()->isEnabled());
    // Once a retrieval is over the hint line has its earlier text back, which shows when
    // Stop brings the line up.
    rig.window->pressTab(form1::AdminTabIndex);
    QTest::mouseClick(rig.admin()->cmdRetrieve(), Qt::LeftButton);
    QTRY_VERIFY(!rig.editor()->retrieving());
    rig.window->monitorSession()->cmdStop_Click();
    QVERIFY(rig.window->banner()->lblInfo()->isVisible());
    QCOMPARE(rig.window->banner()->lblInfo()->text(), PlayersTab::PlayersHint);
    rig.window->pressTab(form1::PlayersTabIndex);
    // Monitoring is restarted for the Maps retrieval that follows.
    QVERIFY(rig.start());

    // An empty banlist read again; the map list read again marks the map after the
    // running one.
    rig.sim.game().clearBans();
    // The status's map name is set to the running map, and the map list marks the entry after it.
    // When the running map is last, the modulo wraps the mark to row 0.
    ServerStatus status = rig.window->context()->serverStatus();
    status.MapName = rig.sim.game().currentMap().name;
    rig.window->context()->setServerStatus(status);
    QTest::mouseClick(rig.maps()->cmdRetrieve(), Qt::LeftButton);
    QTRY_VERIFY(!rig.editor()->retrieving());
    const int next = (rig.sim.game().currentMapIndex() + 1) % rig.sim.game().maps().size();
    for (int row = 0; row < rig.maps()->mapListModel()->rowCount(); ++row)
        QCOMPARE(rig.maps()->mapListModel()->entry(row).next, row == next);
    QCOMPARE(rig.maps()->banlistModel()->rowCount(), 0);
    QCOMPARE(rig.maps()->banlistLabel()->text(), QStringLiteral("Banlist: (Empty)"));
    // Retrieving from the Maps tab leaves that tab current.
    QCOMPARE(rig.window->currentTab(), int(form1::MapsTabIndex));
}

namespace {

// Bans `count` distinct addresses on the server, or, with count -1, as many as it takes
// for the banlist reply to pass the cap on a whole reply. Returns the reply's length.
qint64 banMany(SimGame &game, int count) {
    // The total counts each address plus one separator byte.
    qint64 listing = 0;
    // With a count of -1 the loop runs until the total exceeds kMaxReplyBytes, otherwise it runs
    // exactly count times.
    for (int i = 0; count < 0 ? listing <= Wire::kMaxReplyBytes : i < count; ++i) {
        const QString address =
            QStringLiteral("198.%1.%2.%3").arg(18 + i / 65536).arg(i / 256 % 256).arg(i % 256);
        // A ban the game refuses ends the loop with -1.
        if (!game.ban(address))
            return -1;
        listing += address.size() + 1;
    }
    return listing;
}

} // namespace

void TestSettingsUi::banlistReplies_data() {
    // replyLost cuts the banlist reply short; read says whether the retrieval is expected to
    // succeed.
    QTest::addColumn<int>("bans"); // -1: more than the cap on a whole reply holds
    QTest::addColumn<bool>("replyLost");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<bool>("read");
    QTest::newRow("3,000 bans") << 3000 << false << "Banlist:" << true;
    // When the reply is over the cap, no rows are listed and the heading says so.
    QTest::newRow("over the cap on a whole reply")
        << -1 << false << "Banlist: (too long to show)" << true;
    QTest::newRow("empty") << 0 << false << "Banlist: (Empty)" << true;
    QTest::newRow("reply lost") << 2 << true << "Banlist: (not read)" << false;
}

void TestSettingsUi::banlistReplies() {
    QFETCH(int, bans);
    QFETCH(bool, replyLost);
    QFETCH(QString, heading);
    QFETCH(bool, read);
    ServerRig rig;
    SimGame &game = rig.sim.game();
    game.clearBans();
    const qint64 listing = banMany(game, bans);
    // 3,000 addresses are more than one usual reply string holds.
    QVERIFY(bans <= 2 || listing > Wire::kMaxKeptString);
    // Rows are listed only under the plain heading. The too-long, empty and not-read cases all
    // show none.
    const int rows = heading == QLatin1String("Banlist:") ? bans : 0;
    QVERIFY(rig.start());
    if (replyLost) {
        // Read once; then the banlist's reply is cut off, also after the one renewal.
        rig.whenServerReceives(QString::fromLatin1(kListBansCommand), [&rig] {
            SimFaults faults = rig.sim.faults();
            faults.dropMidReply = true;
            rig.sim.setFaults(faults);
        });
        QVERIFY(!rig.retrieve());
    }

    QCOMPARE(rig.maps()->banlistModel()->rowCount(), rows);
    QCOMPARE(rig.maps()->banlistLabel()->text(), heading);
    // "Unable to Retrieve Settings" is logged only when the banlist could not be read.
    QCOMPARE(rig.log().contains(QLatin1String("> Unable to Retrieve Settings")), !read);
    QCOMPARE(rig.log().contains(QLatin1String("\n> Banlist: (too long to show)")), bans < 0);
    if (!read)
        return;
    if (rows > 0)
        QCOMPARE(rig.maps()->banlistModel()->entry(rows - 1).address, game.banList().last());
    // Everything else was read, and stays usable.
    QVERIFY(rig.allPagesShow());
    QCOMPARE(rig.maps()->mapListModel()->rowCount(), game.maps().size());
    for (int i = 0; i < kPageCount; ++i)
        QVERIFY(rig.admin()->cmdAdminSettings(i)->isEnabled());
    QVERIFY(rig.admin()->flexgridAdmin()->isEnabled());
    QCOMPARE(rig.editor()->model()->page(), int(ServerPage));
    // The session is in step: the next retrieval reads the same again.
    QVERIFY(rig.retrieve());
    QCOMPARE(rig.maps()->banlistLabel()->text(), heading);
    QCOMPARE(rig.maps()->banlistModel()->rowCount(), rows);
}

void TestSettingsUi::applyAcceptedAndRefused() {
    ServerRig rig;
    QVERIFY(rig.start());
    SettingsValues &values = rig.values();
    // The middle change is built by hand with a time limit the server refuses. It sits between two
    // changes the server accepts, to show a refusal does not stop the batch.
    values.pending = {*makePendingChange(ServerPage, 6, QStringLiteral("Cable 256 Kbps")),
                      {QStringLiteral("admin.TimeLimit 99999"), ServerPage, 0},
                      *makePendingChange(FFPage, 0, QStringLiteral("50"))};
    const QString timeBefore = values.value(ServerPage, 0);
    // The received commands are cleared so that only the batch's own commands count from here.
    rig.commands.clear();
    QCoro::waitFor(rig.editor()->cmdApplySettings_Click());
    QVERIFY(values.pending.isEmpty());
    QVERIFY(rig.log().endsWith(QLatin1String("========= New Settings Applied ========")));
    QVERIFY(rig.log().contains(QLatin1String("\n> admin.MaxAllowedConnectionType CTCable256Kbps\n"
                                             "> Unable to set admin.TimeLimit 99999\n"
                                             "> admin.soldierFFRatio 0.5\n\n")));
    QVERIFY(rig.log().contains(QLatin1String(" Applying New Settings =====")));
    // The accepted value is stored with its NUL as if it had been read, while the refused time
    // limit keeps its old value.
    QCOMPARE(values.value(ServerPage, 6), QStringLiteral("CTCable256Kbps") + QChar(u'\0'));
    QCOMPARE(values.value(ServerPage, 0), timeBefore);
    QCOMPARE(rig.editor()->model()->cellText(6), QStringLiteral("Cable 256 Kbps"));
    QVERIFY(!rig.admin()->cmdApplySettings()->isEnabled());

    // The next retrieval reads the applied values back.
    values.setValue(FFPage, 0, QString());
    QVERIFY(rig.retrieve());
    QCOMPARE(values.display(FFPage, 0), QStringLiteral("50"));
    QCOMPARE(values.display(ServerPage, 6), QStringLiteral("Cable 256 Kbps"));
}

void TestSettingsUi::applyWithoutChangesAndCancel() {
    ServerRig rig;
    QVERIFY(rig.start());
    rig.outside.dialogs.messages.clear();
    // The button is disabled, so this click does nothing. The slot is called directly on the next
    // line to reach the no-change message.
    QTest::mouseClick(rig.admin()->cmdApplySettings(), Qt::LeftButton); // disabled: nothing
    QCoro::waitFor(rig.editor()->cmdApplySettings_Click());
    QCOMPARE(rig.outside.dialogs.messages.size(), 1);
    QCOMPARE(rig.outside.dialogs.messages[0].text, QStringLiteral("No Settings Have Been Changed"));
    QCOMPARE(rig.outside.dialogs.messages[0].icon, Dialogs::Icon::Information);

    rig.values().pending = {*makePendingChange(FFPage, 0, QStringLiteral("50"))};
    // Setting pending by hand does not update the buttons, so Cancel is enabled here so it can be
    // clicked.
    rig.admin()->cmdCancelSettings()->setEnabled(true);
    rig.commands.clear();
    QTest::mouseClick(rig.admin()->cmdCancelSettings(), Qt::LeftButton);
    QVERIFY(rig.values().pending.isEmpty());
    QVERIFY(!rig.admin()->cmdCancelSettings()->isEnabled());
    // Cancel only drops the local changes and sends nothing to the server.
    QVERIFY(rig.commands.isEmpty());
}

void TestSettingsUi::applyOnLostConnectionAsks() {
    ServerRig rig;
    QVERIFY(rig.start());
    rig.values().pending = {*makePendingChange(FFPage, 0, QStringLiteral("50"))};
    rig.sim.stop();
    // Known to be lost before the batch goes out: nothing can have been applied.
    QTRY_VERIFY(!rig.window->context()->BfCon()->isConnected());
    rig.outside.dialogs.messages.clear();
    // The answer No declines the retry, so the change stays pending for a later Apply.
    rig.outside.dialogs.answers = {Dialogs::Answer::No};
    QCoro::waitFor(rig.editor()->cmdApplySettings_Click());
    QCOMPARE(rig.outside.dialogs.messages.size(), 1);
    QCOMPARE(rig.outside.dialogs.messages[0].text,
             QStringLiteral("Error Applying Settings.  Try again?"));
    QCOMPARE(rig.outside.dialogs.messages[0].buttons, Dialogs::Buttons::YesNo);
    QVERIFY(rig.log().endsWith(QLatin1String("> Error Applying New Settings\n")));
    QCOMPARE(rig.values().pending.size(), 1);
}

void TestSettingsUi::retrievalLostBetweenBatches() {
    ServerRig rig;
    QVERIFY(rig.start());
    // The server goes away once it has answered the first batch: the one renewal of the
    // connection fails too.
    rig.whenServerReceives(firstQueryBatch()[12],
                           [&rig] { QTimer::singleShot(0, &rig.sim, [&rig] { rig.sim.stop(); }); });
    // This value is set before the retrieval so the test can see that the failed retrieval clears
    // pages it did not reach.
    rig.values().setValue(MiscPage, 0, reply("1"));
    QTest::mouseClick(rig.admin()->cmdRetrieve(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.editor()->retrieving(), kWaitMs);

    QVERIFY(rig.values().displayPage(ServerPage));
    QVERIFY(rig.values().displayPage(FFPage));
    QCOMPARE(rig.values().value(MiscPage, 0), QString());
    // The renewal's failure adds no second "Unable" line.
    QCOMPARE(rig.log().count(QLatin1String("> Unable to Retrieve Settings")), 1);
    QVERIFY(rig.log().endsWith(QLatin1String("\n> Unable to Retrieve Settings")));
    for (int i = 0; i < kPageCount; ++i) {
        QVERIFY(!rig.admin()->cmdAdminSettings(i)->isEnabled());
        QVERIFY(!rig.admin()->cmdAdminSettings(i)->isChecked());
    }
    // The window stays usable.
    QVERIFY(rig.admin()->cmdRetrieve()->isEnabled());
    QVERIFY(rig.maps()->cmdRetrieve()->isEnabled());
    QVERIFY(rig.admin()->flexgridAdmin()->isEnabled());
    QVERIFY(rig.window->banner()->lblInfo()->isHidden());
    QVERIFY(rig.window->banner()->lblInfo()->text() != QLatin1String(kRetrievingCaption));
    // No retrieval is left marked as running.
    QVERIFY(!rig.window->context()->retrievalRunning());
}

void TestSettingsUi::retrievalAcrossMapChange() {
    ServerRig rig;
    QVERIFY(rig.start());
    // The map changes in the middle of the retrieval, after the server receives the thirteenth
    // command of the first batch.
    rig.whenServerReceives(firstQueryBatch()[12],
                           [&rig] { rig.sim.game().changeMap(rig.sim.game().maps()[1].name); });
    // Every page is reset, so success means all of them were read again.
    for (int page = 0; page < kPageCount; ++page)
        rig.values().resetPage(page);
    QVERIFY(rig.retrieve());
    QVERIFY(rig.allPagesShow());
    QVERIFY(!rig.log().contains(QLatin1String("Unable")));
    QCOMPARE(rig.maps()->mapListModel()->rowCount(), rig.sim.game().maps().size());
}

void TestSettingsUi::rulesReplyOnlyFromServer() {
    ServerRig rig;
    QVERIFY(rig.start());
    const QString rounds = rig.values().value(ServerPage, kRoundsPerLevelRow);
    RulesQuery *rules = rig.editor()->wsckRules();
    // The rules query has a bound local port, which is where the stranger's datagram is sent.
    const quint16 port = rules->localPort();
    QVERIFY(port != 0);
    QUdpSocket stranger;
    // The stranger has the server's address but a different port, and its reply is ignored.
    QVERIFY(stranger.bind(kAddress, 0));
    stranger.writeDatagram("\\number_of_rounds\\9\\final\\\\queryid\\1.1", kAddress, port);
    // This waits long enough for the datagram to arrive and be handled.
    QTest::qWait(50);
    QCOMPARE(rig.values().value(ServerPage, kRoundsPerLevelRow), rounds);

    // A round count entered in the grid stands in for every later reply.
    rig.values().roundsPerLevelEntered = 3;
    QVERIFY(rig.retrieve());
    QTRY_COMPARE(rig.values().value(ServerPage, kRoundsPerLevelRow), QStringLiteral("3"));
}

void TestSettingsUi::unusableValueReadAgainOnYes() {
    ServerRig rig;
    QVERIFY(rig.start());
    // "lots" cannot be shown on FF row 2, so opening that page asks once.
    rig.values().setValue(FFPage, 2, reply("lots"));
    rig.outside.dialogs.messages.clear();
    // Answering Yes reads every page again. The grid then shows the server page, and the FF page
    // becomes usable.
    rig.outside.dialogs.answers = {Dialogs::Answer::Yes};
    QCoro::waitFor(rig.editor()->cmdAdminSettings_Click(FFPage));
    QCOMPARE(rig.outside.dialogs.messages.size(), 1);
    // Read again, the Server page shows.
    QCOMPARE(rig.editor()->model()->page(), int(ServerPage));
    QVERIFY(rig.values().displayPage(FFPage));
    QVERIFY(rig.admin()->cmdAdminSettings(FFPage)->isEnabled());
}

// QTEST_MAIN supplies the application object and main(), and runs each private slot in declaration
// order.
QTEST_MAIN(TestSettingsUi)
#include "tst_settingsui.moc"
