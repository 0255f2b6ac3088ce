/*
 * Turns an edited cell into a set command and keeps the pending list at one command per variable;
 * RecordSettingChange builds the change and merges it into the list the caller keeps.
 */
#include "pendingchanges.h"

#include "settings/catalogue.h"
#include "settings/valuerules.h"

namespace Settings {

QString PendingChange::variable() const {
    // Everything before the first blank, or the whole command when it has none.
    return command.section(QLatin1Char(' '), 0, 0);
}

QString PendingChange::value() const {
    const qsizetype blank = command.indexOf(QLatin1Char(' '));
    return blank < 0 ? QString() : command.mid(blank + 1);
}

std::optional<PendingChange> makePendingChange(int page, int row, const QString &cellText) {
    const SettingEntry *e = entry(page, row);
    if (!e)
        return std::nullopt;
    const std::optional<QString> value = sendValue(*e, cellText);
    if (!value)
        return std::nullopt;
    return PendingChange{e->variable + QLatin1Char(' ') + *value, page, row};
}

QList<PendingChange> mergePendingChange(QList<PendingChange> pending, const PendingChange &change) {
    const QString variable = change.variable();
    for (PendingChange &item : pending) {
        if (item.variable() == variable) {
            // Replacing in place keeps the variable at the position of its first edit in the order
            // of applying.
            item = change;
            return pending;
        }
    }
    pending.append(change);
    return pending;
}

std::optional<PendingChange> RecordSettingChange(QList<PendingChange> &pending, int page, int row,
                                                 const QString &cellText) {
    const std::optional<PendingChange> change = makePendingChange(page, row, cellText);
    // A rejected edit leaves the list as it was.
    if (change)
        pending = mergePendingChange(std::move(pending), *change);
    return change;
}

} // namespace Settings
