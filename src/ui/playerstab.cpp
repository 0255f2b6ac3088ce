/*
 * Builds the Players tab inside the window: a panel holding the roster grid over a
 * RosterTableModel, a hidden custom-message box and a right-click player menu, plus a strip of
 * session buttons. The constructor places both parts and then runs the build steps, which fill the
 * members that the accessors hand out. Presses on the grid header reach the model's sort only
 * while it holds rows. followSession ties the strip's buttons to a ServerContext, recomputing them
 * from the context on each state or status-cycle signal. setRosterLive greys the grid while the
 * roster is not followed.
 */
#include "playerstab.h"

#include "actionbutton.h"
#include "layout.h"
#include "picturebox.h"
#include "textbox.h"
#include "twips.h"
#include "widgets.h"

#include "server/servercontext.h"
#include "status/rostertablemodel.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QTableView>

namespace {

// One menu entry. name becomes the action's object name, which menuItem looks up later; caption is
// the text shown. Both are read as Latin-1.
struct MenuItem {
    const char *name;
    const char *caption;
};

// Adds one action to menu, captioned and named from item. The menu owns the action, and the
// returned pointer lets a caller adjust it further.
QAction *addItem(QMenu *menu, const MenuItem &item) {
    QAction *action = menu->addAction(QString::fromLatin1(item.caption));
    action->setObjectName(QString::fromLatin1(item.name));
    return action;
}

// Adds a captioned submenu holding its items in list order. The submenu takes name and its opening
// action takes name plus "Item", so the two can be found apart by name, for example "mnuWarn" and
// "mnuWarnItem".
QMenu *addSubmenu(QMenu *menu, const char *name, const char *caption,
                  std::initializer_list<MenuItem> items) {
    QMenu *sub = menu->addMenu(QString::fromLatin1(caption));
    sub->setObjectName(QString::fromLatin1(name));
    sub->setAccessibleName(QString::fromLatin1(caption));
    sub->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Item"));
    for (const MenuItem &item : items)
        addItem(sub, item);
    return sub;
}

} // namespace

// Same wording as the tool tip that buildPanel sets on the grid.
const QString PlayersTab::PlayersHint =
    QStringLiteral("Right Click on Player's Name for Admin Options");

// The panel and strip are children of the window, and so is this object, so the window deletes all
// of them.
PlayersTab::PlayersTab(QWidget *window)
    : QObject(window), m_panel(new PictureBox(QStringLiteral("pctTab_0"), window)),
      m_strip(new PictureBox(QStringLiteral("pctFlexBut_0"), window)) {
    setObjectName(QStringLiteral("PlayersTab"));
    // buildCustomPanel must run after buildPanel. Both put widgets on the panel, and a later
    // sibling stacks above an earlier one, so the message box lies over the grid that fills the
    // panel.
    placeTabParts(m_panel, m_strip, Layout::PanelLeftPlayersMaps, QStringLiteral("Players"));
    buildPanel();
    buildCustomPanel();
    buildStrip();
    buildMenu();
}

void PlayersTab::buildPanel() {
    m_grid = Widgets::grid(m_panel, QStringLiteral("flexgridStats"), QStringLiteral("Players"));
    // The grid is the model's parent, so the model is deleted with the grid.
    m_model = new RosterTableModel(m_grid);
    m_model->setObjectName(QStringLiteral("flexgridStatsModel"));
    m_grid->setModel(m_model);
    // The header row is where the sort is chosen: the hand says it can be clicked.
    QHeaderView *header = m_grid->horizontalHeader();
    header->setSectionsClickable(true);
    header->setCursor(Qt::PointingHandCursor);
    // Sorting fires on the press of a header section, not on its release.
    connect(header, &QHeaderView::sectionPressed, this, &PlayersTab::flexgridStats_HeaderPressed);
    // The grid raises no context-menu event of its own, so a right click gives no menu from the
    // grid itself; mnuAction is exposed for that.
    m_grid->setContextMenuPolicy(Qt::PreventContextMenu);
    m_grid->setToolTip(QStringLiteral("Right Click on Player's Name for Admin Options"));
    // The grid fills the whole panel from its top-left corner.
    Twips::place(m_grid, 0, 0, Layout::PanelWidth, Layout::PanelHeight);

    // The player-count area left of the panels shows the total; this caption of the
    // panel would only repeat it without a value, so it stays out of sight.
    m_totalCaption =
        Widgets::label(m_panel, QStringLiteral("label1_19"), QStringLiteral("Total:"), 0, 0, 600);
    m_totalCaption->hide();
}

