#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>

// One map of the server's rotation: the name as the console spells it (what the map
// commands send), the name as the list shows it, and whether it is marked as the map
// that will be played next.
struct MapEntry {
    QString consoleName;
    QString displayName;
    bool next = false;

    bool operator==(const MapEntry &) const = default;
};

// The entries of a map list read from the server: each name both sent and shown as it
// is, none marked.
QList<MapEntry> mapEntriesFor(const QStringList &names);

// The server's map list as the Maps/Bans tab shows it: one row per map, in the server's
// order, the marked ones followed by " <== Next".
class MapListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ConsoleNameRole = Qt::UserRole + 1, NextMarkRole };

    static constexpr QLatin1String kNextMark{" <== Next"};

    explicit MapListModel(QObject *parent = nullptr);

    const QList<MapEntry> &entries() const { return m_entries; }
    // The entry of a row; an empty one for a row that does not exist.
    MapEntry entry(int row) const { return m_entries.value(row); }
    // What a row shows: the display name, then the mark when it has one.
    QString text(int row) const;

    void setEntries(const QList<MapEntry> &entries);
    void clear();
    // Puts the mark on a row or takes it off; rows that do not exist are left alone.
    void setNextMark(int row, bool marked);
    void clearNextMarks();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<MapEntry> m_entries;
};
