/*
 * Drives the roster's context menu. A right-button press on a grid row, seen through an event
 * filter, copies that row's name, console id and address into the context's selected player,
 * adapts the menu and pops it up. Each chosen item is looked up in a rule table and its
 * announcement is composed from the name and the reason message. The item then either goes
 * straight to the player actions or opens the custom panel, whose mode waits in m_mode until Send
 * or Cancel. InstaKick and the address item sit outside the table and are handled first.
 */
#include "playermenu.h"

#include "actionbutton.h"
#include "picturebox.h"
#include "playerstab.h"
#include "textbox.h"

#include "admin/playeractions.h"
#include "server/servercontext.h"
#include "status/rostertablemodel.h"
#include "util/guarded.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QTextCursor>

namespace {

// The items that announce a text and what they do with it.
enum class Act { Warn, Kick, Ban, InstantBan, Panel };

// One menu item: its object name, what it does and, for panel items, the mode the Send button
// later acts on.
struct ItemRule {
    const char *name;
    Act act;
    const char *mode; // the panel's mode for Act::Panel
};

// Items missing from the tab's menu are skipped when connecting. mnuInstaKick and mnuIP are not
// listed and are handled by name in choose.
constexpr ItemRule kRules[] = {
    {"mnuWarnTK", Act::Warn, ""},         {"mnuWarnWhore", Act::Warn, ""},
    {"mnuWarnLanguage", Act::Warn, ""},   {"mnuWarnName", Act::Warn, ""},
    {"mnuWarnCust", Act::Panel, "warn"},  {"mnuKickTK", Act::Kick, ""},
    {"mnuKickPlaneWhore", Act::Kick, ""}, {"mnuKickLanuguage", Act::Kick, ""},
    {"mnuKickName", Act::Kick, ""},       {"mnuKickAdmin", Act::Kick, ""},
    {"mnuKickCust", Act::Panel, "kick"},  {"mnuInstaBan", Act::InstantBan, ""},
    {"mnuBanTK", Act::Ban, ""},           {"mnuBanWhore", Act::Ban, ""},
    {"mnuBanLanguage", Act::Ban, ""},     {"mnuBanCust", Act::Panel, "ban"},
    {"mnuCustMsg", Act::Panel, "msg"},
};

// Linear search by object name. The pointer points into the static table, so it stays valid; an
// unknown name gives null, which choose treats as nothing to do.
const ItemRule *ruleOf(const QString &item) {
    for (const ItemRule &rule : kRules) {
        if (item == QLatin1String(rule.name))
            return &rule;
    }
    return nullptr;
}

// The reason an item names: 1 team killing, 2 vehicles, 3 language, 0 none.
int reasonOf(const QString &item) {
    // Decided by suffix alone: mnuWarnTK gives 1, mnuKickPlaneWhore 2, mnuKickLanuguage 3, and
    // mnuWarnName and mnuInstaBan 0.
    if (item.endsWith(QLatin1String("TK")))
        return 1;
    if (item.endsWith(QLatin1String("Whore")))
        return 2;
    if (item.endsWith(QLatin1String("Language")) || item.endsWith(QLatin1String("Lanuguage")))
        return 3;
    return 0;
}

} // namespace

PlayerMenu::PlayerMenu(ServerContext &context, PlayersTab &tab, PlayerActions &actions,
                       ReasonMessage reasonMessage, QObject *parent)
    : QObject(parent), m_context(context), m_tab(tab), m_actions(actions),
      m_reasonMessage(std::move(reasonMessage)) {
    // Presses on cells reach the filter through the viewport. Header presses do not, since the
    // header is a widget of its own.
    m_tab.flexgridStats()->viewport()->installEventFilter(this);
    // A press on the header sorts (the tab does that) and, like any press on the
    // roster, puts the custom message panel away.
    connect(m_tab.flexgridStats()->horizontalHeader(), &QHeaderView::sectionPressed,
            m_tab.pctCust(), &QWidget::hide);
    m_tab.txtCust()->installEventFilter(this);
    for (const ItemRule &rule : kRules) {
        if (QAction *action = m_tab.menuItem(QString::fromLatin1(rule.name))) {
            const QString name = QString::fromLatin1(rule.name);
            connect(action, &QAction::triggered, this, [this, name] { choose(name); });
        }
    }
    for (const char *name : {"mnuInstaKick", "mnuIP"}) {
        const QString item = QString::fromLatin1(name);
        connect(m_tab.menuItem(item), &QAction::triggered, this, [this, item] { choose(item); });
    }
    connect(m_tab.cmdCust(0), &QPushButton::clicked, this, [this] { cmdCust_Click(0); });
    connect(m_tab.cmdCust(1), &QPushButton::clicked, this, [this] { cmdCust_Click(1); });
}