void PlayersTab::buildCustomPanel() {
    // The message box sits on the panel over the grid's lower part and starts hidden.
    m_pctCust = new PictureBox(QStringLiteral("pctCust"), m_panel);
    m_pctCust->setAccessibleName(QStringLiteral("Custom message"));
    Twips::place(m_pctCust, 120, 2880, 4000, 1560);
    m_txtCust = new MultiLineTextBox(QStringLiteral("txtCust"), m_pctCust);
    m_txtCust->setAccessibleName(QStringLiteral("Custom message text"));
    // At most 124 characters can be typed into the message.
    m_txtCust->setMaxLength(124);
    Twips::place(m_txtCust, 90, 90, 3820, 900);
    m_cmdCust[0] =
        new ActionButton(QStringLiteral("cmdCust_0"), QStringLiteral("Cancel"), m_pctCust);
    // Cancel and Send share a row: same top, same width, with Send 1260 twips to the right (2760 −
    // 1500).
    Twips::place(m_cmdCust[0], 1500, 1080, 1150, Layout::ButtonHeight);
    m_cmdCust[1] = new ActionButton(QStringLiteral("cmdCust_1"), QStringLiteral("Send"), m_pctCust);
    Twips::place(m_cmdCust[1], 2760, 1080, 1150, Layout::ButtonHeight);
    // A plain box frame drawn by a label. It takes the box's size as placed above, so a later
    // resize of pctCust leaves the frame unchanged. Mouse events pass through it, and lowering it
    // keeps the text box and buttons above it and clickable.
    auto *frame = new QLabel(m_pctCust);
    frame->setObjectName(QStringLiteral("pctCustFrame"));
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    frame->setGeometry(0, 0, m_pctCust->width(), m_pctCust->height());
    frame->lower();
    m_pctCust->hide();
}

void PlayersTab::buildStrip() {
    // All strip buttons share this top and a width of 1400 twips.
    const int top = Layout::StripButtonTop;
    const int width = 1400;
    m_cmdReLogin =
        new ActionButton(QStringLiteral("cmdReLogin"), QStringLiteral("ReLogin"), m_strip);
    Twips::place(m_cmdReLogin, 240, top, width, Layout::ButtonHeight);
    m_cmdStart = new ActionButton(QStringLiteral("cmdStart"), QStringLiteral("Start"), m_strip);
    Twips::place(m_cmdStart, 2120, top, width, Layout::ButtonHeight);
    m_cmdStop = new ActionButton(QStringLiteral("cmdStop"), QStringLiteral("Stop"), m_strip);
    // Stop takes exactly Start's place: updateSessionButtons shows Stop while monitoring and Start
    // otherwise, never both.
    Twips::place(m_cmdStop, 2120, top, width, Layout::ButtonHeight);
    m_cmdRefresh =
        new ActionButton(QStringLiteral("cmdRefresh"), QStringLiteral("Refresh"), m_strip);
    Twips::place(m_cmdRefresh, 4000, top, width, Layout::ButtonHeight);
    // Until followSession runs, only Start is usable: ReLogin and Refresh start disabled and Stop
    // starts hidden.
    m_cmdReLogin->setEnabled(false);
    m_cmdRefresh->setEnabled(false);
    m_cmdStop->hide();
}

void PlayersTab::buildMenu() {
    // The panel is the menu's parent, so the menu is deleted with the panel. Every action and
    // submenu gets a name so that menuItem can find it.
    m_mnuAction = new QMenu(m_panel);
    m_mnuAction->setObjectName(QStringLiteral("mnuAction"));
    m_mnuAction->setAccessibleName(QStringLiteral("Player actions"));
    addItem(m_mnuAction, {"mnuInstaKick", "InstaKick"});
    addItem(m_mnuAction, {"mnuIP", "IP"});
    m_mnuAction->addSeparator()->setObjectName(QStringLiteral("mnuPlayerSep"));
    // Each submenu shows its items in the order given here.
    addSubmenu(m_mnuAction, "mnuWarn", "Warn",
               {{"mnuWarnTK", "Teamkilling"},
                {"mnuWarnWhore", "Vehicle Whore"},
                {"mnuWarnLanguage", "Obscene Language"},
                {"mnuWarnName", "Name Violation"},
                {"mnuWarnCust", "Custom"}});
    addSubmenu(m_mnuAction, "mnuKick", "Kick",
               {{"mnuKickTK", "Teamkilling"},
                {"mnuKickPlaneWhore", "Vehicle Whore"},
                {"mnuKickLanuguage", "Obscene Language"},
                {"mnuKickName", "Name Violation"},
                {"mnuKickAdmin", "Make Room for Admin"},
                {"mnuKickCust", "Custom"}});
    addSubmenu(m_mnuAction, "mnuBan", "Ban",
               {{"mnuInstaBan", "InstaBan"},
                {"mnuBanTK", "Teamkilling"},
                {"mnuBanWhore", "Vehicle Whore"},
                {"mnuBanLanguage", "Obscene Language"},
                {"mnuBanCust", "Custom"}});
    addItem(m_mnuAction, {"mnuCustMsg", "Custom Msg"});
}

