#pragma once

#include "settings/catalogue.h"
#include "settings/pendingchanges.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The monitored server's settings as the program knows them: one value list per page
// (ServerValues, FFValues, MiscValues, VoteValues), each entry the server's reply text
// to that row's query (terminating NUL included), and the changes waiting to be applied.
// Plain data with a few rules; the retrieval, the rules reply, the grid and Apply fill
// and read it (see retrieval.h, roundcount.h, apply.h).
//
//     SettingsValues values;
//     auto cells = values.displayPage(Settings::ServerPage); // nullopt: a value is unusable
//     auto edit = values.finishEdit(page, row, cellText, cellTextBeforeEdit);
struct SettingsValues {
    std::array<QStringList, Settings::kPageCount> lists;
    QList<Settings::PendingChange> pending;
    // The round count last entered in the grid since the program started; 0 when none.
    // While it is set, it stands in for the server's rules reply.
    int roundsPerLevelEntered = 0;

    SettingsValues();

    // Every entry of the page's list empty again.
    void resetPage(int page);
    // The entry, or an empty text when page or row is out of range.
    QString value(int page, int row) const;
    // Ignored when page or row is out of range.
    void setValue(int page, int row, const QString &text);

    // The cell text of one row by its display rule; nullopt when it cannot be converted.
    std::optional<QString> display(int page, int row) const;
    // The value column of a whole page; nullopt when any row cannot be converted, which
    // the page display reports as "Error Retrieving Settings.".
    std::optional<QStringList> displayPage(int page) const;

    // What the end of an edit in the value column does.
    struct EditResult {
        QString cellText; // the text the cell keeps
        std::optional<Settings::PendingChange> recorded;
    };
    // An empty (blank) text puts cellTextBeforeEdit back; a changed text is recorded as a
    // pending change. On Rounds Per Level the text is taken as typed, and a number there
    // also becomes roundsPerLevelEntered.
    EditResult finishEdit(int page, int row, const QString &cellText,
                          const QString &cellTextBeforeEdit);
};

inline constexpr char kRetrieveErrorQuestion[] = "Error Retrieving Settings.\r\nTry Again?";
inline constexpr char kRetrieveErrorTitle[] = "VARN - Remote Console Error";