bool PlayerMenu::flexgridStats_MouseDown(Qt::MouseButton button, QPoint pos, QPoint globalPos) {
    m_tab.pctCust()->hide();
    QTableView *grid = m_tab.flexgridStats();
    RosterTableModel *model = m_tab.rosterModel();
    // The header is a widget of its own; its presses sort. Here only player rows count.
    const int row = grid->rowAt(pos.y());
    // Non-right presses, an empty roster or a press below the last row still hide the panel, but
    // they choose nobody and leave the press to the grid.
    if (button != Qt::RightButton || model->rowCount() == 0 || row < 0)
        return false;

    SelectedPlayer &selected = m_context.selectedPlayer();
    selected.SelectedPlayerName = model->cellText(row, RosterTableModel::NameColumn).trimmed();
    // A non-numeric cell reads as 0; only a negative id marks the console id as missing.
    const int id = model->cellText(row, RosterTableModel::ConsoleIdColumn).toInt();
    selected.SelectedPlayerId = qint16(id);
    selected.SelectedPlayerAddress = model->cellText(row, RosterTableModel::AddressColumn);

    // The name is copied because replace changes the string in place. Doubling & stops Qt reading
    // it as a mnemonic, so "A&B" becomes "InstaKick A&&B" and shows as "InstaKick A&B".
    QString name = selected.SelectedPlayerName;
    m_tab.menuItem(QStringLiteral("mnuInstaKick"))
        ->setText(QStringLiteral("InstaKick ") +
                  name.replace(QLatin1Char('&'), QLatin1String("&&")));
    // Without a console id nothing can be sent against the player; the refresh that may
    // bring the id, warnings and messages remain.
    const bool known = id >= 0;
    QAction *ip = m_tab.menuItem(QStringLiteral("mnuIP"));
    // With an id, the item shows the address, disabled, as information. Without one, it offers a
    // refresh.
    ip->setText(known ? selected.SelectedPlayerAddress : QStringLiteral("Force Refresh"));
    ip->setEnabled(!known);
    m_tab.menuItem(QStringLiteral("mnuInstaKick"))->setEnabled(known);
    // A warning is only a broadcast and needs no console id.
    for (const char *sub : {"mnuKick", "mnuBan"}) {
        if (auto *menu = m_tab.mnuAction()->findChild<QMenu *>(QString::fromLatin1(sub)))
            menu->menuAction()->setEnabled(known);
    }
    // popup returns at once; the chosen item's triggered signal later arrives in choose.
    m_tab.mnuAction()->popup(globalPos);
    return true;
}

// Branches by prefix, then by reason. For mnuKickTK with name Bob and a reason-1 message M, the
// result is "KICKING Bob M". Custom items end in a space so typing continues after the name, and
// an item with no branch gives an empty string. The reason message is asked for only when the item
// names a reason.
QString PlayerMenu::composedText(const QString &item) const {
    const QString name = m_context.selectedPlayer().SelectedPlayerName;
    const int reason = reasonOf(item);
    const QString message = reason > 0 ? m_reasonMessage(reason) : QString();
    if (item.startsWith(QLatin1String("mnuWarn"))) {
        if (reason > 0)
            return QStringLiteral("WARNING!!! ") + name + QLatin1Char(' ') + message;
        if (item == QLatin1String("mnuWarnName"))
            return QStringLiteral("WARNING!!! ") + name +
                   QStringLiteral(" for Name Violation! In the console type: "
                                  "Game.ChangePlayerName ''newname''");
        if (item == QLatin1String("mnuWarnCust"))
            return QStringLiteral("WARNING!! ") + name + QLatin1Char(' ');
    }
    if (item.startsWith(QLatin1String("mnuKick"))) {
        if (reason > 0)
            return QStringLiteral("KICKING ") + name + QLatin1Char(' ') + message;
        if (item == QLatin1String("mnuKickName"))
            return QStringLiteral("KICKING ") + name + QStringLiteral(" Please Change Your Name!");
        if (item == QLatin1String("mnuKickAdmin"))
            return QStringLiteral("RANDOM KICKING ") + name +
                   QStringLiteral(" Admin/Member Entering. Sorry, Please Rejoin.");
        if (item == QLatin1String("mnuKickCust"))
            return QStringLiteral("KICKING!! ") + name + QLatin1Char(' ');
    }
    // Checked on its own because its name does not begin with mnuBan.
    if (item == QLatin1String("mnuInstaBan"))
        return QStringLiteral("BANNING ") + name;
    if (item.startsWith(QLatin1String("mnuBan"))) {
        if (reason > 0)
            return QStringLiteral("BANNING ") + name + QLatin1Char(' ') + message;
        if (item == QLatin1String("mnuBanCust"))
            return QStringLiteral("BANNING!! ") + name + QLatin1Char(' ');
    }
    if (item == QLatin1String("mnuCustMsg"))
        return name + QLatin1Char(' ');
    return {};
}

