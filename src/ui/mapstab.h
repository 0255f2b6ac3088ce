#pragma once

#include <QObject>

class ActionButton;
class BanlistModel;
class MapListModel;
class PictureBox;
class QAction;
class QLabel;
class QListView;
class QMenu;
class QTableView;
class ServerContext;

// The "Maps/Bans" tab: the panel pctTab(1) with the map list and its buttons, the banlist
// grid and its menu; and the strip pctFlexBut(3) with Retrieve Settings.
class MapsTab : public QObject {
    Q_OBJECT
public:
    // The models are the server context's; they must outlive the tab.
    MapsTab(QWidget *window, MapListModel &maps, BanlistModel &bans);

    // Retrieve Settings and the map buttons follow the context.
    void followSession(const ServerContext &context);

    PictureBox *panel() const { return m_panel; }
    PictureBox *strip() const { return m_strip; }

    QListView *lstMaps() const { return m_lstMaps; }
    MapListModel *mapListModel() const { return m_mapList; }
    // 0 "Change", 1 "Restart", 2 "Set Next".
    ActionButton *cmdAdminMaps(int index) const;

    QTableView *flexgridKicksBans() const { return m_grid; }
    BanlistModel *banlistModel() const { return m_model; }
    // The banlist heading label1(10).
    QLabel *banlistLabel() const { return m_banlistLabel; }
    void setUpBanlistGrid();

    QMenu *mnuBanlist() const { return m_mnuBanlist; }
    QAction *mnuRemove() const { return m_mnuRemove; }
    QAction *mnuClearBan() const { return m_mnuClearBan; }

    ActionButton *cmdRetrieve() const { return m_cmdRetrieve; }

private:
    void buildPanel();

    PictureBox *m_panel;
    PictureBox *m_strip;
    QListView *m_lstMaps = nullptr;
    MapListModel *m_mapList = nullptr;
    ActionButton *m_mapButtons[3] = {};
    QTableView *m_grid = nullptr;
    BanlistModel *m_model = nullptr;
    QLabel *m_banlistLabel = nullptr;
    QMenu *m_mnuBanlist = nullptr;
    QAction *m_mnuRemove = nullptr;
    QAction *m_mnuClearBan = nullptr;
    ActionButton *m_cmdRetrieve = nullptr;
};
