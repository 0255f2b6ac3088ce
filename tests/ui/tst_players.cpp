// The Players tab's roster grid and the player display offscreen, built with a server
// context and no main window, fed finished status cycles directly: sorting by the header,
// column 0's width, the map label, the counts, the "No" / "Players" notice of an empty
// server, and the session buttons following the context.

#include "status/rostertablemodel.h"
#include "support/bannerhost.h"
#include "support/fakeclock.h"
#include "support/statusfixtures.h"
#include "ui/actionbutton.h"
#include "ui/admintab.h"
#include "ui/anilabel.h"
#include "ui/application.h"
#include "ui/banner.h"
#include "ui/fonts.h"
#include "ui/imagelist.h"
#include "ui/layout.h"
#include "ui/picturebox.h"
#include "ui/playercounts.h"
#include "ui/playerdisplay.h"
#include "ui/playerstab.h"
#include "ui/tabindex.h"
#include "ui/twips.h"

#include "profiles/profile.h"
#include "server/servercontext.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPaintEvent>
#include <QTableView>
#include <QTest>
#include <QTextDocument>

#include <memory>

using StatusFixtures::player;

namespace {

// Builds the status of one finished cycle around a roster: the player count comes from the
// roster's size and AxisCount counts the players on team 1. For example, teams 1 and 2 give
// NumPlayers 2 and AxisCount 1.
StatusSnapshot snapshot(const Roster &roster, const QString &map = QStringLiteral("wake"),
                        int maxPlayers = 32) {
    StatusSnapshot s;
    s.status.HostName = QStringLiteral("Test Server");
    s.status.MapName = map;
    s.status.NumPlayers = qint16(roster.size());
    s.status.MaxPlayers = qint16(maxPlayers);
    s.roster = roster;
    // The comparison adds 1 for a team-1 player and 0 for any other team.
    for (const PlayerRecord &p : roster)
        s.AxisCount += p.Team == 1;
    return s;
}

// Players P0, P1 and so on, each with all its numbers set to its index; the team alternates 1, 2,
// 1, and so on. So crowd(3) puts P0 and P2 on team 1 and P1 on team 2.
Roster crowd(int players) {
    Roster roster;
    for (int i = 0; i < players; ++i)
        roster << player(QStringLiteral("P%1").arg(i), i, i, i, i, 1 + i % 2);
    return roster;
}

// Collects the regions painted on a widget.
class PaintSpy : public QObject {
public:
    // Watches the widget's events from outside, so the widget's own painting code is left as it
    // is.
    explicit PaintSpy(QWidget *widget) { widget->installEventFilter(this); }
    // The union of every region painted since it was last cleared; a test empties it to start
    // measuring again.
    QRegion painted;

protected:
    // Returns false so that each paint event still reaches the widget and is drawn as usual.
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

} // namespace

// Each test function gets a new Rig from init(), so no grid, banner or context state carries over
// from one function or data row to the next.
class TestPlayers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Application::prepare(); }
    void init();
    // Destroys the rig's widgets before the next init() builds new ones.
    void cleanup() { m_rig.reset(); }

    void workedExampleOnScreen();
    void sortingByHeaderPress();
    void nameColumnWidth_data();
    void nameColumnWidth();
    void mapLabel_data();
    void mapLabel();
    void mapChangeMarksTheNextMap();
    void emptyServerNoticeComesAndGoes();
    void emptyServerNoticeWaitsWhileOptionsIsUp();
    void cellToolTipShowsTheWholeRow_data();
    void cellToolTipShowsTheWholeRow();
    void sessionButtonsFollowTheContext();
    void refreshRepaintsWhatChanged();

