#pragma once

#include "profiles/profile.h"
#include "status/serverstatus.h"
#include "util/environment.h"

#include <QObject>
#include <QString>

class ActionRecorder;
class BFCP;
class BanlistModel;
class MapListModel;
class Clock;
class ConsoleLog;
class Dialogs;
class StatusBanner;

// The player a right-click on the roster chose; every player action reads it when it
// starts, so a later right-click does not change whom a running action removes.
struct SelectedPlayer {
    QString SelectedPlayerName;
    qint16 SelectedPlayerId = -1;
    QString SelectedPlayerAddress;
};

// What every controller of the monitored server shares: the console session, the active
// settings of the profile in use, the server's values of the last status cycle, the
// selected player, the banner and console log the controllers report to, the dialogs
// and the clock. The window builds one and hands it to each controller; the controllers
// never reach into the window. The context owns the console session and the map list
// and banlist models.
//
// The context also carries the session's state, so that each tab enables its own
// controls from the signals below instead of being switched from outside.
class ServerContext : public QObject {
    Q_OBJECT
public:
    enum class SessionState { NotConnected, Starting, Monitoring };
    Q_ENUM(SessionState)

    // The environment and the settings must outlive the context.
    ServerContext(const Environment &env, ActiveSettings &settings, QObject *parent = nullptr);
    ~ServerContext() override;

    const Environment &environment() const { return m_env; }
    Clock *clock() const { return m_env.clock; }
    Dialogs *dialogs() const { return m_env.dialogs; }

    BFCP *BfCon() const { return m_bfcon; }
    ActiveSettings &activeSettings() const { return m_settings; }

    // HostName, MapName, NumPlayers and MaxPlayers of the last status reply.
    const ServerStatus &serverStatus() const { return m_status; }
    void setServerStatus(const ServerStatus &status);

    // The server's map rotation and banlist as the last retrieval read them.
    MapListModel *mapList() const { return m_mapList; }
    BanlistModel *banlist() const { return m_banlist; }

    SelectedPlayer &selectedPlayer() { return m_selected; }
    const SelectedPlayer &selectedPlayer() const { return m_selected; }

    // Where outcomes and log lines go; the window sets both before any controller runs.
    StatusBanner *banner() const { return m_banner; }
    void setBanner(StatusBanner *banner) { m_banner = banner; }
    ConsoleLog *consoleLog() const { return m_consoleLog; }
    void setConsoleLog(ConsoleLog *log) { m_consoleLog = log; }
    // Where the player actions note what they did; none when there is no record.
    ActionRecorder *recorder() const { return m_recorder; }
    void setRecorder(ActionRecorder *recorder) { m_recorder = recorder; }

    SessionState state() const { return m_state; }
    void setState(SessionState state);
    // A status cycle is under way: no console retrieval may start until it ends.
    bool statusCycleOpen() const { return m_cycleOpen; }
    void setStatusCycleOpen(bool open);
    // "Retrieve Settings" may be pressed: monitoring, and neither a status cycle nor a
    // retrieval under way.
    bool retrieveAllowed() const;
    // A server state retrieval is under way: "Retrieve Settings", Pause and Join wait
    // for its end.
    bool retrievalRunning() const { return m_retrievalRunning; }
    void setRetrievalRunning(bool running);

    // The caption the window should carry: the server's name while monitoring.
    QString windowTitle() const { return m_title; }
    void setWindowTitle(const QString &title);

signals:
    void stateChanged(ServerContext::SessionState state);
    void statusCycleStarted();
    void statusCycleEnded();
    void retrieveAllowedChanged(bool allowed);
    void retrievalRunningChanged(bool running);
    void serverStatusChanged(const ServerStatus &status);
    void windowTitleChanged(const QString &title);

private:
    void updateRetrieveAllowed();

    Environment m_env;
    ActiveSettings &m_settings;
    BFCP *m_bfcon;
    MapListModel *m_mapList;
    BanlistModel *m_banlist;
    ServerStatus m_status;
    SelectedPlayer m_selected;
    StatusBanner *m_banner = nullptr;
    ConsoleLog *m_consoleLog = nullptr;
    ActionRecorder *m_recorder = nullptr;
    SessionState m_state = SessionState::NotConnected;
    bool m_cycleOpen = false;
    bool m_retrieveAllowed = false;
    bool m_retrievalRunning = false;
    QString m_title;
};
