#pragma once

#include "status/roster.h"

#include <QAbstractTableModel>
#include <QVariant>

#include <vector>

// The roster as the Players tab's grid shows it: eight columns (name, score, kills,
// deaths, ping, team, address, console id), one row per player, sorted after every
// refresh by SortColumn and SortOrder. Other parts of the program read players from
// here, by row, in the order shown.
//
// The team icons and the header's sort marks are pictures, which belong to the window
// layer; it hands them in as decoration values.
class RosterTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        NameColumn,
        ScoreColumn,
        KillsColumn,
        DeathsColumn,
        PingColumn,
        TeamColumn,
        AddressColumn,
        ConsoleIdColumn,
        ColumnCount
    };
    enum Role { TeamRole = Qt::UserRole + 1 };
    enum Order { Ascending = 1, Descending = 2 };

    explicit RosterTableModel(QObject *parent = nullptr);

    // FillRosterGrid: one row per roster entry, in roster order; no rows clears the
    // grid down to its header. The sort is applied separately (SortRosterGrid).
    void FillRosterGrid(const Roster &roster);
    // Sorts the rows by SortColumn and SortOrder in the grid's generic order: numbers
    // by value and ahead of texts, texts alphabetically regardless of letter case. Rows
    // that compare equal keep their order.
    void SortRosterGrid();
    // FillRosterGrid followed by SortRosterGrid, as a refresh does them, announcing only
    // what changed: the cells that differ, and rows added or taken at the end. A view
    // repaints those cells alone instead of the whole grid.
    void UpdateRosterGrid(const Roster &roster);

    int SortColumn() const { return m_sortColumn; }
    int SortOrder() const { return m_sortOrder; }
    // Start of monitoring: column 0, ascending. Does not sort.
    void resetSort();
    void setSort(int column, int order);
    // A click on a header cell: another column sorts descending first, the same column
    // switches between the two orders; then the rows are sorted.
    void headerClicked(int column);

    PlayerRecord player(int row) const { return m_rows.value(row); }
    const Roster &rows() const { return m_rows; }
    // The text a cell shows.
    QString cellText(int row, int column) const;
    // The tooltip of every cell of a row: the whole row, one value to a line, so that a
    // value clipped at its column's width (an address) can be read in full. Markup with
    // the values escaped.
    QString rowToolTip(int row) const;

    void setTeamDecorations(const QVariant &axis, const QVariant &allied);
    void setSortMarks(const QVariant &ascending, const QVariant &descending);

    // AlignRosterGrid's width of column 0 in twips for this many players: narrower from
    // 30 players on, to leave room for the vertical scroll bar.
    static int nameColumnTwips(int players) { return players + 1 < 31 ? 1600 : 1360; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // A view's own sort request; same as setSort and SortRosterGrid.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    // The rows' order by SortColumn and SortOrder, each row's key read once.
    std::vector<int> sortedOrder(const Roster &rows) const;
    Roster m_rows;
    int m_sortColumn = 0;
    int m_sortOrder = Ascending;
    QVariant m_axisIcon;
    QVariant m_alliedIcon;
    QVariant m_ascendingMark;
    QVariant m_descendingMark;
};

// The grid's generic order of two cell texts: negative, zero or positive.
int compareGeneric(const QString &a, const QString &b);