private:
    // The Players tab, the count area, the banner and the display on a bare window, with
    // the context they share.
    struct Rig {
        // The roster grid is set up before PlayerDisplay is built on the tab. The host is shown so
        // that isVisible() on its child widgets can return true.
        explicit Rig(FakeClock *clock) : ui(clock) {
            env.clock = clock;
            players = new PlayersTab(&host);
            players->setUpRosterGrid();
            counts = new PlayerCounts(&host);
            display = new PlayerDisplay(context, *players, *counts, *banner, &host);
            players->followSession(context);
            host.show();
        }
        // Members are built in the order they are declared, so env and settings exist before the
        // context that takes them by reference.
        Environment env;
        ActiveSettings settings;
        ServerContext context{env, settings};
        BannerHost ui;
        // Aliases into BannerHost, so the tests reach the host, images and banner through the rig.
        QWidget &host = ui.host;
        std::unique_ptr<ImageList> &images = ui.images;
        Banner *banner = ui.banner;
        PlayersTab *players;
        PlayerCounts *counts;
        PlayerDisplay *display;
    };

    PlayerDisplay *display() const { return m_rig->display; }
    RosterTableModel *model() const { return m_rig->players->rosterModel(); }
    QHeaderView *header() const { return m_rig->players->flexgridStats()->horizontalHeader(); }
    // The displayed text of column c, top row first, so the order the grid shows can be compared
    // as a whole.
    QStringList column(int c) const {
        QStringList out;
        for (int row = 0; row < model()->rowCount(); ++row)
            out << model()->cellText(row, c);
        return out;
    }
    // Clicks the middle of the section in viewport coordinates; sectionViewportPosition allows for
    // any horizontal scrolling of the header.
    void pressHeader(int column) {
        const QPoint at(header()->sectionViewportPosition(column) +
                            header()->sectionSize(column) / 2,
                        header()->height() / 2);
        QTest::mouseClick(header()->viewport(), Qt::LeftButton, {}, at);
    }

    // Declared before m_rig, so the clock is destroyed after the rig that holds a pointer to it.
    FakeClock m_clock{10000};
    std::unique_ptr<Rig> m_rig;
};

void TestPlayers::init() {
    m_rig = std::make_unique<Rig>(&m_clock);
}

