#pragma once

#include <QAbstractTableModel>
#include <QStringList>

struct SettingsValues;

// flexgridAdmin: one row per setting of the page shown, over the program's settings
// values. Column 0 holds the caption and column 1 the value in its shown form, the only
// editable column; columns 2 help text, 3 lower bound, 4 upper bound, 5 choices and
// 6 variable are hidden from view and read by the help box and the editor.
//
// An edit changes the shown cell and records the pending change in the values; the
// value lists themselves change only when a change is applied or values are read.
class SettingsGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Label, Value, HelpText, MinValue, MaxValue, Choices, Variable, ColumnCount };
    static constexpr int NoPage = -1;

    // The values must outlive the model.
    explicit SettingsGridModel(SettingsValues &values, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // The end of an edit of a value cell (see SettingsValues::finishEdit).
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Fills the grid with a page in display form; false, with the grid left empty, when
    // a value of the page cannot be shown.
    bool showPage(int page);
    // No rows.
    void clear();
    // The page shown, NoPage while empty.
    int page() const { return m_page; }
    // The shown text of a value cell; setting it records nothing.
    QString cellText(int row) const;
    void setCellText(int row, const QString &text);

    SettingsValues &values() const { return m_values; }

signals:
    // An edit has ended; recorded tells whether it made or replaced a pending change.
    void editFinished(int row, bool recorded);

private:
    SettingsValues &m_values;
    int m_page = NoPage;
    QStringList m_cells;
};
