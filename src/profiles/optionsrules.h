#pragma once

#include "util/dialogs.h"

#include <QString>

#include <optional>

// The Options tab's field rules that need no widget: which keys a field takes, the
// range checks of the refresh and kick-delay fields, and the animated example of a
// reason message.
namespace OptionsRules {

// Field indexes of txtOptions with rules of their own.
inline constexpr int kRefresh = 3;
inline constexpr int kKickDelay = 4;
inline constexpr int kConsolePort = 5;

// The most characters a field takes; 0 for no limit.
int txtOptionsMaxLength(int index);
int txtMnuOptMaxLength(int index);
// txtMnuOpt 1, 3 and 5 hold the reason messages; 0, 2 and 4 their menu captions.
bool isMessageField(int index);

// Whether a typed character goes into the field (key code as the key press gives it:
// 8 for Backspace). The refresh, kick-delay and console-port fields take only Backspace
// and digits; no field takes a double quote, which the profile file cannot hold. A
// refused key beeps. Keys that type nothing (arrows, Delete, Tab) are not asked about.
bool txtOptionsKeyAccepted(int index, int keyCode);
bool txtMnuOptKeyAccepted(int keyCode);

// Pasted text with its double quotes replaced by apostrophes.
QString pastable(const QString &text);

// The outcome of checking a field as the focus is about to leave it.
struct FieldCheck {
    bool accepted = true;
    // When refused: the message box to show; the field keeps the focus and gets the
    // value before the edit back (selected when selectAll is set).
    QString message;
    QString title;
    Dialogs::Icon icon = Dialogs::Icon::Information;
    bool selectAll = false;
};

// Refresh: 0 (no automatic refresh) or 10 to 60 seconds.
FieldCheck validateRefresh(const QString &text);
// Kick delay: 0 to 10 seconds.
FieldCheck validateKickDelay(const QString &text);

// The value a refresh or kick-delay field holds as it receives the focus, kept to be put
// back after a refused entry; nullopt when the text is not a whole 16-bit number, which
// counts as an invalid entry (keep the value remembered before).
std::optional<qint16> valueOnEntry(const QString &text);
// The text a refresh or kick-delay field keeps when the focus leaves it: an emptied
// field gets the value before the edit back.
QString textOnLeaving(const QString &text, qint16 valueBeforeEdit);

// The example box txtBC while no message field has the focus.
extern const QString kExampleIdleText;
// Interval of tmrElapsedTime, which turns the example's first word.
inline constexpr int kExampleIntervalMs = 1500;
// The example for a reason message.
QString exampleFor(const QString &message);
// One tick of tmrElapsedTime: WARNING!! -> KICKING!! -> BANNING!! -> WARNING!!; any
// other beginning stays as it is.
QString nextExample(const QString &example);

} // namespace OptionsRules
