#include "mapcontrols.h"

#include "actionbutton.h"
#include "colors.h"
#include "mapstab.h"

#include "admin/playeractions.h"
#include "console/bfcp.h"
#include "maps/mapcommands.h"
#include "maps/maplistmodel.h"
#include "server/servercontext.h"
#include "util/clock.h"
#include "util/consolelog.h"
#include "util/guarded.h"
#include "util/statusbanner.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QLoggingCategory>

#include <exception>

Q_LOGGING_CATEGORY(lcMaps, "sentrel.maps")

namespace {

enum Button { Change = 0, Restart = 1, SetNext = 2 };

} // namespace

MapControls::MapControls(ServerContext &context, MapsTab &tab, ActionButton &cmdPause,
                         QLabel &lblMap, QObject *parent)
    : QObject(parent), m_context(context), m_tab(tab), m_cmdPause(cmdPause), m_lblMap(lblMap) {
    setObjectName(QStringLiteral("MapControls"));
    for (int i = 0; i < 3; ++i) {
        connect(m_tab.cmdAdminMaps(i), &QPushButton::clicked, this, [this, i] {
            runGuarded(cmdAdminMaps_Click(i), QStringLiteral("map command"), lcMaps);
        });
    }
    // A map list read anew carries no mark: the running map decides which entry gets it.
    connect(m_context.mapList(), &QAbstractItemModel::modelReset, this,
            [this] { MarkNextMap(m_context.serverStatus().MapName); });
    connect(m_tab.lstMaps(), &QAbstractItemView::clicked, this, &MapControls::lstMaps_Click);
    connect(m_tab.lstMaps()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &MapControls::lstMaps_Click);
    connect(&m_cmdPause, &QPushButton::clicked, this,
            [this] { runGuarded(cmdPause_Click(), QStringLiteral("pause"), lcMaps); });
    followSession();
}

void MapControls::followSession() {
    auto follow = [this] {
        m_cmdPause.setEnabled(m_context.state() == ServerContext::SessionState::Monitoring);
    };
    connect(&m_context, &ServerContext::stateChanged, this, follow);
    follow();
}

MapControls::Selection MapControls::selected() const {
    const QModelIndex current = m_tab.lstMaps()->currentIndex();
    const bool chosen = current.isValid() && m_tab.lstMaps()->selectionModel()->isSelected(current);
    if (!chosen)
        return {};
    return {current.row(), m_context.mapList()->entry(current.row()).consoleName};
}

void MapControls::ClearNextMapMarks() {
    MapCommands::ClearNextMapMarks(*m_context.mapList());
}

void MapControls::MarkNextMap(const QString &mapName) {
    MapCommands::MarkNextMap(*m_context.mapList(), mapName);
}

void MapControls::lstMaps_Click() {
    // Without a session the buttons stay off whatever is chosen.
    if (m_context.state() != ServerContext::SessionState::Monitoring)
        return;
    const Selection choice = selected();
    if (choice.row < 0)
        return;
    const bool marked = m_context.mapList()->entry(choice.row).next;
    const MapCommands::ButtonRule rule =
        MapCommands::selectionRule(choice.consoleName, marked, m_lblMap.text());
    m_tab.cmdAdminMaps(Change)->setEnabled(rule.change);
    m_tab.cmdAdminMaps(SetNext)->setEnabled(rule.setNext);
}

QCoro::Task<> MapControls::cmdAdminMaps_Click(int index) {
    switch (index) {
    case Change:
        return changeMap();
    case Restart:
        return restartMap();
    case SetNext:
        return setNextMap();
    default:
        return []() -> QCoro::Task<> { co_return; }();
    }
}

QCoro::Task<> MapControls::showBanner(QString lineOne, QString lineTwo, int errorFlag,
                                      int seconds) {
    if (StatusBanner *banner = m_context.banner())
        co_await banner->ShowStatusMessage(lineOne, lineTwo, errorFlag, seconds);
}

void MapControls::echo(const QString &line) {
    if (ConsoleLog *log = m_context.consoleLog())
        log->appendLine(line);
}

QCoro::Task<> MapControls::refuseMapName() {
    // A name the server printed that could carry a second argument or command is shown
    // in the list but never sent.
    return showBanner(QStringLiteral("Map Name Not Sent"),
                      QStringLiteral("Only Letters, Digits, _ - ."), 1, 4);
}

QCoro::Task<bool> MapControls::statusShows(QString map, QString before) {
    const QPointer<MapControls> self(this);
    // A status that showed the map already cannot tell whether the command loaded it.
    if (MapCommands::sameMap(before, map))
        co_return false;
    Clock *clock = m_context.clock();
    const qint64 end = clock->tickMs() +
                       qint64(MapCommands::kFollowIntervalMs) * (MapCommands::kFollowQueries + 1);
    while (clock->tickMs() < end) {
        co_await clock->sleepMs(1000);
        if (!self)
            co_return false;
        if (MapCommands::sameMap(m_context.serverStatus().MapName, map))
            co_return true;
    }
    co_return false;
}

