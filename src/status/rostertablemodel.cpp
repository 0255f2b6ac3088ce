/*
 * Holds the shown roster as a flat table of m_rows, eight columns wide. FillRosterGrid replaces
 * the rows with a model reset. UpdateRosterGrid sorts the incoming roster first, then announces
 * only removed, changed and appended rows. Sorting reads each row's displayed text once into a
 * SortKey and orders the keys with compareKeys, numbers before texts. The header and the team
 * column show decoration values handed in from outside: the sort mark sits on m_sortColumn, and
 * the team icons follow each row's Team.
 */
#include "rostertablemodel.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <vector>

namespace {

// Indexed by Column, so the order must match the enum; the console id column has an empty header.
const char *const kHeaders[RosterTableModel::ColumnCount] = {"Player", "S",    "K",  "D",
                                                             "Ping",   "Team", "IP", ""};

constexpr Qt::Alignment kCentreBottom = Qt::AlignHCenter | Qt::AlignBottom;

// A value that is not finite is treated as text. This way every number key compares by plain < and
// >.
std::optional<double> asNumber(const QString &text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A cell text as compareGeneric reads it, read once instead of on every comparison.
struct SortKey {
    std::optional<double> number;
    QString text;
};

int compareKeys(const SortKey &a, const SortKey &b) {
    if (a.number && b.number)
        return *a.number < *b.number ? -1 : (*a.number > *b.number ? 1 : 0);
    // Numbers ahead of texts keeps the order total even for names like "2", "10", "1a".
    if (a.number || b.number)
        return a.number ? -1 : 1;
    const int folded = a.text.compare(b.text, Qt::CaseInsensitive);
    // "Bob" and "bob" fold equal, so the case-sensitive compare decides. Two different texts
    // therefore never compare as 0.
    return folded != 0 ? folded : a.text.compare(b.text, Qt::CaseSensitive);
}

} // namespace

int compareGeneric(const QString &a, const QString &b) {
    return compareKeys({asNumber(a), a}, {asNumber(b), b});
}

RosterTableModel::RosterTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void RosterTableModel::FillRosterGrid(const Roster &roster) {
    beginResetModel();
    m_rows = roster;
    endResetModel();
}

namespace {

QString textOf(const PlayerRecord &p, int column) {
    switch (column) {
    case RosterTableModel::NameColumn:
        // The name column shows and sorts by the trimmed name. The team column sorts by its word,
        // so Allied comes before Axis when ascending.
        return trimBlanks(p.Name);
    case RosterTableModel::ScoreColumn:
        return QString::number(p.Score);
    case RosterTableModel::KillsColumn:
        return QString::number(p.Kills);
    case RosterTableModel::DeathsColumn:
        return QString::number(p.Deaths);
    case RosterTableModel::PingColumn:
        return QString::number(p.Ping);
    case RosterTableModel::TeamColumn:
        return p.Team == 1 ? QStringLiteral("Axis") : QStringLiteral("Allied");
    case RosterTableModel::AddressColumn:
        return p.Address;
    case RosterTableModel::ConsoleIdColumn:
        // An unknown console id shows as "-1" in the cell; only the tooltip replaces it with the
        // placeholder.
        return QString::number(p.ConsoleId);
    default:
        return {};
    }
}

} // namespace

QString RosterTableModel::cellText(int row, int column) const {
    if (row < 0 || row >= m_rows.size())
        return {};
    return textOf(m_rows[row], column);
}

QString RosterTableModel::rowToolTip(int row) const {
    if (row < 0 || row >= m_rows.size())
        return {};
    const PlayerRecord &p = m_rows[row];
    // The placeholder stands in for an empty address or a negative console id.
    const QString unknown = QStringLiteral("not known yet");
    const QStringList lines{cellText(row, NameColumn),
                            QStringLiteral("Score %1, Kills %2, Deaths %3, Ping %4")
                                .arg(cellText(row, ScoreColumn), cellText(row, KillsColumn),
                                     cellText(row, DeathsColumn), cellText(row, PingColumn)),
                            QStringLiteral("Team ") + cellText(row, TeamColumn),
                            QStringLiteral("IP ") + (p.Address.isEmpty() ? unknown : p.Address),
                            QStringLiteral("Console id ") +
                                (p.ConsoleId < 0 ? unknown : cellText(row, ConsoleIdColumn))};
    // Written as markup with every value escaped: a tooltip takes a text that merely looks
    // like markup (a clan tag in angle brackets) as markup and would garble the name.
    QStringList escaped;
    for (const QString &line : lines)
        escaped << line.toHtmlEscaped();
    // white-space:pre keeps runs of blanks in a name. The <br> joins are added after escaping, so
    // they are the only markup.
    return QStringLiteral("<p style=\"white-space:pre\">") + escaped.join(QStringLiteral("<br>")) +
           QStringLiteral("</p>");
}

void RosterTableModel::SortRosterGrid() {
    // With 0 or 1 rows nothing moves. The header is still refreshed, so the sort mark follows a
    // changed column or order.
    if (m_rows.size() < 2) {
        emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
        return;
    }
    const std::vector<int> order = sortedOrder(m_rows);

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes, such as a view's selection, move with their rows, and newRowOf maps each
    // old row to its new one. With order {2, 0, 1}, old row 2 becomes row 0, which gives newRowOf
    // = {1, 2, 0}.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> newRowOf(m_rows.size());
    Roster sorted;
    sorted.reserve(m_rows.size());
    for (int i = 0; i < int(order.size()); ++i) {
        newRowOf[order[i]] = i;
        sorted.append(m_rows[order[i]]);
    }
    m_rows = std::move(sorted);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after.append(this->index(newRowOf[index.row()], index.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

std::vector<int> RosterTableModel::sortedOrder(const Roster &rows) const {
    const bool descending = m_sortOrder == Descending;
    std::vector<SortKey> keys(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        // Keys come from the text the cell shows, so the sort follows the display. Each key is
        // parsed once per row instead of on every comparison.
        keys[r].text = textOf(rows[r], m_sortColumn);
        keys[r].number = asNumber(keys[r].text);
    }
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = compareKeys(keys[a], keys[b]);
        // Descending flips the test instead of reversing the result. Rows that compare equal
        // therefore keep their incoming order in both directions.
        return descending ? c > 0 : c < 0;
    });
    return order;
}

void RosterTableModel::UpdateRosterGrid(const Roster &roster) {
    Roster sorted;
    sorted.reserve(roster.size());
    // The incoming roster is put in the current sort order first. It is then compared with the
    // shown rows position by position.
    for (const int r : sortedOrder(roster))
        sorted.append(roster[r]);

    const int kept = int(std::min(sorted.size(), m_rows.size()));
    if (sorted.size() < m_rows.size()) {
        // Surplus rows are taken from the end first, so every row compared below exists in both
        // lists.
        beginRemoveRows({}, kept, int(m_rows.size()) - 1);
        m_rows.resize(kept);
        endRemoveRows();
    }
    // Each run of changed cells in a row is announced on its own: between refreshes most
    // rows change only in a cell or two (the ping, the score), and a view repaints the
    // cells announced, not the rows.
    for (int r = 0; r < kept; ++r) {
        if (m_rows[r] == sorted[r])
            continue;
        const PlayerRecord &was = m_rows[r];
        const PlayerRecord &is = sorted[r];
        // Entries follow the Column order, which the runs below rely on. A changed ping and team
        // (columns 4 and 5) give one signal for 4 to 5. A changed score and ping give two, one for
        // column 1 and one for column 4.
        const bool changed[ColumnCount] = {
            was.Name != is.Name,       was.Score != is.Score,        was.Kills != is.Kills,
            was.Deaths != is.Deaths,   was.Ping != is.Ping,          was.Team != is.Team,
            was.Address != is.Address, was.ConsoleId != is.ConsoleId};
        m_rows[r] = is;
        for (int c = 0; c < ColumnCount;) {
            if (!changed[c]) {
                ++c;
                continue;
            }
            const int first = c;
            while (c < ColumnCount && changed[c])
                ++c;
            emit dataChanged(index(r, first), index(r, c - 1));
        }
    }
    if (sorted.size() > kept) {
        // New rows are appended last, already in sorted order. The header is not refreshed because
        // the sort column and order are unchanged.
        beginInsertRows({}, kept, int(sorted.size()) - 1);
        m_rows.append(sorted.mid(kept));
        endInsertRows();
    }
}

void RosterTableModel::resetSort() {
    m_sortColumn = 0;
    m_sortOrder = Ascending;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void RosterTableModel::setSort(int column, int order) {
    // An out-of-range column is clamped, and any order other than Descending means Ascending.
    // Nothing is sorted or announced here; callers follow with SortRosterGrid or a header refresh.
    m_sortColumn = std::clamp(column, 0, ColumnCount - 1);
    m_sortOrder = order == Descending ? Descending : Ascending;
}

void RosterTableModel::headerClicked(int column) {
    // Clicking the current column toggles its order. A new column starts descending, and either
    // way the rows are re-sorted at once.
    if (column == m_sortColumn)
        m_sortOrder = m_sortOrder == Ascending ? Descending : Ascending;
    else
        setSort(column, Descending);
    SortRosterGrid();
}

void RosterTableModel::setTeamDecorations(const QVariant &axis, const QVariant &allied) {
    m_axisIcon = axis;
    m_alliedIcon = allied;
    // Only the decoration of the team column is announced, as one range covering every row.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, TeamColumn), index(int(m_rows.size()) - 1, TeamColumn),
                         {Qt::DecorationRole});
}

void RosterTableModel::setSortMarks(const QVariant &ascending, const QVariant &descending) {
    m_ascendingMark = ascending;
    m_descendingMark = descending;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int RosterTableModel::rowCount(const QModelIndex &parent) const {
    // A valid parent has no children: the table is flat.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RosterTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RosterTableModel::data(const QModelIndex &index, int role) const {
    // checkIndex confirms the row is in range before m_rows is indexed below.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        // Score through team (columns 1 to 5) are centred at the bottom. Name, address and console
        // id keep the view's default alignment.
        if (index.column() >= ScoreColumn && index.column() <= TeamColumn)
            return QVariant::fromValue(kCentreBottom);
        return {};
    case Qt::DecorationRole:
        if (index.column() == TeamColumn)
            return m_rows[index.row()].Team == 1 ? m_axisIcon : m_alliedIcon;
        return {};
    case Qt::ToolTipRole:
        return rowToolTip(index.row());
    case TeamRole:
        // The raw team number, for callers that need the value rather than the shown word.
        return m_rows[index.row()].Team;
    default:
        return {};
    }
}

QVariant RosterTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and sections outside the columns fall back to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromLatin1(kHeaders[section]);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(kCentreBottom);
    case Qt::DecorationRole:
        // Only the sort column carries a mark, and the sort order picks which one.
        if (section == m_sortColumn)
            return m_sortOrder == Ascending ? m_ascendingMark : m_descendingMark;
        return {};
    default:
        return {};
    }
}

void RosterTableModel::sort(int column, Qt::SortOrder order) {
    // Qt's descending order maps to Descending; every other value maps to Ascending.
    setSort(column, order == Qt::DescendingOrder ? Descending : Ascending);
    SortRosterGrid();
}
