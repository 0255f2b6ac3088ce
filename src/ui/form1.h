#pragma once

#include "profiles/appsettings.h"
#include "profiles/profile.h"
#include "profiles/profilelist.h"
#include "tabindex.h"
#include "util/environment.h"

#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <utility>

class ActionButton;
class AdminTab;
class AutoMessages;
class AutoMsgScheduler;
class BFCP;
class BanRecord;
class BanlistMenu;
class Banner;
class ConsolePanel;
class ImageList;
class MapControls;
class MapsTab;
class MonitorSession;
class OptionsTab;
class PictureBox;
class PlayerCounts;
class PlayerActions;
class PlayerDisplay;
class PlayerMenu;
class PlayersTab;
class QButtonGroup;
class QFrame;
class QLabel;
class QTimer;
class ServerContext;
class frmAutoMsg;
class SettingsEditor;

// The main window, titled "VARN - Sentrel" when it opens. It owns the server context
// (with the console session BfCon) that it hands to every controller, the four tabs
// (each a panel and, for three of them, a button strip), the tab buttons, the
// player-count area, the Join and Pause buttons, the banner area with the status banner
// and the help button, the image list and the timers; and the profile in use with its
// active settings, the server list and the application settings file.
//
// The window keeps one size, designed in twips and set again whenever it is activated.
// The construction builds every control as designed; Form_Load then runs the loading
// steps in their order, each a named private function below.
class form1 : public QWidget {
    Q_OBJECT
public:
    enum Tab {
        PlayersTabIndex = TabIndex::Players,
        AdminTabIndex = TabIndex::Admin,
        MapsTabIndex = TabIndex::Maps,
        OptionsTabIndex = TabIndex::Options
    };
    static constexpr int TabCount = TabIndex::Count;

    static const QString Title;
    static const QString BanlistHint;

    explicit form1(const Environment &env, QWidget *parent = nullptr);
    ~form1() override;

    // The window built and loaded (Form_Load) as the program starts it, not yet shown.
    // The environment's objects must outlive the window.
    static std::unique_ptr<form1> load(const Environment &env);

    void Form_Load();
    void Form_Activate();
    // Runs the closing steps once; the window's close runs it.
    void Form_Unload();

    // Switches to a tab (0 "Players", 1 "Admin Settings", 2 "Maps/Bans", 3 "Options").
    // False when the Options tab keeps the window because a field refused its entry.
    bool cmdTAB_Click(int index);
    // Highlights the tab button the mouse went down on and no other.
    void cmdTAB_MouseDown(int index);
    // What code does to show a tab: switch to it, then show its button pressed and
    // highlighted.
    void pressTab(int index);
    // The tab whose panel is shown.
    int currentTab() const;

    void cmdHelp_Click();
    void cmdJoin_Click();

    QSize designSize() const;

    const Environment &environment() const { return m_env; }
    // The current profile's values as the rest of the program uses them.
    ActiveSettings &activeSettings() { return m_activeSettings; }
    Profile &profile() { return m_profile; }
    ProfileList &profileList() { return m_profileList; }
    // The auto messages of the server in use, their schedule and their window.
    QStringList autoMessages() const;
    AutoMessages *autoMessageList() const { return m_autoMessages; }
    AutoMsgScheduler *autoMsgScheduler() const { return m_autoMsgScheduler; }
    frmAutoMsg *autoMsgWindow() const { return m_autoMsgWindow; }
    // The Options tab's "Auto Messages" button.
    void cmdAutoMsg_Click();
    ServerContext *context() const { return m_context; }
    BFCP *BfCon() const;
    // Start, Stop, ReLogin, Refresh and the refresh timer, with the status query WSCK.
    MonitorSession *monitorSession() const { return m_session; }
    // The server's settings, map list and banlist: retrieval, the settings grid, Apply.
    SettingsEditor *settingsEditor() const { return m_settings; }
    Banner *banner() const { return m_banner; }
    ImageList *ImageList1() const { return m_images; }
    PlayersTab *playersTab() const { return m_players; }
    PlayerActions *playerActions() const { return m_actions; }
    PlayerMenu *playerMenu() const { return m_playerMenu; }
    BanlistMenu *banlistMenu() const { return m_banlistMenu; }
    // The record of player actions; closed when it could not be opened.
    BanRecord *banRecord() const { return m_record.get(); }
    AdminTab *adminTab() const { return m_admin; }
    MapsTab *mapsTab() const { return m_maps; }
    OptionsTab *optionsTab() const { return m_options; }
    MapControls *mapControls() const { return m_mapControls; }
    ConsolePanel *consolePanel() const { return m_consolePanel; }