QCoro::Task<> MapControls::changeMap() {
    const QPointer<MapControls> self(this);
    const Selection choice = selected();
    if (choice.row < 0) {
        co_await showBanner(QStringLiteral("Choose a Map"), QString(), 1, 3);
        co_return;
    }
    // The console name, never the list's caption with its mark.
    const QString map = choice.consoleName;
    if (!MapCommands::isPlainMapName(map)) {
        co_await refuseMapName();
        co_return;
    }
    const QString before = m_context.serverStatus().MapName;
    QStringList commands;
    commands.append(QString::fromLatin1(MapCommands::kChangeMap) + map);
    const Delivery delivery = co_await Deliver(m_context.BfCon(), commands, 2);
    if (!self)
        co_return;
    bool done = delivery.confirmed();
    if (done || delivery.lost())
        emit mapCommandSent(map);
    if (delivery.lost()) {
        done = co_await statusShows(map, before);
        if (!self)
            co_return;
        if (!done) {
            co_await showBanner(QStringLiteral("Map Change Sent"),
                                QString::fromLatin1(PlayerAdmin::kNoReply), 1, 3);
            co_return;
        }
    }
    if (done)
        co_await showBanner(QStringLiteral("Changing to "), map, 0, 5);
    else
        co_await showBanner(QStringLiteral("Unable to"), QStringLiteral("Change Maps"), 1, 4);
}

QCoro::Task<> MapControls::restartMap() {
    const QPointer<MapControls> self(this);
    const QString command = QString::fromLatin1(MapCommands::kRestartMap);
    QStringList commands;
    commands.append(command);
    const Delivery delivery = co_await Deliver(m_context.BfCon(), commands);
    if (!self)
        co_return;
    const QString map = m_context.serverStatus().MapName;
    if (delivery.confirmed() || delivery.lost())
        emit mapCommandSent(map);
    if (delivery.lost()) {
        // The running map stays the same: the status cannot tell a restart.
        echo(QString::fromLatin1(PlayerAdmin::kNoReplyTo) + command);
        co_await showBanner(QStringLiteral("Restart Sent"),
                            QString::fromLatin1(PlayerAdmin::kNoReply), 1, 3);
        co_return;
    }
    if (!delivery.confirmed()) {
        co_await showBanner(QStringLiteral("Unable to"), QStringLiteral("Restart"), 1, 4);
        co_return;
    }
    echo(QString::fromLatin1(MapCommands::kRestartEcho));
    co_await showBanner(QStringLiteral("Restarting "), map, 0, 5);
}

QCoro::Task<> MapControls::setNextMap() {
    const QPointer<MapControls> self(this);
    const Selection choice = selected();
    if (choice.row < 0) {
        co_await showBanner(QStringLiteral("Choose a"), QStringLiteral("Map"), 1, 4);
        co_return;
    }
    const QString map = choice.consoleName;
    if (!MapCommands::isPlainMapName(map)) {
        co_await refuseMapName();
        co_return;
    }
    ClearNextMapMarks();
    const QString command = QString::fromLatin1(MapCommands::kSetNextLevel) + map;
    QStringList commands;
    commands.append(command);
    const Delivery delivery = co_await Deliver(m_context.BfCon(), commands);
    if (!self)
        co_return;
    bool done = delivery.confirmed();
    if (delivery.lost()) {
        // Sent alone, the command answers the next map, as a setting answers its value.
        QStringList query;
        query.append(QString::fromLatin1(MapCommands::kSetNextLevel).trimmed());
        const std::optional<QStringList> replies = co_await ReadBack(m_context.BfCon(), query);
        if (!self)
            co_return;
        QStringList names;
        for (int row = 0; row < m_context.mapList()->rowCount(); ++row)
            names.append(m_context.mapList()->entry(row).consoleName);
        const std::optional<bool> reads =
            replies ? MapCommands::nextLevelIs(replies->first(), map, names) : std::nullopt;
        if (!reads) {
            echo(QString::fromLatin1(PlayerAdmin::kNoReplyTo) + command);
            co_await showBanner(QStringLiteral("Set Next Sent"),
                                QString::fromLatin1(PlayerAdmin::kNoReply), 1, 3);
            co_return;
        }
        done = *reads;
    }
    if (!done) {
        co_await showBanner(QStringLiteral("Unable to Set"), QStringLiteral("Next Map"), 1, 4);
        co_return;
    }
    echo(QString::fromLatin1(MapCommands::kSetNextEcho) + map);
    MapListModel *maps = m_context.mapList();
    ClearNextMapMarks();
    // The list may have been read again while the command was out; mark the entry only
    // where it still stands.
    if (maps->entry(choice.row).consoleName == map)
        maps->setNextMark(choice.row, true);
    m_tab.cmdAdminMaps(SetNext)->setEnabled(false);
}

QCoro::Task<> MapControls::cmdPause_Click() {
    const QPointer<MapControls> self(this);
    const QPointer<BFCP> session(m_context.BfCon());
    const bool paused = m_cmdPause.isChecked();
    // A map change closes the console on the server's side; the toggle goes out once,
    // over a fresh log-in when the session is known to be closed. Sent twice it would
    // switch the game back: it goes again only when it certainly did not go out.
    QStringList commands;
    commands.append(QString::fromLatin1(MapCommands::kTogglePause));
    Delivery delivery;
    if (session->isConnected()) {
        delivery = co_await Deliver(session, commands, 1);
        if (!self || !session)
            co_return;
    }
    if (!delivery.reply.written()) {
        const bool renewed = co_await ReconnectConsole(session);
        if (!self || !session)
            co_return;
        if (renewed)
            delivery = co_await Deliver(session, commands, 1);
        if (!self)
            co_return;
    }
    if (delivery.lost()) {
        // The server may have switched the game: the button keeps what the click made of
        // it, its colour what was last known.
        co_await showBanner(QStringLiteral("Pause Sent"),
                            QString::fromLatin1(PlayerAdmin::kNoReply), 1, 3);
        co_return;
    }
    if (!delivery.confirmed()) {
        // The button shows the game's state: a toggle the server did not take goes back.
        m_cmdPause.setChecked(!paused);
        co_return;
    }
    m_cmdPause.setHoverTextColor(colorFromBgr(paused ? PausedHoverColor : RunningHoverColor));
}