void PlayerMenu::choose(const QString &item) {
    if (item == QLatin1String("mnuInstaKick")) {
        // InstaKick takes no composed text.
        runGuarded(m_actions.instantKick(), item, lcAdmin);
        return;
    }
    if (item == QLatin1String("mnuIP")) {
        // Only while a session runs; the refresh may bring the player's console id.
        if (m_tab.cmdRefresh()->isEnabled())
            m_tab.cmdRefresh()->click();
        return;
    }
    const ItemRule *rule = ruleOf(item);
    if (!rule)
        return;
    const QString text = composedText(item);
    switch (rule->act) {
    case Act::Warn:
        runGuarded(m_actions.warn(text), item, lcAdmin);
        break;
    case Act::Kick:
        runGuarded(m_actions.KickPlayer(text), item, lcAdmin);
        break;
    case Act::Ban:
        // 0 here against kInstantBan below is all that separates a reasoned ban from an instant
        // one in the call.
        runGuarded(m_actions.BanPlayer(text, 0), item, lcAdmin);
        break;
    case Act::InstantBan:
        runGuarded(m_actions.BanPlayer(text, PlayerAdmin::kInstantBan), item, lcAdmin);
        break;
    case Act::Panel:
        // The mode stays as text for cmdCust_Click, which acts on it when Send is pressed.
        openPanel(QString::fromLatin1(rule->mode), text);
        break;
    }
}

void PlayerMenu::openPanel(const QString &mode, const QString &text) {
    m_mode = mode;
    m_tab.pctCust()->show();
    m_tab.pctCust()->raise();
    MultiLineTextBox *box = m_tab.txtCust();
    box->setPlainText(text);
    // The cursor goes after the composed text, so typing continues the announcement.
    box->moveCursor(QTextCursor::End);
    box->setFocus();
}

void PlayerMenu::cmdCust_Click(int index) {
    m_tab.pctCust()->hide();
    // The mode is copied and cleared first, so panelMode is empty afterwards whether the click
    // sends or cancels. A second Send without reopening sends nothing.
    const QString mode = m_mode;
    m_mode.clear();
    if (index != 1)
        return;
    // An empty or unknown mode matches no branch below, so nothing is sent.
    const QString text = m_tab.txtCust()->toPlainText();
    if (mode == QLatin1String("warn"))
        runGuarded(m_actions.warn(text), mode, lcAdmin);
    else if (mode == QLatin1String("kick"))
        runGuarded(m_actions.KickPlayer(text), mode, lcAdmin);
    else if (mode == QLatin1String("ban"))
        runGuarded(m_actions.BanPlayer(text, 0), mode, lcAdmin);
    else if (mode == QLatin1String("msg"))
        runGuarded(m_actions.message(text), mode, lcAdmin);
}

bool PlayerMenu::eventFilter(QObject *watched, QEvent *event) {
    // Once the tab is destroyed the pointer is null and every event passes straight through, since
    // m_tab would then refer to a dead object.
    if (!m_tabAlive)
        return QObject::eventFilter(watched, event);
    if (watched == m_tab.flexgridStats()->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *press = static_cast<QMouseEvent *>(event);
        // The press is not consumed, so the grid still receives it and handles it as usual.
        flexgridStats_MouseDown(press->button(), press->position().toPoint(),
                                press->globalPosition().toPoint());
    } else if (watched == m_tab.txtCust() && event->type() == QEvent::ShortcutOverride &&
               static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // Escape closes the panel first; the window's Escape, which calls off a running
        // countdown, would otherwise take the key before the box sees it.
        event->accept();
        // Accepting the override makes Qt deliver Escape to the box as a key press, which the
        // branch below turns into Cancel.
        return true;
    } else if (watched == m_tab.txtCust() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return and Enter send instead of starting a new line; every other key reaches the box as
        // usual.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cmdCust_Click(1);
            return true;
        }
        if (key == Qt::Key_Escape) {
            cmdCust_Click(0);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