// The tester checks the model's consistency on every change the display makes and reports failures
// through QtTest.
void TestPlayers::workedExampleOnScreen() {
    QAbstractItemModelTester tester(model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    display()->UpdatePlayerDisplay(
        snapshot({player("Al", 5, 7, 2, 60, 1), player("Bob", 3, 4, 1, 50, 2)}));
    QCOMPARE(m_rig->context.windowTitle(), QStringLiteral("VARN Sentrel - Test Server"));
    QCOMPARE(column(RosterTableModel::NameColumn), (QStringList{"Al", "Bob"}));
    QCOMPARE(column(RosterTableModel::TeamColumn), (QStringList{"Axis", "Allied"}));
    // A player built without a console id shows -1.
    QCOMPARE(column(RosterTableModel::ConsoleIdColumn), (QStringList{"-1", "-1"}));
    QCOMPARE(m_rig->counts->lblAxis()->text(), QStringLiteral("1"));
    QCOMPARE(m_rig->counts->lblAllied()->text(), QStringLiteral("1"));
    QCOMPARE(m_rig->counts->lblTotPlayers()->text(), QStringLiteral("2/32"));
    QCOMPARE(m_rig->counts->lblMap()->text(), QStringLiteral("wake"));
    const QModelIndex team = model()->index(0, RosterTableModel::TeamColumn);
    QCOMPARE(model()->data(team, Qt::DecorationRole).value<QIcon>().pixmap(16).toImage(),
             QIcon(m_rig->images.get()->image(ImageList::Axis)).pixmap(16).toImage());
    // Players that the counts announce but the reply leaves out count as allied.
    StatusSnapshot s = snapshot({player("Al", 5, 7, 2, 60, 1)});
    // Three players are announced but only one is in the reply. That one is on team 1, so Allied
    // reads 3 − 1 = 2.
    s.status.NumPlayers = 3;
    display()->UpdatePlayerDisplay(s);
    QCOMPARE(m_rig->counts->lblAllied()->text(), QStringLiteral("2"));
    QCOMPARE(m_rig->counts->lblTotPlayers()->text(), QStringLiteral("3/32"));
    // The context keeps the status of the last cycle it was given.
    QCOMPARE(m_rig->context.serverStatus().MapName, QStringLiteral("wake"));
    QCOMPARE(m_rig->context.serverStatus().NumPlayers, 3);
}

void TestPlayers::sortingByHeaderPress() {
    QCOMPARE(header()->cursor().shape(), Qt::PointingHandCursor);
    // An empty grid ignores the header.
    pressHeader(RosterTableModel::PingColumn);
    // Column 0 is still the sort column after the press.
    QCOMPARE(model()->SortColumn(), 0);

    display()->UpdatePlayerDisplay(
        snapshot({player("carl", 10, 1, 5, 90, 1), player("Al", 30, 3, 2, 60, 1),
                  player("bob", 20, 2, 9, 120, 2)}));
    // With no press yet, the rows are sorted by column 0 in ascending order.
    QCOMPARE(column(RosterTableModel::NameColumn), (QStringList{"Al", "bob", "carl"}));
    const QPixmap ascending = m_rig->images.get()->image(ImageList::SortAscending);
    const QPixmap descending = m_rig->images.get()->image(ImageList::SortDescending);
    const auto mark = [this](int section) {
        return model()->headerData(section, Qt::Horizontal, Qt::DecorationRole).value<QIcon>();
    };
    QCOMPARE(mark(0).pixmap(16).toImage(), QIcon(ascending).pixmap(16).toImage());

    // Another column sorts descending first, and only it carries the mark.
    pressHeader(RosterTableModel::PingColumn);
    // The first press on Ping sorts descending: 120, 90, 60.
    QCOMPARE(column(RosterTableModel::PingColumn), (QStringList{"120", "90", "60"}));
    QCOMPARE(mark(RosterTableModel::PingColumn).pixmap(16).toImage(),
             QIcon(descending).pixmap(16).toImage());
    QVERIFY(mark(0).isNull());
    // The same column again switches the order.
    pressHeader(RosterTableModel::PingColumn);
    QCOMPARE(column(RosterTableModel::PingColumn), (QStringList{"60", "90", "120"}));
    QCOMPARE(model()->SortOrder(), int(RosterTableModel::Ascending));

    // The next refresh keeps the chosen sort.
    pressHeader(RosterTableModel::ScoreColumn);
    display()->UpdatePlayerDisplay(
        snapshot({player("dan", 25, 0, 0, 10, 2), player("Al", 30, 3, 2, 60, 1),
                  player("bob", 20, 2, 9, 120, 2)}));
    // Score is now sorted descending, so the new roster reads Al (30), dan (25), bob (20), not in
    // name order.
    QCOMPARE(column(RosterTableModel::NameColumn), (QStringList{"Al", "dan", "bob"}));
}

// The width changes between 29 and 30 rows: 1600 twips up to 29, then 1360 twips.
void TestPlayers::nameColumnWidth_data() {
    QTest::addColumn<int>("players");
    QTest::addColumn<int>("twips");
    QTest::newRow("one player") << 1 << 1600;
    QTest::newRow("29 players") << 29 << 1600;
    QTest::newRow("30 players, room for the scroll bar") << 30 << 1360;
    QTest::newRow("64 players") << 64 << 1360;
}

void TestPlayers::nameColumnWidth() {
    QFETCH(int, players);
    QFETCH(int, twips);
    // From the other width, so that every row shows a change.
    const int other = twips == 1600 ? 1360 : 1600;
    // Starts from the width the row does not expect, so the comparison below shows that the update
    // set the width.
    header()->resizeSection(0, Twips::toPixels(other));
    display()->UpdatePlayerDisplay(snapshot(crowd(players), "wake", 64));
    QCOMPARE(model()->rowCount(), players);
    QCOMPARE(header()->sectionSize(0), Twips::toPixels(twips));
    // An empty server leaves the width alone.
    display()->UpdatePlayerDisplay(snapshot({}));
    QCOMPARE(header()->sectionSize(0), Twips::toPixels(twips));
}

// The length boundaries are 12/13 and 18/19 characters. Each row is the length on one side of a
// boundary, and the test expects a different font on each side.
void TestPlayers::mapLabel_data() {
    QTest::addColumn<QString>("map");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("bold");
    QTest::newRow("12 characters") << "battleaction" << Fonts::SansSerif << 8 << true;
    QTest::newRow("13 characters") << "battle action" << Fonts::PlainSans << 7 << false;
    QTest::newRow("18 characters") << "operation overlord" << Fonts::PlainSans << 7 << false;
    QTest::newRow("19 characters") << "operation overlords" << Fonts::Tahoma << 6 << true;
}

void TestPlayers::mapLabel() {
    QFETCH(QString, map);
    QFETCH(QString, family);
    QFETCH(int, points);
    QFETCH(bool, bold);
    display()->UpdatePlayerDisplay(snapshot(crowd(2), map));
    QLabel *label = m_rig->counts->lblMap();
    QCOMPARE(label->text(), map);
    QCOMPARE(label->font().family(), family);
    QCOMPARE(label->font().pointSize(), points);
    QCOMPARE(label->font().bold(), bold);
    // An empty server changes the text, not the font.
    display()->UpdatePlayerDisplay(snapshot({}, QStringLiteral("<b>wake</b>")));
    QCOMPARE(label->text(), QStringLiteral("<b>wake</b>"));
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->font().family(), family);
}

