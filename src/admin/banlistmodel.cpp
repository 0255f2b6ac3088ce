#include "banlistmodel.h"

QList<BanEntry> banEntriesFor(const QList<QStringList> &rows) {
    QList<BanEntry> entries;
    entries.reserve(rows.size());
    for (const QStringList &row : rows)
        entries.append({row.value(0), row.value(1)});
    return entries;
}

BanlistModel::BanlistModel(QObject *parent) : QAbstractTableModel(parent) {
    setObjectName(QStringLiteral("flexgridKicksBansModel"));
}

void BanlistModel::setEntries(const QList<BanEntry> &entries) {
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

void BanlistModel::append(const BanEntry &entry) {
    const int row = int(m_entries.size());
    beginInsertRows({}, row, row);
    m_entries.append(entry);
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
    setEntries({});
}

int BanlistModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

int BanlistModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BanlistModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const BanEntry &entry = m_entries.at(index.row());
        return index.column() == Address ? entry.address : entry.playerName;
    }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}
