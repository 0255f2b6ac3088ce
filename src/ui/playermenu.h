#pragma once

#include <QObject>
#include <QPointer>
#include <QPoint>
#include <QString>

#include <functional>

class PlayerActions;
class PlayersTab;
class ServerContext;

// The roster's right-click and the player menu: the right-click chooses the player and
// sets up the menu for it, each item composes its announcement and starts its action,
// and the custom message panel lets the administrator write the text.
class PlayerMenu : public QObject {
    Q_OBJECT
public:
    // The message of reason 1..3 as the Options tab holds it at the moment of asking.
    using ReasonMessage = std::function<QString(int reason)>;

    // Everything handed in must outlive the menu. The menu connects the tab's menu items,
    // the panel's buttons and the grid's mouse presses itself.
    PlayerMenu(ServerContext &context, PlayersTab &tab, PlayerActions &actions,
               ReasonMessage reasonMessage, QObject *parent = nullptr);

    // A press on the roster's cells at a position of the grid's viewport. Returns true
    // when it chose a player (and popped the menu up at globalPos).
    bool flexgridStats_MouseDown(Qt::MouseButton button, QPoint pos, QPoint globalPos);

    // The text an item announces (or puts into the panel) for the selected player.
    QString composedText(const QString &item) const;
    // Runs the item as if chosen from the menu.
    void choose(const QString &item);

    // 0 "Cancel", 1 "Send".
    void cmdCust_Click(int index);
    // "warn", "kick", "ban", "msg", or empty while no custom action is pending.
    QString panelMode() const { return m_mode; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openPanel(const QString &mode, const QString &text);

    ServerContext &m_context;
    PlayersTab &m_tab;
    // While the window comes down the tab goes before the widgets it built, whose last
    // events still pass the filter.
    QPointer<PlayersTab> m_tabAlive{&m_tab};
    PlayerActions &m_actions;
    ReasonMessage m_reasonMessage;
    QString m_mode;
};