// The hook receives the new map while the label still shows the old one. "WAKE" after "wake"
// brings no call, and neither does the empty map name, though that name still clears the label.
void TestPlayers::mapChangeMarksTheNextMap() {
    QStringList marked;
    QStringList maps;
    display()->setMarkNextMap([this, &marked, &maps](const QString &map) {
        marked << m_rig->counts->lblMap()->text();
        maps << map;
    });
    display()->UpdatePlayerDisplay(snapshot(crowd(2), "wake"));
    display()->UpdatePlayerDisplay(snapshot(crowd(2), "WAKE"));
    display()->UpdatePlayerDisplay(snapshot({}, "berlin"));
    // No mark for an empty map; the label still becomes empty, which is why the last mark reads
    // "".
    display()->UpdatePlayerDisplay(snapshot(crowd(2), ""));
    display()->UpdatePlayerDisplay(snapshot(crowd(2), "wake"));
    // Called before the label changes, so it still shows the old map.
    QCOMPARE(marked, (QStringList{"", "WAKE", ""}));
    QCOMPARE(maps, (QStringList{"wake", "berlin", "wake"}));
}

// Three players, then none, so the notice must appear over a banner that was showing players.
void TestPlayers::emptyServerNoticeComesAndGoes() {
    Banner *banner = m_rig->banner;
    display()->UpdatePlayerDisplay(snapshot(crowd(3)));
    display()->UpdatePlayerDisplay(snapshot({}, "wake", 24));
    QCOMPARE(model()->rowCount(), 0);
    QCOMPARE(banner->lblMsg(0)->text(), QStringLiteral("No"));
    QCOMPARE(banner->lblMsg(1)->text(), QStringLiteral("Players"));
    QVERIFY(banner->lblMsg(0)->isVisible() && banner->lblMsg(1)->isVisible());
    QVERIFY(banner->lblMsg(0)->isPulsing() && banner->lblMsg(1)->isPulsing());
    QVERIFY(banner->lblInfo()->isHidden());
    QVERIFY(banner->hasBackground(0));
    // The maximum comes from this snapshot, 24, not the default 32.
    QCOMPARE(m_rig->counts->lblTotPlayers()->text(), QStringLiteral("0/24"));
    QCOMPARE(m_rig->counts->lblAxis()->text(), QStringLiteral("0"));
    QCOMPARE(m_rig->counts->lblAllied()->text(), QStringLiteral("0"));
    QCOMPARE(m_rig->context.windowTitle(), QStringLiteral("VARN Sentrel - Test Server"));

    // One player coming back hides the notice, stops its animation and restores the info line and
    // the banner picture.
    display()->UpdatePlayerDisplay(snapshot(crowd(1)));
    QVERIFY(banner->lblMsg(0)->isHidden() && banner->lblMsg(1)->isHidden());
    QVERIFY(!banner->lblMsg(0)->isAnimated());
    QVERIFY(banner->lblInfo()->isVisible());
    QVERIFY(banner->hasBackground(ImageList::Banner));
}

void TestPlayers::emptyServerNoticeWaitsWhileOptionsIsUp() {
    Banner *banner = m_rig->banner;
    // What the Options tab does to the banner when it comes up.
    display()->setCurrentTab(TabIndex::Options);
    banner->setBackground(ImageList::BannerOptions);
    banner->lblInfo()->hide();
    // Only the second line is set; the first stays hidden, and the Options picture and the hidden
    // info line are left alone.
    display()->UpdatePlayerDisplay(snapshot({}));
    QCOMPARE(banner->lblMsg(1)->text(), QStringLiteral("Players"));
    QVERIFY(banner->lblMsg(0)->isHidden());
    QVERIFY(banner->hasBackground(ImageList::BannerOptions));
    QVERIFY(banner->lblInfo()->isHidden());

    // Players come back while Options is up: the tab keeps its picture and no hint.
    display()->UpdatePlayerDisplay(snapshot(crowd(2)));
    QVERIFY(banner->lblMsg(0)->isHidden());
    QVERIFY(banner->lblInfo()->isHidden());
    QVERIFY(banner->hasBackground(ImageList::BannerOptions));
    QCOMPARE(model()->rowCount(), 2);
}

void TestPlayers::cellToolTipShowsTheWholeRow_data() {
    // For each row, the test expects the same text in every column's tooltip.
    QTest::addColumn<PlayerRecord>("record");
    QTest::addColumn<QString>("shown");

    // A clan tag in angle brackets is common; it must show as typed, not as markup.
    QTest::newRow("looked up")
        << player("<XYZ>  Bob & Co", 5, 7, 2, 60, 1, "123.123.123.123:14567", 17)
        << "<XYZ>  Bob & Co\nScore 5, Kills 7, Deaths 2, Ping 60\nTeam Axis\n"
           "IP 123.123.123.123:14567\nConsole id 17";
    // Without an address and console id, the tooltip reads "not known yet" for both.
    QTest::newRow("not yet looked up")
        << player("Al", -1, 0, 3, 999, 2)
        << "Al\nScore -1, Kills 0, Deaths 3, Ping 999\nTeam Allied\nIP not known yet\n"
           "Console id not known yet";
}

