/*
 * Holds grid text and per-cell pictures in parallel lists, one entry per row, and gives them to
 * views through the table-model roles. Every setter first checks the row and column against
 * m_columns and the row count, then emits the narrowest change signal. setRows and setRowCount
 * keep m_rows and m_pictures the same length.
 */
#include "gridmodels.h"

// Every column starts left-aligned and vertically centred, with a null header picture, so the
// per-column lists always hold m_columns entries.
TextGridModel::TextGridModel(int columns, QStringList headers, QObject *parent)
    : QAbstractTableModel(parent), m_columns(columns), m_headers(std::move(headers)),
      m_alignments(columns, Qt::AlignLeft | Qt::AlignVCenter), m_headerPictures(columns) {}

int TextGridModel::rowCount(const QModelIndex &parent) const {
    // The model is a flat table, so any valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TextGridModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_columns;
}

QVariant TextGridModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || !validCell(index.row(), index.column()))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cell(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return int(m_alignments.at(index.column()));
    case Qt::DecorationRole: {
        // A row's picture list stays empty until setCellPicture fills it. value() then gives a
        // null icon, which here means no decoration.
        const QIcon picture = m_pictures.at(index.row()).value(index.column());
        return picture.isNull() ? QVariant() : QVariant(picture);
    }
    default:
        return {};
    }
}

QVariant TextGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and out-of-range sections use the base class's default numbering.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return m_headers.value(section);
    case Qt::TextAlignmentRole:
        return int(m_headerAlignment);
    case Qt::DecorationRole: {
        const QIcon picture = m_headerPictures.at(section);
        return picture.isNull() ? QVariant() : QVariant(picture);
    }
    default:
        return {};
    }
}

void TextGridModel::setRows(const QList<QStringList> &rows) {
    beginResetModel();
    m_rows = rows;
    // Replacing the rows drops every picture and leaves one empty picture list per new row.
    m_pictures = QList<QList<QIcon>>(rows.size());
    endResetModel();
}

void TextGridModel::setRowCount(int count) {
    // A negative count acts as 0. For example, with 3 rows, a count of 5 inserts rows 3 to 4 and a
    // count of 1 removes rows 1 to 2.
    count = std::max(count, 0);
    const int current = int(m_rows.size());
    if (count > current) {
        beginInsertRows({}, current, count - 1);
        m_rows.resize(count);
        m_pictures.resize(count);
        endInsertRows();
    } else if (count < current) {
        beginRemoveRows({}, count, current - 1);
        m_rows.resize(count);
        m_pictures.resize(count);
        endRemoveRows();
    }
}

QString TextGridModel::cell(int row, int column) const {
    if (!validCell(row, column))
        return {};
    // value() turns a column past the end of a short row into an empty text.
    return m_rows.at(row).value(column);
}

void TextGridModel::setCell(int row, int column, const QString &text) {
    if (!validCell(row, column))
        return;
    QStringList &cells = m_rows[row];
    // The row is padded with empty texts up to the column, so a 2-cell row set at column 5 grows
    // to 6 cells.
    while (cells.size() <= column)
        cells.append(QString());
    cells[column] = text;
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
}

void TextGridModel::setCellPicture(int row, int column, const QIcon &picture) {
    if (!validCell(row, column))
        return;
    QList<QIcon> &pictures = m_pictures[row];
    // The picture list grows to the full column count the first time any picture in the row is
    // set.
    if (pictures.size() < m_columns)
        pictures.resize(m_columns);
    pictures[column] = picture;
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed, {Qt::DecorationRole});
}

void TextGridModel::setColumnAlignment(int column, Qt::Alignment alignment) {
    if (column < 0 || column >= m_columns)
        return;
    m_alignments[column] = alignment;
    // With no rows there is no index range to report, so no change signal is sent.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::TextAlignmentRole});
}

Qt::Alignment TextGridModel::columnAlignment(int column) const {
    return m_alignments.value(column);
}

void TextGridModel::setHeaders(const QStringList &headers) {
    m_headers = headers;
    emit headerDataChanged(Qt::Horizontal, 0, m_columns - 1);
}

void TextGridModel::setHeaderAlignment(Qt::Alignment alignment) {
    m_headerAlignment = alignment;
    emit headerDataChanged(Qt::Horizontal, 0, m_columns - 1);
}

void TextGridModel::setHeaderPicture(int column, const QIcon &picture) {
    if (column < 0 || column >= m_columns)
        return;
    m_headerPictures[column] = picture;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

// Columns are checked against the grid's column count, not the row's own length, so cells past a
// short row's end are still valid.
bool TextGridModel::validCell(int row, int column) const {
    return row >= 0 && row < m_rows.size() && column >= 0 && column < m_columns;
}

// The grid has seven columns, from Label to Variable, and no header texts.
SettingsModel::SettingsModel(QObject *parent) : TextGridModel(ColumnCount, {}, parent) {
    setObjectName(QStringLiteral("flexgridAdminModel"));
}
