/*
 * Drives the ban list's context menu and heading on a maps tab. An event filter on the grid's
 * viewport catches mouse presses; a right click on a filled cell records that entry and pops up
 * the menu. The Remove and Clear actions go to PlayerActions through runGuarded. Row insertions,
 * row removals and model resets rewrite the heading from the model.
 */
#include "banlistmenu.h"

#include "mapstab.h"

#include "admin/banlistmodel.h"
#include "admin/playeractions.h"
#include "util/guarded.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>

BanlistMenu::BanlistMenu(MapsTab &tab, PlayerActions &actions, QObject *parent)
    : QObject(parent), m_tab(tab), m_actions(actions) {
    // Presses on the cells arrive at the viewport, not at the view, so the filter goes there.
    m_tab.flexgridKicksBans()->viewport()->installEventFilter(this);
    connect(m_tab.mnuRemove(), &QAction::triggered, this, &BanlistMenu::mnuRemove_Click);
    connect(m_tab.mnuClearBan(), &QAction::triggered, this, &BanlistMenu::mnuClearBan_Click);
    BanlistModel *model = m_tab.banlistModel();
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, this, &BanlistMenu::updateLabel);
    // The heading keeps its design caption until the list first changes.
    connect(model, &QAbstractItemModel::modelReset, this, &BanlistMenu::updateLabel);
}

void BanlistMenu::updateLabel() {
    m_tab.banlistLabel()->setText(m_tab.banlistModel()->heading());
}

bool BanlistMenu::flexgridKicksBans_MouseDown(Qt::MouseButton button, QPoint pos,
                                              QPoint globalPos) {
    QTableView *grid = m_tab.flexgridKicksBans();
    // m_row is updated on every press, including left clicks and misses, which give -1.
    m_row = grid->rowAt(pos.y());
    const int column = grid->columnAt(pos.x());
    BanlistModel *model = m_tab.banlistModel();
    if (m_row < 0 || column < 0 || model->isEmpty() || button != Qt::RightButton)
        return false;
    const BanEntry entry = model->entry(m_row);
    m_chosen = entry;
    // An entry with no player name is shown by its address. Each & is doubled so the menu does not
    // take it as a mnemonic.
    QString who = entry.playerName.isEmpty() ? entry.address : entry.playerName;
    m_tab.mnuRemove()->setText(QStringLiteral("Remove ") +
                               who.replace(QLatin1Char('&'), QLatin1String("&&")) +
                               QStringLiteral(" from Banlist"));
    m_tab.mnuBanlist()->popup(globalPos);
    return true;
}

void BanlistMenu::mnuRemove_Click() {
    // Nothing happens until a right click has chosen an entry.
    if (m_chosen)
        runGuarded(m_actions.removeBan(*m_chosen), QStringLiteral("remove"), lcAdmin);
}

void BanlistMenu::mnuClearBan_Click() {
    runGuarded(m_actions.clearBanlist(), QStringLiteral("clear"), lcAdmin);
}

bool BanlistMenu::eventFilter(QObject *watched, QEvent *event) {
    // While m_tabAlive is false, the filter does not touch the tab.
    if (!m_tabAlive)
        return QObject::eventFilter(watched, event);
    if (watched == m_tab.flexgridKicksBans()->viewport() &&
        event->type() == QEvent::MouseButtonPress) {
        auto *press = static_cast<QMouseEvent *>(event);
        flexgridKicksBans_MouseDown(press->button(), press->position().toPoint(),
                                    press->globalPosition().toPoint());
    }
    // The press is never consumed, so the grid still handles it, for example by selecting the row
    // under the cursor.
    return QObject::eventFilter(watched, event);
}
