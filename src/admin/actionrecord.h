#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// What the player actions tell the administrator's own record, and what the banlist asks
// of it. Both sides see only these interfaces; the record behind them (a database, or
// nothing at all when it could not be opened) is the window's business.

// One action that reached the server.
struct RecordedAction {
    // The action's kinds as the record stores them.
    static inline const QString Warn = QStringLiteral("warn");
    static inline const QString Kick = QStringLiteral("kick");
    static inline const QString InstantKick = QStringLiteral("instant kick");
    static inline const QString Ban = QStringLiteral("ban");
    static inline const QString InstantBan = QStringLiteral("instant ban");
    static inline const QString Message = QStringLiteral("message");
    static inline const QString RemoveBan = QStringLiteral("remove ban");
    static inline const QString ClearBanlist = QStringLiteral("clear banlist");
    // Its outcomes: the server took it; it did not; the countdown was called off after
    // the announcement had gone out; its reply was lost and what the server did could
    // not be checked.
    static inline const QString Done = QStringLiteral("ok");
    static inline const QString Failed = QStringLiteral("failed");
    static inline const QString Cancelled = QStringLiteral("cancelled");
    static inline const QString Unknown = QStringLiteral("unknown");

    QDateTime time; // UTC
    QString profile;
    QString server;
    QString playerName;
    QString playerAddress;
    int consoleId = -1;
    QString action;
    // The text announced to the players, as they saw it.
    QString text;
    QString outcome;

    bool operator==(const RecordedAction &) const = default;
};

class ActionRecorder {
public:
    virtual ~ActionRecorder() = default;
    // Must return at once: the caller is the window's thread.
    virtual void record(const RecordedAction &action) = 0;
};

// What the record remembers of the last ban of an address.
struct BanNote {
    QString playerName;
    QString reason;
    QDateTime time; // UTC

    bool operator==(const BanNote &) const = default;
};

class BanNotes {
public:
    virtual ~BanNotes() = default;
    // The note for an address without its port; nullopt when the record knows none.
    virtual std::optional<BanNote> noteFor(const QString &host) const = 0;
};
