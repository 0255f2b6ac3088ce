/*
 * Holds the server's banlist for a table view and fills in what the server does not print from the
 * record's ban notes. Every entry that comes in, whether by setEntries or append, passes through
 * completed, which looks up the note by the address without its port. setEntries and clear reset
 * the whole model and mark it Read; setUnshown empties it with another coverage; append and
 * removeEntry change one row and leave the coverage alone. data gives the address or the name, and
 * a tooltip with name, reason and UTC time.
 */
#include "banlistmodel.h"

#include "admin/actionrecord.h"
#include "admin/addressform.h"

#include <QStringList>

// Missing cells come out empty through value(); reason and time stay empty for completed to fill.
QList<BanEntry> banEntriesFor(const QList<QStringList> &rows) {
    QList<BanEntry> entries;
    entries.reserve(rows.size());
    for (const QStringList &row : rows)
        entries.append({row.value(0), row.value(1), QString(), QDateTime()});
    return entries;
}

BanlistModel::BanlistModel(QObject *parent) : QAbstractTableModel(parent) {
    setObjectName(QStringLiteral("flexgridKicksBansModel"));
}

BanEntry BanlistModel::completed(BanEntry entry) const {
    if (!m_notes)
        return entry;
    const std::optional<BanNote> note = m_notes->noteFor(PlayerAdmin::hostOf(entry.address));
    if (!note)
        return entry;
    if (entry.playerName.isEmpty())
        entry.playerName = note->playerName;
    // A note about somebody else at the same address says nothing about this ban.
    if (entry.playerName == note->playerName) {
        if (entry.reason.isEmpty())
            entry.reason = note->reason;
        if (!entry.bannedAt.isValid())
            entry.bannedAt = note->time;
    }
    return entry;
}

QString BanlistModel::heading() const {
    switch (m_coverage) {
    case Coverage::NotRead:
        return QStringLiteral("Banlist: (not read)");
    case Coverage::TooLong:
        return QStringLiteral("Banlist: (too long to show)");
    case Coverage::Read:
        break;
    }
    return m_entries.isEmpty() ? QStringLiteral("Banlist: (Empty)") : QStringLiteral("Banlist:");
}

// A model reset, as every row is replaced; coverage becomes Read even for an empty list.
void BanlistModel::setEntries(const QList<BanEntry> &entries) {
    beginResetModel();
    m_coverage = Coverage::Read;
    m_entries.clear();
    m_entries.reserve(entries.size());
    for (const BanEntry &entry : entries)
        m_entries.append(completed(entry));
    endResetModel();
}

void BanlistModel::setUnshown(Coverage why) {
    beginResetModel();
    m_coverage = why;
    m_entries.clear();
    endResetModel();
}

void BanlistModel::append(const BanEntry &entry) {
    const int row = int(m_entries.size());
    // Rows are added only at the end.
    beginInsertRows({}, row, row);
    m_entries.append(completed(entry));
    endInsertRows();
}

bool BanlistModel::removeEntry(int row) {
    if (row < 0 || row >= m_entries.size())
        return false;
    beginRemoveRows({}, row, row);
    m_entries.removeAt(row);
    endRemoveRows();
    return true;
}

void BanlistModel::clear() {
    // An empty list counted as read, so the heading becomes "Banlist: (Empty)".
    setEntries({});
}

int BanlistModel::rowCount(const QModelIndex &parent) const {
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_entries.size());
}

int BanlistModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BanlistModel::data(const QModelIndex &index, int role) const {
    // Drops invalid indexes and any with a parent, so index.row() is within m_entries below.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const BanEntry &entry = m_entries.at(index.row());
        // Column 0 is the address; every other column gives the name.
        return index.column() == Address ? entry.address : entry.playerName;
    }
    case Qt::ToolTipRole: {
        const BanEntry &entry = m_entries.at(index.row());
        // No tooltip when nothing but the address is known.
        if (entry.playerName.isEmpty() && entry.reason.isEmpty() && !entry.bannedAt.isValid())
            return {};
        // The name line always comes first, empty when only a reason or a time is known.
        QStringList lines{QStringLiteral("Name: ") + entry.playerName};
        if (!entry.reason.isEmpty())
            lines << QStringLiteral("Reason: ") + entry.reason;
        if (entry.bannedAt.isValid())
            lines << QStringLiteral("Banned: ") +
                         entry.bannedAt.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'"));
        return lines.join(QLatin1Char('\n'));
    }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}
