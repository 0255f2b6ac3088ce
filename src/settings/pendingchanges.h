#pragma once

#include <QList>
#include <QString>

#include <optional>

// Changes the administrator has made in the settings grid but not yet applied. Each is a
// ready-made set command with the page and row it came from; at most one exists per
// variable, and a newer edit of the same variable takes the older one's place in the
// list, so the order of first edits is the order of applying.
//
//     QList<PendingChange> pending;
//     RecordSettingChange(pending, Settings::FFPage, 0, "50");  // "admin.soldierFFRatio 0.5"
//     RecordSettingChange(pending, Settings::FFPage, 0, "60");  // replaced in place: 0.6
namespace Settings {

struct PendingChange {
    QString command; // the variable, one blank, the value in send form
    int page = 0;
    int row = 0;

    // The first blank-separated word: the variable.
    QString variable() const;
    // The text after the first blank: the value the command sets.
    QString value() const;

    friend bool operator==(const PendingChange &, const PendingChange &) = default;
};

// The change an edited cell stands for (the row's variable and the send rule applied to
// the cell text); nullopt when the row does not exist or the text is not a value the
// row can send.
std::optional<PendingChange> makePendingChange(int page, int row, const QString &cellText);

// The list with the change merged in: the first item with the same variable (compared
// exactly, letter case included) is replaced where it stands; without one the change is
// added at the end.
QList<PendingChange> mergePendingChange(QList<PendingChange> pending, const PendingChange &change);

// Both of the above on a list kept by the caller; the recorded change, or nullopt when
// nothing was recorded.
std::optional<PendingChange> RecordSettingChange(QList<PendingChange> &pending, int page, int row,
                                                 const QString &cellText);

} // namespace Settings