// Widths are given in twips: Name 1600, each column from Score through Ping 485, and Team 515. The
// loop relies on the columns from Score to Ping being consecutive in the model.
void PlayersTab::setUpRosterGrid() {
    QHeaderView *header = m_grid->horizontalHeader();
    header->resizeSection(RosterTableModel::NameColumn, Twips::toPixels(1600));
    for (int column = RosterTableModel::ScoreColumn; column <= RosterTableModel::PingColumn;
         ++column)
        header->resizeSection(column, Twips::toPixels(485));
    header->resizeSection(RosterTableModel::TeamColumn, Twips::toPixels(515));
    // The model gives the header texts and their centre-bottom alignment.
    header->setDefaultAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    // The console-id column stays in the model but takes no room in the grid.
    m_grid->setColumnHidden(RosterTableModel::ConsoleIdColumn, true);
}

void PlayersTab::AlignRosterGrid() {
    // The Name width comes from the model's rule for this player count and is converted from twips
    // to pixels.
    const int players = m_model->rowCount();
    if (players == 0)
        return;
    m_grid->horizontalHeader()->resizeSection(
        RosterTableModel::NameColumn, Twips::toPixels(RosterTableModel::nameColumnTwips(players)));
}

void PlayersTab::flexgridStats_HeaderPressed(int column) {
    // With no rows there is nothing to sort, so the press leaves the model's sort state untouched.
    if (m_model->rowCount() == 0)
        return;
    m_model->headerClicked(column);
}

ActionButton *PlayersTab::cmdCust(int index) const {
    // Only index 0 (Cancel) and index 1 (Send) exist. Any other index gives null instead of
    // reading past the array.
    return (index == 0 || index == 1) ? m_cmdCust[index] : nullptr;
}

QAction *PlayersTab::menuItem(const QString &objectName) const {
    // findChild searches recursively, so it finds items inside the Warn, Kick and Ban submenus as
    // well as top-level ones. An unknown name gives null.
    return m_mnuAction->findChild<QAction *>(objectName);
}

void PlayersTab::followSession(const ServerContext &context) {
    // The lambda holds a reference to context, so the context must outlive these connections.
    // Because this object is the connections' context, they end when the tab is destroyed.
    const auto update = [this, &context] { updateSessionButtons(context); };
    connect(&context, &ServerContext::stateChanged, this, update);
    connect(&context, &ServerContext::statusCycleStarted, this, update);
    connect(&context, &ServerContext::statusCycleEnded, this, update);
    // One direct call sets the buttons for the current state without waiting for a signal.
    update();
}

void PlayersTab::updateSessionButtons(const ServerContext &context) {
    using State = ServerContext::SessionState;
    const State state = context.state();
    // Example: NotConnected shows Start enabled. Monitoring shows Stop, enables ReLogin, and
    // enables Refresh only while no status cycle is open. Any other state shows Start disabled,
    // with ReLogin and Refresh off.
    const bool monitoring = state == State::Monitoring;
    m_cmdStart->setEnabled(state == State::NotConnected);
    m_cmdStart->setVisible(!monitoring);
    m_cmdStop->setVisible(monitoring);
    m_cmdReLogin->setEnabled(monitoring);
    m_cmdRefresh->setEnabled(monitoring && !context.statusCycleOpen());
}

void PlayersTab::setRosterLive(bool live, const QString &noReplyHint) {
    // The hint is kept only while the roster is not live; going live clears it.
    m_rosterLive = live;
    m_noReplyHint = live ? QString() : noReplyHint;
    if (live) {
        // An empty palette inherits the window's again.
        m_grid->setPalette(QPalette());
        return;
    }
    // The window's palette gives disabled text the colour of enabled text, so the greyed
    // look is set here; the grid stays usable for reading and scrolling.
    QPalette greyed = m_grid->palette();
    // Only the active and inactive groups are changed; the disabled group keeps the window's
    // colours.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        greyed.setColor(group, QPalette::Text, QColor(0x80, 0x84, 0x7c));
        greyed.setColor(group, QPalette::Base, QColor(0xdc, 0xdd, 0xd6));
        greyed.setColor(group, QPalette::AlternateBase, QColor(0xd2, 0xd4, 0xcc));
    }
    m_grid->setPalette(greyed);
}
