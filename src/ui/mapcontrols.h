#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

class ActionButton;
class MapsTab;
class QLabel;
class ServerContext;

// The map buttons under the map list (Change, Restart, Set Next), the list's selection
// rules and the Pause toggle. Every command counts as done only on the console's
// no-output reply; outcomes go to the banner, two of the commands are echoed into the
// console log. A command whose reply is lost after it went out is not sent again: what
// the server can tell decides (the status shows the new map, the next map reads back),
// and where it tells nothing the banner says that no reply came.
class MapControls : public QObject {
    Q_OBJECT
public:
    // The pause toggle sits on the window's side column; lblMap is the map label of the
    // player counts. All must outlive the controller.
    MapControls(ServerContext &context, MapsTab &tab, ActionButton &cmdPause, QLabel &lblMap,
                QObject *parent = nullptr);

    static constexpr quint32 PausedHoverColor = 0x00FFFF;
    static constexpr quint32 RunningHoverColor = 0x0000FF;

    // 0 "Change", 1 "Restart", 2 "Set Next".
    QCoro::Task<> cmdAdminMaps_Click(int index);
    void lstMaps_Click();
    // The toggle has already changed its state when this runs.
    QCoro::Task<> cmdPause_Click();

    void ClearNextMapMarks();
    // Marks the entry after the running map; the window calls it when the map changes.
    void MarkNextMap(const QString &mapName);

signals:
    // Change or Restart went out: the status is worth asking again soon, until it shows
    // this map.
    void mapCommandSent(const QString &expectedMap);

private:
    struct Selection {
        int row = -1;
        QString consoleName;
    };
    Selection selected() const;

    QCoro::Task<> changeMap();
    // The banner for an entry whose name is not sent (see MapCommands::isPlainMapName).
    QCoro::Task<> refuseMapName();
    QCoro::Task<> restartMap();
    QCoro::Task<> setNextMap();
    // Waits on the clock, while the status is asked again, until it shows the map; false
    // when it has not by the end of the follow-up or showed it already before.
    QCoro::Task<bool> statusShows(QString map, QString before);
    QCoro::Task<> showBanner(QString lineOne, QString lineTwo, int errorFlag, int seconds);
    void echo(const QString &line);
    void followSession();

    ServerContext &m_context;
    MapsTab &m_tab;
    ActionButton &m_cmdPause;
    QLabel &m_lblMap;
};
