#pragma once

#include <QObject>
#include <QString>

class ActionButton;
class MultiLineTextBox;
class PictureBox;
class QAction;
class QLabel;
class QMenu;
class QTableView;
class RosterTableModel;
class ServerContext;

// The "Players" tab: the panel pctTab(0) with the roster grid, the custom message panel
// and the player menu, and the strip pctFlexBut(0) with the session buttons. Both are
// built inside the given window; the tab shows and hides them together.
class PlayersTab : public QObject {
    Q_OBJECT
public:
    explicit PlayersTab(QWidget *window);

    // The hint line's text while this tab shows.
    static const QString PlayersHint;

    // The session buttons follow the monitoring session's state from now on: Start while
    // not connected, Stop, ReLogin and Refresh while monitoring, Refresh only between
    // status cycles.
    void followSession(const ServerContext &context);

    PictureBox *panel() const { return m_panel; }
    PictureBox *strip() const { return m_strip; }

    QTableView *flexgridStats() const { return m_grid; }
    RosterTableModel *rosterModel() const { return m_model; }
    // Sets the roster grid's column widths and header format as the window's load does.
    void setUpRosterGrid();
    // The width of column 0 for the players shown: narrower from 30 players on, when the
    // vertical scroll bar needs the room. An empty grid keeps the width it has.
    void AlignRosterGrid();
    // A press on a header cell sorts by that column (descending first, then switching);
    // ignored while the grid holds no players.
    void flexgridStats_HeaderPressed(int column);

    // A roster that no longer follows the server - it stopped answering, or monitoring
    // stopped - is greyed; noReplyHint is what the hint line says on this tab meanwhile
    // (empty: the usual hint).
    void setRosterLive(bool live, const QString &noReplyHint = {});
    bool rosterLive() const { return m_rosterLive; }
    QString noReplyHint() const { return m_noReplyHint; }

    PictureBox *pctCust() const { return m_pctCust; }
    MultiLineTextBox *txtCust() const { return m_txtCust; }
    ActionButton *cmdCust(int index) const;

    ActionButton *cmdReLogin() const { return m_cmdReLogin; }
    ActionButton *cmdStart() const { return m_cmdStart; }
    ActionButton *cmdRefresh() const { return m_cmdRefresh; }
    ActionButton *cmdStop() const { return m_cmdStop; }

    // The player menu and its items, found by their names (mnuInstaKick, mnuWarnTK, ...).
    QMenu *mnuAction() const { return m_mnuAction; }
    QAction *menuItem(const QString &objectName) const;


private:
    void updateSessionButtons(const ServerContext &context);
    void buildPanel();
    void buildCustomPanel();
    void buildStrip();
    void buildMenu();

    PictureBox *m_panel;
    PictureBox *m_strip;
    QTableView *m_grid = nullptr;
    RosterTableModel *m_model = nullptr;
    QLabel *m_totalCaption = nullptr;
    PictureBox *m_pctCust = nullptr;
    MultiLineTextBox *m_txtCust = nullptr;
    ActionButton *m_cmdCust[2] = {};
    ActionButton *m_cmdReLogin = nullptr;
    ActionButton *m_cmdStart = nullptr;
    ActionButton *m_cmdRefresh = nullptr;
    ActionButton *m_cmdStop = nullptr;
    QMenu *m_mnuAction = nullptr;
    bool m_rosterLive = true;
    QString m_noReplyHint;
};
