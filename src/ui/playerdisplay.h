#pragma once

#include "status/serverstatus.h"

#include <QDateTime>
#include <QFont>
#include <QObject>

#include <functional>

class form1;

// What a finished status cycle changes in the main window: the title, the roster grid
// (filled, column 0 fitted, sorted), the map label, the team counts, the "No" / "Players"
// notice of an empty server and the Refresh and Retrieve Settings buttons.
class PlayerDisplay : public QObject {
    Q_OBJECT
public:
    explicit PlayerDisplay(form1 &window, QObject *parent = nullptr);

    // The roster and server values of one status cycle; addresses and console ids are
    // already attached.
    void UpdatePlayerDisplay(const StatusSnapshot &snapshot);
    // No players: the map, the counts "0", "0" and "0/max", the pulsing notice and an
    // empty grid.
    void ShowEmptyServer(const ServerStatus &status);

    // A status query went out: no console retrieval may start until the cycle ends.
    void statusQueryStarted();
    // The cycle ended without a roster; the buttons it disabled work again.
    void statusCycleEnded();

    // The server has not answered since the time given (or its console cannot be logged
    // in again): the roster is greyed and the Players tab's hint line says since when.
    // A "No" / "Players" notice goes, so that no part of the window looks live.
    void showNoReplySince(const QDateTime &time);
    // Replies are back: the roster and the hint line look as usual.
    void showLive();
    // Monitoring stopped: the roster stays on screen, greyed, under the usual hint.
    void showStopped();
    static QString noReplyText(const QDateTime &time);

    // MarkNextMap of the map list: called when the map has changed, before the map label
    // shows the new one. The map list comes with a later part of the program.
    void setMarkNextMap(std::function<void()> hook) { m_markNextMap = std::move(hook); }

    static const QString TitlePrefix;
    // The map label's font for a map name: the longer the name, the smaller the type.
    static QFont mapLabelFont(const QString &mapName);

private:
    void showMap(const QString &mapName);
    void enableCycleButtons();
    // The help button shows while the Options tab is up; the banner keeps its picture.
    void keepOptionsBanner();
    void setPlayersHint(const QString &text);

    form1 &m_window;
    std::function<void()> m_markNextMap;
};