    ActionButton *cmdTAB(int index) const;
    ActionButton *cmdJoin() const { return m_cmdJoin; }
    ActionButton *cmdPause() const { return m_cmdPause; }
    ActionButton *cmdHelp() const { return m_cmdHelp; }
    PictureBox *pctFlexBut1() const { return m_bannerArea; }
    PlayerCounts *playerCounts() const { return m_counts; }
    QTimer *tmrRefresh() const;
    QTimer *tmrPause() const { return m_tmrPause; }

    // The game's folder as start-up found it; empty when the game is not installed.
    QString GameDirectory() const { return m_gameDirectory; }

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildTabButtons();
    void buildSideButtons();
    void buildControllers();
    void buildBannerArea();
    void applyDesignSize();
    void placePanelsAndStrips();
    void paintBackdrops();

    // Start-up steps completed by later parts of the program.
    void buildSettingsCatalogues();
    void readAppSettings();
    QString currentProfileFile() const;
    void loadAutoMessages(const QString &profileName);
    void loadAutoMessageWindow();
    void fillServerList();
    // Opens the record of player actions; a record that cannot be had is said once and
    // the program goes on without it. What the record says later (a write it refused,
    // the catch-up after it) goes to the console log and the banner as well.
    void openBanRecord();
    void reportRecord(const QString &line, const QStringList &banner, bool error);
    // Closing steps completed by later parts of the program.
    void writeAppSettings();
    void closeStatusSocket();
    void unloadAutoMessageWindow();

    // Leaving the Options tab with unsaved edits: asks whether to save them, then saves
    // or reloads the profile of the selected server. False, with nothing asked, when the
    // field being edited refused its entry.
    bool optionsChangedQuestion();
    // Shows what the profile objects report: menu captions, the refresh interval, focus.
    void connectProfiles();

    // NumPlayers and MaxPlayers of the last status reply; both 0 until one arrives.
    std::pair<int, int> serverPlayerCounts() const;

    Environment m_env;
    ActiveSettings m_activeSettings;
    Profile m_profile{m_activeSettings, m_env.dialogs, m_env.programFolder};
    ProfileList m_profileList{m_profile};
    AppSettings m_appSettings{m_profile, m_profileList};
    AutoMessages *m_autoMessages = nullptr;
    AutoMsgScheduler *m_autoMsgScheduler = nullptr;
    frmAutoMsg *m_autoMsgWindow = nullptr;
    ServerContext *m_context = nullptr;
    std::unique_ptr<BanRecord> m_record;
    ImageList *m_images = nullptr;
    QPixmap m_backdrop;
    QFrame *m_shape2 = nullptr;
    PlayersTab *m_players = nullptr;
    AdminTab *m_admin = nullptr;
    MapsTab *m_maps = nullptr;
    OptionsTab *m_options = nullptr;
    ActionButton *m_tabButtons[TabCount] = {};
    QButtonGroup *m_tabGroup = nullptr;
    PlayerCounts *m_counts = nullptr;
    ActionButton *m_cmdJoin = nullptr;
    ActionButton *m_cmdPause = nullptr;
    PictureBox *m_bannerArea = nullptr;
    Banner *m_banner = nullptr;
    ActionButton *m_cmdHelp = nullptr;
    QTimer *m_tmrPause = nullptr;
    PlayerDisplay *m_display = nullptr;
    MonitorSession *m_session = nullptr;
    SettingsEditor *m_settings = nullptr;
    MapControls *m_mapControls = nullptr;
    ConsolePanel *m_consolePanel = nullptr;
    PlayerActions *m_actions = nullptr;
    PlayerMenu *m_playerMenu = nullptr;
    BanlistMenu *m_banlistMenu = nullptr;
    QString m_gameDirectory;
    bool m_unloaded = false;
};
