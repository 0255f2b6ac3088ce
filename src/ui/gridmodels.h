#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QStringList>

// The settings grid holds text cells, like the grid control of the design: a fixed
// number of columns, rows of texts, optional header texts, an alignment per column and an
// optional picture per cell. A row shorter than the column count reads as empty cells.
class TextGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TextGridModel(int columns, QStringList headers, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void setRows(const QList<QStringList> &rows);
    QList<QStringList> rows() const { return m_rows; }
    // Rows added at the end are empty; rows beyond the count are dropped.
    void setRowCount(int count);
    void clear() { setRows({}); }

    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    void setCellPicture(int row, int column, const QIcon &picture);

    void setColumnAlignment(int column, Qt::Alignment alignment);
    Qt::Alignment columnAlignment(int column) const;
    void setHeaders(const QStringList &headers);
    QStringList headers() const { return m_headers; }
    void setHeaderAlignment(Qt::Alignment alignment);
    Qt::Alignment headerAlignment() const { return m_headerAlignment; }
    void setHeaderPicture(int column, const QIcon &picture);

private:
    bool validCell(int row, int column) const;

    int m_columns;
    QStringList m_headers;
    QList<QStringList> m_rows;
    QList<QList<QIcon>> m_pictures;
    QList<Qt::Alignment> m_alignments;
    QList<QIcon> m_headerPictures;
    Qt::Alignment m_headerAlignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// flexgridAdmin: one row per setting of the page shown. Columns 0 label and 1 value are
// shown; 2 help text, 3 minimum, 4 maximum, 5 choices and 6 variable are hidden.
class SettingsModel : public TextGridModel {
    Q_OBJECT
public:
    enum Column { Label, Value, HelpText, MinValue, MaxValue, Choices, Variable, ColumnCount };
    explicit SettingsModel(QObject *parent = nullptr);
};
