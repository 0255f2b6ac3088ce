/*
 * Shows one settings page as a table. showPage asks the values for the page's cells in display
 * form and resets the model around them, while each row's caption, help, bounds, choices and
 * variable come from the catalogue by page and row. Only the Value column can be edited: setData
 * passes the typed text to the values' finishEdit, stores the cell text it returns and emits
 * editFinished so the owner can react. setCellText changes only what is shown and records nothing,
 * and both clear and a failed showPage leave NoPage with no rows.
 */
#include "settingsgridmodel.h"

#include "settings/catalogue.h"
#include "settings/settingsvalues.h"
#include "settings/valuerules.h"

SettingsGridModel::SettingsGridModel(SettingsValues &values, QObject *parent)
    : QAbstractTableModel(parent), m_values(values) {}

int SettingsGridModel::rowCount(const QModelIndex &parent) const {
    // A flat table: the children of any valid parent have no rows, as Qt's table models expect.
    return parent.isValid() ? 0 : int(m_cells.size());
}

int SettingsGridModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SettingsGridModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    // The row's fixed description comes from the catalogue by page and row, and its value from
    // m_cells; when there is no entry, the cell shows nothing in any role.
    const Settings::SettingEntry *e = Settings::entry(m_page, index.row());
    if (!e)
        return {};
    const int row = index.row();
    // Alignment is worked out from the shown text on every call, so setData also reports
    // TextAlignmentRole to keep the view in step after an edit.
    if (role == Qt::TextAlignmentRole && index.column() == Value) {
        const Qt::Alignment h =
            Settings::alignsLeft(m_cells[row]) ? Qt::AlignLeft : Qt::AlignHCenter;
        return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case Label:
        return e->label;
    case Value:
        return m_cells[row];
    case HelpText:
        return e->helpText;
    // The bounds are returned as text, so every column reads back as a string.
    case MinValue:
        return QString::number(e->minValue);
    case MaxValue:
        return QString::number(e->maxValue);
    case Choices:
        return e->choices;
    case Variable:
        return e->variable;
    default:
        return {};
    }
}

Qt::ItemFlags SettingsGridModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == Value)
        f |= Qt::ItemIsEditable;
    return f;
}

bool SettingsGridModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (role != Qt::EditRole || index.column() != Value ||
        !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    const int row = index.row();
    const SettingsValues::EditResult result =
        m_values.finishEdit(m_page, row, value.toString(), m_cells[row]);
    m_cells[row] = result.cellText;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole, Qt::TextAlignmentRole});
    emit editFinished(row, result.recorded.has_value());
    return true;
}

bool SettingsGridModel::showPage(int page) {
    const std::optional<QStringList> cells = m_values.displayPage(page);
    beginResetModel();
    // The reset runs in both outcomes, so a page that cannot be shown empties the grid instead of
    // leaving the previous page on screen.
    m_page = cells ? page : NoPage;
    m_cells = cells.value_or(QStringList());
    endResetModel();
    return cells.has_value();
}

void SettingsGridModel::clear() {
    beginResetModel();
    m_page = NoPage;
    m_cells.clear();
    endResetModel();
}

QString SettingsGridModel::cellText(int row) const {
    return m_cells.value(row);
}

void SettingsGridModel::setCellText(int row, const QString &text) {
    if (row < 0 || row >= m_cells.size())
        return;
    m_cells[row] = text;
    // With no roles listed, views refresh every role of the cell, its alignment included.
    const QModelIndex i = index(row, Value);
    emit dataChanged(i, i);
}