void TestPlayers::cellToolTipShowsTheWholeRow() {
    QFETCH(PlayerRecord, record);
    QFETCH(QString, shown);
    display()->UpdatePlayerDisplay(snapshot({record}));
    QTableView *grid = m_rig->players->flexgridStats();
    // Every column is checked, since the tooltip must show the whole row whichever cell the
    // pointer is over.
    for (int c = 0; c < RosterTableModel::ColumnCount; ++c) {
        const QString tip = grid->model()->index(0, c).data(Qt::ToolTipRole).toString();
        // A tooltip shows rich text when it looks like markup; plain text otherwise.
        QTextDocument document;
        if (Qt::mightBeRichText(tip))
            document.setHtml(tip);
        else
            document.setPlainText(tip);
        QCOMPARE(document.toPlainText(), shown);
    }
}

void TestPlayers::sessionButtonsFollowTheContext() {
    using State = ServerContext::SessionState;
    PlayersTab *tab = m_rig->players;
    ServerContext &context = m_rig->context;
    const auto shown = [tab] {
        return QList<bool>{tab->cmdStart()->isVisible(), tab->cmdStart()->isEnabled(),
                           tab->cmdStop()->isVisible(), tab->cmdReLogin()->isEnabled(),
                           tab->cmdRefresh()->isEnabled()};
    };
    QCOMPARE(shown(), (QList<bool>{true, true, false, false, false}));
    context.setState(State::Starting);
    QCOMPARE(shown(), (QList<bool>{true, false, false, false, false}));
    // A status cycle is marked open before Monitoring begins, so Refresh stays disabled until a
    // cycle ends.
    context.setStatusCycleOpen(true);
    context.setState(State::Monitoring);
    QCOMPARE(shown(), (QList<bool>{false, false, true, true, false}));
    // The end of a cycle enables Refresh, the start of the next disables it again.
    display()->UpdatePlayerDisplay(snapshot(crowd(2)));
    QVERIFY(tab->cmdRefresh()->isEnabled());
    display()->statusQueryStarted();
    QVERIFY(!tab->cmdRefresh()->isEnabled());
    display()->statusCycleEnded();
    QVERIFY(tab->cmdRefresh()->isEnabled());
    // Back to NotConnected, the buttons return to the state they had at the start.
    context.setState(State::NotConnected);
    QCOMPARE(shown(), (QList<bool>{true, true, false, false, false}));
}

void TestPlayers::refreshRepaintsWhatChanged() {
    QTableView *grid = m_rig->players->flexgridStats();
    Roster roster = crowd(6);
    display()->UpdatePlayerDisplay(snapshot(roster));
    // A row is selected first, so the test can check below that a refresh clears the choice.
    grid->selectRow(2);
    // Flushes paint events that are still pending, so they are not counted once the spy is
    // installed.
    QCoreApplication::processEvents();
    PaintSpy spy(grid->viewport());

    // P3's ping changes; the order (by name) stays.
    roster[3].Ping = 99;
    display()->UpdatePlayerDisplay(snapshot(roster));
    // Delivers the paint events that the update queued, so the spy records them.
    QCoreApplication::processEvents();
    const QRect changed = grid->visualRect(model()->index(3, RosterTableModel::PingColumn));
    QVERIFY(spy.painted.contains(changed));
    // The rows around it are not painted anew, apart from the row whose choice is undone.
    QVERIFY(!spy.painted.intersects(grid->visualRect(model()->index(0, 0))));
    QVERIFY(!spy.painted.intersects(grid->visualRect(model()->index(5, 0))));
    QVERIFY(!grid->selectionModel()->hasSelection());
    QCOMPARE(model()->cellText(3, RosterTableModel::PingColumn), QStringLiteral("99"));

    // Nothing changed: nothing is painted.
    spy.painted = {};
    // An identical snapshot should produce no model change that leads to a repaint.
    display()->UpdatePlayerDisplay(snapshot(roster));
    QCoreApplication::processEvents();
    QVERIFY2(spy.painted.isEmpty(), qPrintable(QString::number(spy.painted.rectCount())));
}

// Generates main(), which creates the application object and runs every private slot in the order
// declared.
QTEST_MAIN(TestPlayers)
#include "tst_players.moc"
