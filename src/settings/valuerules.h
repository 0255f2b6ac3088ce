#pragma once

#include "settings/catalogue.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// How a setting's value travels between the server and the grid, and what the grid's
// editor accepts. All pure: the grid and its delegate call these with a row of the
// catalogue and a text.
//
//     display: value list entry (the server's reply, NUL included) -> cell text
//         displayValue(entry, "0.5\0")      -> "50"       (nullopt: not convertible)
//     send:    cell text -> the value in a set command
//         sendValue(entry, "50")            -> "0.5"      (nullopt: nothing to send)
//     editing: editorKey(key), validateEntry(...), helpBoxText(entry), editorChoices(entry)
//
// A value that sendValue makes is digits with at most one decimal point, or a value from
// the row's choice list: a typed text can never carry a blank, a separator or a line
// break into the command, so it cannot add a second command to a batch.
namespace Settings {

// Shortest decimal form: no blanks, no trailing zeros, at most 15 significant digits,
// never an exponent (50, 0.5, 1800, 33.3).
QString shortestNumber(double value);

// A value list entry read as a number: one terminating NUL and surrounding blanks are
// dropped, then an optional sign, digits and an optional fraction must remain.
std::optional<double> storedNumber(QStringView stored);

// "Yes" when the text read as a 16-bit whole number is not 0, "No" when it is 0;
// nullopt when it is no such number (the page display reports that).
std::optional<QString> NumberToYesNo(const QString &text);
// 1 for exactly "Yes", 0 for anything else.
int YesNoToNumber(const QString &text);

// Which rule a row's value follows, read from its catalogue fields: the choice lists
// first, then among the numeric rows those bounded 0 to 100 (percentages), then the time
// limit and the ticket ratio by variable; every other numeric row passes its number
// through.
enum class ValueRule { Plain, Minutes, Bandwidth, ConnectionType, TicketRatio, Percent, YesNo };
ValueRule valueRule(const SettingEntry &entry);

// The cell text for a value list entry; nullopt when the entry cannot be converted (a
// reply that is not a number on a converted row). A connection type that is none of the
// four names with their terminating NUL shows as an empty cell.
std::optional<QString> displayValue(const SettingEntry &entry, const QString &stored);

// The value a set command carries for a cell text; nullopt when the text is not one the
// editor can produce for this row (numeric rows: a whole number; choice rows: one of the
// choices; a yes/no row sends 0 for anything but "Yes").
std::optional<QString> sendValue(const SettingEntry &entry, const QString &cellText);

// The help box: the help text, a line break, and "Range: MIN to MAX" when either bound
// is not 0.
QString helpBoxText(const SettingEntry &entry);

// The editor's choice list: the row's choices, "Yes|No" for a numeric row bounded 0 to 1,
// otherwise none (a digits-only text editor).
QStringList editorChoices(const SettingEntry &entry);

// What the text editor does with one typed character (its key code).
enum class EditorKey {
    Accept,  // a digit, or Backspace
    Commit,  // Enter: let through; the next row's value cell becomes current
    Abandon, // Escape: the edit is abandoned, no range check (see escapeText)
    Discard, // anything else
};
EditorKey editorKey(int key);
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEscape = 27;

// The text an abandoned edit leaves in the cell: "NA" on the Server Ticket Ratio, which
// means "not known"; nullopt elsewhere (the cell keeps its text).
std::optional<QString> escapeText(int page, int row);

// The check made when the editor is about to close with a new text.
struct EntryCheck {
    enum Verdict {
        Accept,
        KeepOpen,   // the editor stays open, nothing is shown
        OutOfRange, // the editor stays open; show message, title kInvalidEntryTitle
    };
    Verdict verdict = Accept;
    QString message;
};
inline constexpr char kInvalidEntryTitle[] = "Invalid Entry";
// No check while the edit is abandoned, on choice rows, or for the text "NA". An empty
// Rounds Per Level keeps the editor open. Otherwise the text must be a whole number
// (empty reads as 0) within the row's bounds.
EntryCheck validateEntry(int page, int row, const QString &editorText, bool editAbandoned);

// Whether a value cell is left-aligned: connection types are, other values centred.
bool alignsLeft(const QString &cellText);

} // namespace Settings
