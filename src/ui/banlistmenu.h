#pragma once

#include "admin/banlistmodel.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <optional>

class MapsTab;
class PlayerActions;

// The banlist grid's right-click menu: lift the ban of the clicked address or clear the
// whole banlist. The heading above the grid follows the list's rows.
class BanlistMenu : public QObject {
    Q_OBJECT
public:
    // Everything handed in must outlive the menu; it connects the tab's grid and items.
    BanlistMenu(MapsTab &tab, PlayerActions &actions, QObject *parent = nullptr);

    // A press on the grid at a position of its viewport. Returns true when the menu
    // popped up (at globalPos).
    bool flexgridKicksBans_MouseDown(Qt::MouseButton button, QPoint pos, QPoint globalPos);
    void mnuRemove_Click();
    void mnuClearBan_Click();

    // The row under the mouse at the last press, -1 for none.
    int BanlistRow() const { return m_row; }
    // The entry the menu was opened on, taken at the right-click: Remove lifts its
    // address even when rows come or go while the menu is open.
    std::optional<BanEntry> chosenEntry() const { return m_chosen; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateLabel();

    MapsTab &m_tab;
    // While the window comes down the tab goes before the widgets it built, whose last
    // events still pass the filter.
    QPointer<MapsTab> m_tabAlive{&m_tab};
    PlayerActions &m_actions;
    int m_row = -1;
    std::optional<BanEntry> m_chosen;
};
