#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The twenty-eight server settings the Admin Settings tab reads and changes, in four
// pages. Each page has a fixed table of rows (caption, console variable, help, bounds or
// choices); the row's index is its row in the grid and in the page's value list. The
// tables are constant data: build them once and hand them around.
//
//     const QList<Settings::SettingEntry> &rows = Settings::table(Settings::FFPage);
//     rows[3].variable   // "admin.VehicleFFRatiOonSplash", the form used to set it
//     Settings::queryList(Settings::FFPage)[3]  // "admin.VehicleFFRatioOnSplash", to ask
//
// Both spellings name the same setting: the server reads command names without regard to
// letter case.
namespace Settings {

enum Page { ServerPage = 0, FFPage = 1, MiscPage = 2, VotePage = 3 };
inline constexpr int kPageCount = 4;

// Rows of the Server page that other code singles out.
inline constexpr int kConnectionTypeRow = 6;
inline constexpr int kRoundsPerLevelRow = 7;
inline constexpr int kTicketRatioRow = 8;

// One row of a page table. A row with choices offers them (minValue and maxValue are 0);
// a row without is numeric, its entry bounded by minValue to maxValue. Note the order:
// the upper bound comes first, as in the tables.
struct SettingEntry {
    QString label;
    QString variable;
    QString helpText;
    qint16 maxValue = 0;
    qint16 minValue = 0;
    QString choices; // display values separated by "|"; empty for a numeric row

    bool hasChoices() const { return !choices.isEmpty(); }
    QStringList choiceList() const;
};

// The three choice lists the tables use.
inline constexpr char kChoicesYesNo[] = "Yes|No";
inline constexpr char kChoicesBandwidth[] =
    "No Limit|64 Kbps|128 Kbps|256 Kbps|512 Kbps|1024 Kbps|2048 Kbps|8192 Kbps";
inline constexpr char kChoicesConnection[] = "Modem 56 Kbps|Cable 128 Kbps|Cable 256 Kbps|Lan T1";

QList<SettingEntry> BuildSettingsServer();
QList<SettingEntry> BuildSettingsFF();
QList<SettingEntry> BuildSettingsMisc();
QList<SettingEntry> BuildSettingsVote();

// The table of a page, built once. An unknown page gives an empty table.
const QList<SettingEntry> &table(int page);
// The row, or nullptr when page or row is out of range.
const SettingEntry *entry(int page, int row);
int rowCount(int page);

// The variables asked for when the server's values are read, in row order. The Server
// page lists rows 0 to 6 only: its rows 7 and 8 can be set but not asked for.
const QStringList &queryList(int page);

// The page button captions "Server", "FF", "Misc", "Voting".
QString pageCaption(int page);

} // namespace Settings
