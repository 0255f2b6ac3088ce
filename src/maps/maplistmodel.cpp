/*
 * Holds the map rows as a flat Qt list model; the next mark changes only through setNextMark,
 * which notifies views only for rows whose mark actually flips.
 */
#include "maplistmodel.h"

QList<MapEntry> mapEntriesFor(const QStringList &names) {
    QList<MapEntry> entries;
    entries.reserve(names.size());
    for (const QString &name : names)
        entries.append({name, name});
    return entries;
}

MapListModel::MapListModel(QObject *parent) : QAbstractListModel(parent) {
    setObjectName(QStringLiteral("lstMapsModel"));
}

QString MapListModel::text(int row) const {
    if (row < 0 || row >= m_entries.size())
        return {};
    const MapEntry &entry = m_entries.at(row);
    return entry.next ? entry.displayName + kNextMark : entry.displayName;
}

void MapListModel::setEntries(const QList<MapEntry> &entries) {
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

void MapListModel::clear() {
    setEntries({});
}

void MapListModel::setNextMark(int row, bool marked) {
    if (row < 0 || row >= m_entries.size() || m_entries.at(row).next == marked)
        return;
    m_entries[row].next = marked;
    const QModelIndex changed = index(row);
    // Both roles are reported because the display text carries the mark suffix, e.g. "el_alamein"
    // is shown as "el_alamein <== Next".
    emit dataChanged(changed, changed, {Qt::DisplayRole, NextMarkRole});
}

void MapListModel::clearNextMarks() {
    // Goes through setNextMark, so each row that was marked sends its own dataChanged and unmarked
    // rows send nothing.
    for (int row = 0; row < m_entries.size(); ++row)
        setNextMark(row, false);
}

int MapListModel::rowCount(const QModelIndex &parent) const {
    // A valid parent means a child level, which this flat list does not have.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant MapListModel::data(const QModelIndex &index, int role) const {
    // Rejects invalid indexes and any index with a parent before m_entries is indexed.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row());
    case ConsoleNameRole:
        return m_entries.at(index.row()).consoleName;
    case NextMarkRole:
        return m_entries.at(index.row()).next;
    default:
        return {};
    }
}
