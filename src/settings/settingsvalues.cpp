/*
 * Keeps the four page value lists sized to their tables and guards every access by page and row.
 * It turns stored replies into cell texts through the display rules and decides what an edit in
 * the value column keeps and records.
 */
#include "settingsvalues.h"

#include "settings/valuerules.h"

using namespace Settings;

SettingsValues::SettingsValues() {
    for (int page = 0; page < kPageCount; ++page)
        resetPage(page);
}

void SettingsValues::resetPage(int page) {
    if (page >= 0 && page < kPageCount)
        lists[page] = QStringList(rowCount(page), QString());
}

QString SettingsValues::value(int page, int row) const {
    if (page < 0 || page >= kPageCount || row < 0 || row >= lists[page].size())
        return {};
    return lists[page][row];
}

void SettingsValues::setValue(int page, int row, const QString &text) {
    if (page < 0 || page >= kPageCount || row < 0 || row >= lists[page].size())
        return;
    lists[page][row] = text;
}

std::optional<QString> SettingsValues::display(int page, int row) const {
    const SettingEntry *e = entry(page, row);
    if (!e)
        return std::nullopt;
    return displayValue(*e, value(page, row));
}

std::optional<QStringList> SettingsValues::displayPage(int page) const {
    if (page < 0 || page >= kPageCount)
        return std::nullopt;
    QStringList cells;
    for (int row = 0; row < rowCount(page); ++row) {
        std::optional<QString> cell = display(page, row);
        if (!cell)
            return std::nullopt;
        cells.append(*cell);
    }
    return cells;
}

SettingsValues::EditResult SettingsValues::finishEdit(int page, int row, const QString &cellText,
                                                      const QString &cellTextBeforeEdit) {
    EditResult result{cellText, std::nullopt};
    // Rounds Per Level compares and records the untrimmed text, and an empty edit stays empty
    // rather than restoring the old text.
    if (page == ServerPage && row == kRoundsPerLevelRow) {
        if (cellText != cellTextBeforeEdit && !cellText.isEmpty())
            result.recorded = RecordSettingChange(pending, page, row, cellText);
        // The conversion stops at a NUL and would read "4<NUL>x" as 4.
        const QString typed = cellText.trimmed();
        bool isNumber = false;
        const int entered = typed.contains(QChar(u'\0')) ? 0 : typed.toInt(&isNumber);
        // Example: typing 4 stores 4; typing 0 or letters leaves the earlier entered count in
        // place.
        if (isNumber && entered > 0)
            roundsPerLevelEntered = entered;
        return result;
    }
    const QString trimmed = cellText.trimmed();
    if (trimmed.isEmpty()) {
        result.cellText = cellTextBeforeEdit;
        return result;
    }
    // Example: with 50 before the edit, typing " 50 " records nothing, because the trimmed text
    // equals the old one.
    if (trimmed != cellTextBeforeEdit)
        result.recorded = RecordSettingChange(pending, page, row, cellText);
    return result;
}
