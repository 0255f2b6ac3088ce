/*
 * Holds the Options tab checks that need no widget: key filters and length limits per field index,
 * range checks that return a FieldCheck for the caller to turn into a message box, the value kept
 * on focus entry and restored on leaving, and the word cycle of the reason example.
 * validateRefresh and validateKickDelay share digitsValue, which accepts ASCII digits only before
 * any range is applied.
 */
#include "optionsrules.h"

#include "storage/recordformat.h"

#include <limits>
#include <utility>

namespace OptionsRules {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool takesDigitsOnly(int index) {
    return index == kRefresh || index == kKickDelay || index == kConsolePort;
}

// Only the digits the keyboard lets in (a pasted sign or blank is not a whole number).
std::optional<qint64> digitsValue(const QString &text) {
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    return Record::wholeNumber(text, 0, std::numeric_limits<qint64>::max());
}

// Every refusal uses the Information icon; only the message, the title and the selection differ.
FieldCheck refused(QString message, QString title, bool selectAll) {
    return {false, std::move(message), std::move(title), Dialogs::Icon::Information, selectAll};
}

} // namespace

const QString kExampleIdleText =
    QStringLiteral("Clicking the Message Textboxes will show an example of the message "
                   "broadcast to the server on Warn/kick/Ban actions on players.");

int txtOptionsMaxLength(int index) {
    switch (index) {
    case kRefresh:
        return 3;
    case kKickDelay:
        return 2;
    case kConsolePort:
    case 6:
        return 5;
    default:
        return 0;
    }
}

int txtMnuOptMaxLength(int index) {
    return isMessageField(index) ? 104 : 20;
}

bool isMessageField(int index) {
    return index % 2 == 1;
}

bool txtOptionsKeyAccepted(int index, int keyCode) {
    if (takesDigitsOnly(index))
        return keyCode == 8 || (keyCode >= '0' && keyCode <= '9');
    return keyCode != '"';
}

bool txtMnuOptKeyAccepted(int keyCode) {
    return keyCode != '"';
}

QString pastable(const QString &text) {
    QString out = text;
    out.replace(u'"', u'\'');
    return out;
}

FieldCheck validateRefresh(const QString &text) {
    // An emptied field is put back when the focus leaves it.
    if (text.trimmed().isEmpty())
        return {};
    const auto value = digitsValue(text);
    // Zero is allowed apart from the 10..60 range: "5" and "61" are refused, while "0", "10" and
    // "60" pass.
    if (value && (*value == 0 || (*value >= 10 && *value <= 60)))
        return {};
    return refused(QStringLiteral("Please enter a number between 10 and 60 seconds.") + kCrLf +
                       QStringLiteral("Enter 0 to turn OFF the auto refresh"),
                   QStringLiteral("Refresh Rate Invalid Entry"), true);
}

FieldCheck validateKickDelay(const QString &text) {
    if (text.trimmed().isEmpty())
        return {};
    const auto value = digitsValue(text);
    // No lower bound is checked because digitsValue refuses '-', so the value is at least 0; "11"
    // is refused and "10" passes.
    if (value && *value <= 10)
        return {};
    return refused(QStringLiteral("Please enter a number between 0 and 10 seconds."),
                   QStringLiteral("Kick Delay Invalid Entry"), false);
}

std::optional<qint16> valueOnEntry(const QString &text) {
    // The value is checked against the 16-bit range before it is narrowed, so the cast cannot
    // wrap.
    const auto value = Record::wholeNumber(text, -32768, 32767);
    if (!value)
        return std::nullopt;
    return qint16(*value);
}

QString textOnLeaving(const QString &text, qint16 valueBeforeEdit) {
    // Only an all-blank text is replaced: "  " with a value before the edit of 10 gives "10". Any
    // other text comes back untrimmed.
    return text.trimmed().isEmpty() ? QString::number(valueBeforeEdit) : text;
}

QString exampleFor(const QString &message) {
    // Starts with the first word of nextExample's cycle, so the first tick turns it to KICKING!!.
    return QStringLiteral("WARNING!! <PlayerName> ") + message;
}

QString nextExample(const QString &example) {
    static const std::pair<QString, QString> kCycle[] = {
        {QStringLiteral("WARNING!!"), QStringLiteral("KICKING!!")},
        {QStringLiteral("KICKING!!"), QStringLiteral("BANNING!!")},
        {QStringLiteral("BANNING!!"), QStringLiteral("WARNING!!")},
    };
    // All three words are nine characters long, so swapping the head and keeping mid(9) leaves the
    // rest intact: "WARNING!! <PlayerName> x" becomes "KICKING!! <PlayerName> x". A text shorter
    // than nine characters matches none of them and is returned unchanged.
    const QStringView head = QStringView(example).left(9);
    for (const auto &[from, to] : kCycle) {
        if (head == from)
            return to + example.mid(9);
    }
    return example;
}

} // namespace OptionsRules
