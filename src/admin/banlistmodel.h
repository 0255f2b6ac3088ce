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
//
// The model also knows how much of the server's banlist its rows stand for: all of it
// once a reply was read (or the list was cleared on the server), nothing known while no
// reply was read, or a list too long to show. Rows added or removed by the banlist
// actions leave that as it is.
class BanlistModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Address, PlayerName, ColumnCount };
    enum class Coverage { NotRead, TooLong, Read };

    explicit BanlistModel(QObject *parent = nullptr);

    Coverage coverage() const { return m_coverage; }
    // The caption over the grid: "Banlist:" over rows read from the server, "Banlist:
    // (Empty)" only for a list read and empty, otherwise "Banlist: (not read)" or
    // "Banlist: (too long to show)".
    QString heading() const;

    const QList<BanEntry> &entries() const { return m_entries; }
    // The entry of a row; an empty one for a row that does not exist.
    BanEntry entry(int row) const { return m_entries.value(row); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    // The notes must outlive the model or be taken back with nullptr.
    void setNotes(const BanNotes *notes) { m_notes = notes; }

    // The whole banlist, as read from the server.
    void setEntries(const QList<BanEntry> &entries);
    // No rows, and why: the banlist was not read (NotRead) or is too long to show.
    void setUnshown(Coverage why);
    void append(const BanEntry &entry);
    // False, and nothing changes, for a row that does not exist.
    bool removeEntry(int row);
    // The server's banlist was cleared: no rows, and that is the whole list.
    void clear();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    BanEntry completed(BanEntry entry) const;

    QList<BanEntry> m_entries;
    const BanNotes *m_notes = nullptr;
    Coverage m_coverage = Coverage::NotRead;
};
