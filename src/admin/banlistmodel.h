#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class BanNotes;

// One banned address as the banlist shows it. The address is the text the server printed
// for it, which is also what removing it from the server's banlist sends back; the
// player's name, the reason and the time are known only for bans made from this program
// (at once, or later from the administrator's record).
struct BanEntry {
    QString address;
    QString playerName;
    QString reason;
    QDateTime bannedAt;

    bool operator==(const BanEntry &) const = default;
};

// The entries of a banlist read from the server, one per row of cells: the first cell
// is the address, the second the player's name.
QList<BanEntry> banEntriesFor(const QList<QStringList> &rows);

// The server's banlist as the Maps/Bans tab's grid shows it: one row per banned address,
// column 0 the address, column 1 the banned player's name (empty when unknown). No
// header row. Filled by the state retrieval and by bans; trimmed by the banlist actions.
// With notes set, every entry that comes in is completed from them: a row whose name
// is empty gets the name the record knows for its address (the port aside), and the
// reason and time of that ban, which the row's tooltip shows.
class BanlistModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Address, PlayerName, ColumnCount };

    explicit BanlistModel(QObject *parent = nullptr);

    const QList<BanEntry> &entries() const { return m_entries; }
    // The entry of a row; an empty one for a row that does not exist.
    BanEntry entry(int row) const { return m_entries.value(row); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    // The notes must outlive the model or be taken back with nullptr.
    void setNotes(const BanNotes *notes) { m_notes = notes; }

    void setEntries(const QList<BanEntry> &entries);
    void append(const BanEntry &entry);
    // False, and nothing changes, for a row that does not exist.
    bool removeEntry(int row);
    void clear();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    BanEntry completed(BanEntry entry) const;

    QList<BanEntry> m_entries;
    const BanNotes *m_notes = nullptr;
};
